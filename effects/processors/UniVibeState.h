#pragma once

#include "realtime/RelaxedValue.h"

#include <juce_core/juce_core.h>

// The Viber settings. A new processor syncs to the tempo; a stored state
// without "tempoSync" runs free.
struct UniVibeState
{
    Virodad::RelaxedValue<bool> enabled = true;
    Virodad::RelaxedValue<int> mode = 0; // 0 "Chorus", 1 "Vibrato"
    Virodad::RelaxedValue<float> speed = 3.0f;
    Virodad::RelaxedValue<float> depth = 0.7f;
    Virodad::RelaxedValue<float> intensity = 0.5f;
    Virodad::RelaxedValue<float> stereoWidth = 0.3f;
    Virodad::RelaxedValue<float> volume = 0.7f;
    Virodad::RelaxedValue<float> vintage = 0.0f;
    Virodad::RelaxedValue<bool> tempoSync = true;
    Virodad::RelaxedValue<int> syncDivision = 8;

    static UniVibeState fromVar (const juce::var& v);
    juce::var toVar() const;
};
