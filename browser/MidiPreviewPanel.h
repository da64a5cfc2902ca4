#pragma once

#include "browser/MidiPreviewEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Virodad::Browser
{
// The strip shown for the MIDI file last clicked: its name, a miniature
// piano roll beside a keyboard, the note count, duration and range, a play
// button, the running preview's playhead and the hint when nothing can
// sound. It reads the file for display only; the preview controller plays
// it and pushes the playhead, playing state and hint every frame. Message
// thread.
class MidiPreviewPanel : public juce::Component
{
public:
    MidiPreviewPanel();

    // Reads and shows a file unless it is the one shown, unchanged on disk.
    // bpm turns beats into the seconds of the info line.
    void showFile (const juce::File& file, double bpm);
    void clear();
    // The play position in the file's time unit.
    void setPlayheadBeats (double position);
    void clearPlayhead();
    void setPlaying (bool on);
    void setLooping (bool on);
    void setButtonImages (const juce::Image& play, const juce::Image& stop);
    void setLoopImage (const juce::Image& image);
    // Empty, or why nothing would sound (then the play button is off).
    void setHint (const juce::String& text);

    bool isPlaying() const noexcept { return playing; }
    bool isLooping() const noexcept { return looping; }
    const juce::File& getFile() const noexcept { return currentFile; }
    const std::vector<MidiPreviewNote>& getNotes() const noexcept { return notes; }
    double getLength() const noexcept { return length; }
    int getLowestNote() const noexcept { return lowestNote; }
    int getHighestNote() const noexcept { return highestNote; }
    bool isTimeInBeats() const noexcept { return timeInBeats; }
    double getPlayheadFraction() const noexcept { return playheadFraction; }
    juce::String getHint() const { return hintLabel.getText(); }
    int getPreferredHeight() const noexcept { return 120; }
    // Where the notes are drawn, beside the keyboard.
    juce::Rectangle<int> getNoteArea() const;

    std::function<void (const juce::File&)> onPlay;
    std::function<void()> onStop;
    // The loop button asks for the other state; the owner decides and calls setLooping.
    std::function<void (bool looping)> onLoopToggled;

    juce::Label titleLabel, infoLabel, hintLabel;
    juce::ImageButton playButton, loopButton;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Rectangle<int> innerArea() const;
    void refreshPlayButton();
    void refreshLoopButton();

    juce::Image playImage, stopImage, loopImage;
    juce::File currentFile;
    juce::int64 shownSize = -1, shownTime = -1;
    std::vector<MidiPreviewNote> notes;
    double length = 0.0;
    int lowestNote = 60, highestNote = 72;
    bool timeInBeats = true;
    double playheadFraction = -1.0;
    bool playing = false, looping = false;

    JUCE_DECLARE_NON_COPYABLE (MidiPreviewPanel)
};
} // namespace Virodad::Browser
