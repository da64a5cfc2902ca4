#pragma once

// The MIDI recorder's slot state: every field clamped on reading, unknown keys
// ignored, optional keys written only when they differ from the default.

#include <juce_core/juce_core.h>

struct MidiRecorderMidiState
{
    juce::String name{"MIDI Take"};
    int recordMode = 0;   // 0 Manual, 1 On play, 2 On first note
    int maxSeconds = 600; // 0: no limit
    int extraWidth = 0;   // the editor's extra width in pixels
    bool loopPlayback = false;
    double recordStartBeat = -1.0; // timeline beat the capture began at; -1 none
    juce::String takeData;

    static MidiRecorderMidiState fromVar (const juce::var& v);
    juce::var toVar() const;
};
