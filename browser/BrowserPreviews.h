#pragma once

// The preview panels below the browser's tree, in their least form: a title,
// a few lines of detail and, for samples, the file's length. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad::Browser
{
class TextPreviewPanel : public juce::Component
{
public:
    explicit TextPreviewPanel (int preferredHeight) : height (preferredHeight) {}

    void show (const juce::String& title, const juce::StringArray& lines);
    void clear();
    const juce::String& getTitle() const noexcept { return title; }
    const juce::StringArray& getLines() const noexcept { return lines; }
    int getPreferredHeight() const noexcept { return height; }

    bool isPlaying() const noexcept { return playing; }
    void setPlaying (bool on);
    // Where the engine plays, as a fraction of the item (-1: nowhere); repaints only on a change.
    void setPlayheadFraction (double fraction);
    void clearPlayhead() { setPlayheadFraction (-1.0); }
    double getPlayheadFraction() const noexcept { return playhead; }
    // A note under the details (empty: none), e.g. how to make a preview sound.
    void setHint (const juce::String& text);
    const juce::String& getHint() const noexcept { return hint; }
    // The MIDI panel's play position; drawn against setLengthBeats.
    void setPlayheadBeats (double beats);
    void setLengthBeats (double beats) noexcept { lengthBeats = beats; }
    // Stops a running preview (the owner marks it stopped).
    std::function<void()> onStop;
    std::function<void (const juce::File&)> onPlayFile;
    std::function<void (const juce::String& id, int number)> onPlayDevice;

    void paint (juce::Graphics&) override;

private:
    int height;
    juce::String title;
    juce::StringArray lines;
    juce::String hint;
    bool playing = false;
    double playhead = -1.0, lengthBeats = 0.0;
};

class SamplePreviewPanel : public TextPreviewPanel
{
public:
    SamplePreviewPanel() : TextPreviewPanel (165) {}

    // The file's name (or the display name) and its length, read from its header.
    void showFile (const juce::File& file, const juce::String& displayName);
    void showStatus (const juce::String& status);
    // A cloud sample on its way: the name as title and "Loading..." below.
    void showDownloading (const juce::String& name);
    // The fetch's progress 0..1, negative while it starts; -1 ends the display.
    void setDownloadProgress (float progress);
    float getDownloadProgress() const noexcept { return downloadProgress; }
    void setPlayheadSeconds (double seconds);
    const juce::File& getFile() const noexcept { return file; }
    double getLengthSeconds() const noexcept { return lengthSeconds; }

private:
    juce::File file;
    double lengthSeconds = 0.0;
    float downloadProgress = -1.0f;
};
} // namespace Virodad::Browser
