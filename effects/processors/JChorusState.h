#pragma once

#include "realtime/RelaxedValue.h"

#include <juce_core/juce_core.h>

// The J-Chorus settings. A new processor syncs to the tempo at one cycle a
// beat; a stored state without the sync keys runs free.
struct JChorusState
{
    Virodad::RelaxedValue<bool> enabled = true;
    Virodad::RelaxedValue<int> mode = 1; // 1 "I", 2 "II", 3 "I+II", 4 "CE-1"
    Virodad::RelaxedValue<float> rate = 2.5f;
    Virodad::RelaxedValue<float> depth = 0.5f;
    Virodad::RelaxedValue<float> mix = 0.5f;
    Virodad::RelaxedValue<float> width = 0.5f;
    Virodad::RelaxedValue<bool> tempoSync = true;
    Virodad::RelaxedValue<int> syncDivision = 16;

    static JChorusState fromVar (const juce::var& v);
    juce::var toVar() const;
};
