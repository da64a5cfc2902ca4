#pragma once

#include <juce_core/juce_core.h>

// The MicroShift settings: two detuned, delayed copies placed as mid plus side.
struct MicroShiftState
{
    bool enabled = true;
    float mix = 0.35f;
    float detune = 9.0f;   // cents
    float delayMs = 16.0f; // 1..40
    float width = 1.0f;    // side gain, 0..1.5
    float mod = 0.15f;     // 1 = +-3 cents of vibrato
    float modRate = 0.18f; // Hz
    float feedback = 0.1f; // 0..0.6
    float tone = 0.65f;
    juce::String presetName;

    static MicroShiftState fromVar (const juce::var& v);
    juce::var toVar() const;
};
