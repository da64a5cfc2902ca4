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
    void setPlaying (bool on) noexcept { playing = on; }
    // Stops a running preview (the owner marks it stopped).
    std::function<void()> onStop;
    std::function<void (const juce::File&)> onPlayFile;
    std::function<void (const juce::String& id, int number)> onPlayDevice;

    void paint (juce::Graphics&) override;

private:
    int height;
    juce::String title;
    juce::StringArray lines;
    bool playing = false;
};

class SamplePreviewPanel : public TextPreviewPanel
{
public:
    SamplePreviewPanel() : TextPreviewPanel (165) {}

    // The file's name (or the display name) and its length, read from its header.
    void showFile (const juce::File& file, const juce::String& displayName);
    void showStatus (const juce::String& status);
    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};
} // namespace Virodad::Browser
