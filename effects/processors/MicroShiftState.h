#pragma once

#include "realtime/RelaxedValue.h"

#include <juce_core/juce_core.h>

// The MicroShift settings: two detuned, delayed copies placed as mid plus side.
struct MicroShiftState
{
    Virodad::RelaxedValue<bool> enabled = true;
    Virodad::RelaxedValue<float> mix = 0.35f;
    Virodad::RelaxedValue<float> detune = 9.0f;   // cents
    Virodad::RelaxedValue<float> delayMs = 16.0f; // 1..40
    Virodad::RelaxedValue<float> width = 1.0f;    // side gain, 0..1.5
    Virodad::RelaxedValue<float> mod = 0.15f;     // 1 = +-3 cents of vibrato
    Virodad::RelaxedValue<float> modRate = 0.18f; // Hz
    Virodad::RelaxedValue<float> feedback = 0.1f; // 0..0.6
    Virodad::RelaxedValue<float> tone = 0.65f;
    juce::String presetName;

    static MicroShiftState fromVar (const juce::var& v);
    juce::var toVar() const;
};
