#pragma once

// The MIDI recorder panel's note display: the take (or the take-so-far while
// recording) as a read-only roll with a 60 px keyboard column, fitted to the
// take until the user pans or zooms, following the capture while recording;
// clicks report a beat to seek to. A placeholder over an empty view and a
// status label at the bottom right. Message thread.
//
// The editors' piano roll lives in `editors/`, which this layer does not link
// (it reaches the engine), so the view draws its few rows itself.

#include "effecteditors/RecorderRollSettings.h"
#include "effects/midirecorder/MidiTakeNotes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MidiRecorderNoteView : public juce::Component
{
public:
    static constexpr int keyboardWidth = 60;

    MidiRecorderNoteView();

    void setTake (Virodad::MidiRecorder::SharedTake take);
    void setRecording (bool recording);
    void setCursorBeat (double beat);
    void setLoopEndBeat (double beat);
    void setFaded (bool faded);
    void setNoteColour (juce::uint32 argb);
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

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    double pixelsPerBeat() const noexcept { return horizontalZoom * 50.0; }
    double rowHeight() const noexcept { return verticalZoom * 8.0; }
    double beatAt (float x) const noexcept;
    void clampScroll();
    // Vertical zoom by a factor, keeping the row under view y in place.
    void zoomRows (double factor, float y);
    void keepCursorInView();
    juce::Rectangle<int> statusBox (const juce::String& text) const;
    void paintRows (juce::Graphics&, juce::Rectangle<int> notes) const;
    void paintNotes (juce::Graphics&, juce::Rectangle<int> notes) const;
    void paintKeyboard (juce::Graphics&) const;

    // The user's roll settings (velocity dimming), read at each paint.
    Virodad::RecorderRollAccess rollAccess = Virodad::makeRecorderRollAccess();
    Virodad::MidiRecorder::SharedTake take;
    double takeEnd = 0.0, cursorBeat = -1.0, loopEndBeat = -1.0;
    bool recording = false, faded = false, autoFit = true;
    juce::Colour noteColour{0xff5b8def};
    juce::String placeholderText, statusText;

    double horizontalZoom = 1.0, verticalZoom = 1.0;
    juce::Point<double> scroll; // the roll's pixels left of and above the view
    int fittedLow = 58, fittedHigh = 75;

    bool dragging = false;
    juce::Point<double> scrollAtDown;
};
