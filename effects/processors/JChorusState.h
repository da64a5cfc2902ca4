#pragma once

#include <juce_core/juce_core.h>

// The J-Chorus settings. A new processor syncs to the tempo at one cycle a
// beat; a stored state without the sync keys runs free.
struct JChorusState
{
    bool enabled = true;
    int mode = 1; // 1 "I", 2 "II", 3 "I+II", 4 "CE-1"
    float rate = 2.5f;
    float depth = 0.5f;
    float mix = 0.5f;
    float width = 0.5f;
    bool tempoSync = true;
    int syncDivision = 16;

    static JChorusState fromVar (const juce::var& v);
    juce::var toVar() const;
};
