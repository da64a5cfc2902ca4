#pragma once

#include <juce_core/juce_core.h>

// The Pitch effect's settings: transpose by semitones (mode 0) or by
// major-scale steps (mode 1).
struct PitchMidiState
{
    int mode = 0;
    int semitones = 0;    // -128..128
    int scaleDegrees = 0; // -30..30

    static PitchMidiState fromVar (const juce::var& v);
    juce::var toVar() const;
};

// The Random effect's settings: the share of note-ons moved and the largest move.
struct RandomMidiState
{
    float probability = 25.0f; // percent, 0..100
    int interval = 7;          // 1..48
    bool scaleMode = true;     // count the move in major-scale steps

    static RandomMidiState fromVar (const juce::var& v);
    juce::var toVar() const;
};
