#pragma once

// The MIDI recorder panel's note display: the take (or the take-so-far while
// recording) in a locked piano roll inside a viewport without scroll bars,
// its loop band over the take, fitted to the take until the user pans or
// zooms, following the capture while recording; clicks report a beat to seek
// to. A placeholder over an empty view and a status label at the bottom
// right. Message thread; owns its roll and viewport.

#include "editors/PianoRollComponent.h"
#include "effecteditors/RecorderRollSettings.h"
#include "effects/midirecorder/MidiTakeNotes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MidiRecorderNoteView : public juce::Component
{
public:
    static constexpr int keyboardWidth = 60;

    MidiRecorderNoteView();
    ~MidiRecorderNoteView() override;

    void setTake (Virodad::MidiRecorder::SharedTake take);
    void setRecording (bool recording);
    void setCursorBeat (double beat);
    void setLoopEndBeat (double beat);
    void setFaded (bool faded);
    void setNoteColour (juce::uint32 argb);
    juce::Colour getNoteColour() const noexcept { return noteColour; }
    void setPlaceholderText (const juce::String& text);
    void setStatusText (const juce::String& text);

    void fitAll();
    void fitNoteRange();

    bool seekEnabled = false;
    std::function<void (double beat)> onSeek;

    // Read-outs for the editor and tests.
    int getFittedLowNote() const noexcept { return fittedLow; }
    int getFittedHighNote() const noexcept { return fittedHigh; }
    double getVisibleBeats() const noexcept;
    double getStartBeat() const noexcept;
    bool isAutoFit() const noexcept { return autoFit; }
    juce::Point<double> getScroll() const noexcept { return scroll; }
    const juce::String& getStatusText() const noexcept { return statusText; }
    const juce::String& getPlaceholderText() const noexcept { return placeholderText; }
    const Virodad::PianoRollComponent& getRoll() const noexcept { return roll; }

    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    // The roll's wheel is the view's: the viewport neither scrolls nor passes it on.
    struct FixedViewport : juce::Viewport
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    };

    double pixelsPerBeat() const noexcept { return roll.pixelsPerBeat(); }
    double rowHeight() const noexcept { return roll.rowHeight(); }
    double beatAt (float x) const noexcept;
    void setZoom (double horizontal, double vertical);
    void applyScroll();
    void updateVisibleRange();
    // Vertical zoom by a factor, keeping the row under view y in place.
    void zoomRows (double factor, float y);
    void keepCursorInView();
    void applyNoteColour();
    juce::Rectangle<int> noteArea() const;
    juce::Rectangle<int> statusBox (const juce::String& text) const;

    Virodad::PianoRollComponent roll;
    FixedViewport viewport;
    Virodad::MidiRecorder::SharedTake take;
    double takeEnd = 0.0, cursorBeat = -1.0, loopEndBeat = -1.0;
    bool recording = false, faded = false, autoFit = true;
    juce::Colour noteColour{0xff5b8def};
    juce::String placeholderText, statusText;

    juce::Point<double> scroll; // the roll's pixels left of and above the view, as panned
    int fittedLow = 58, fittedHigh = 75;

    bool dragging = false, panned = false;
    juce::Point<double> scrollAtDown;
};
