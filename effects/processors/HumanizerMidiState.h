#pragma once

#include <juce_core/juce_core.h>

// The Humanizer's amounts: random and fixed parts of the note-on delay, the
// velocity change and the lengthening, and the seed of the note hash.
struct HumanizerMidiState
{
    float timingAmount = 0.0f;   // ms, 0..1000
    float timingShift = 0.0f;    // ms, 0..1000
    float velocityAmount = 0.0f; // percent of the velocity, 0..100
    int velocityShift = 0;       // -64..64
    float lengthAmount = 0.0f;   // ms, 0..1000
    float lengthShift = 0.0f;    // ms, 0..1000
    int seed = 0;                // 0..99

    static HumanizerMidiState fromVar (const juce::var& v);
    juce::var toVar() const;
};
