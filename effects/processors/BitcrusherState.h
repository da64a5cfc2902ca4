#pragma once

#include "realtime/RelaxedValue.h"

#include <juce_core/juce_core.h>

// The "bitcrusher" effect's state record.
struct BitcrusherState
{
    Virodad::RelaxedValue<bool> enabled = true;
    Virodad::RelaxedValue<float> bitDepth = 8.0f;      // 1..16
    Virodad::RelaxedValue<float> sampleRate = 5000.0f; // hold rate 1000..48000 Hz
    Virodad::RelaxedValue<float> noise = 0.0f;
    Virodad::RelaxedValue<float> jitter = 0.0f;
    Virodad::RelaxedValue<bool> preventAliasing = false;

    void limit() noexcept;
    // Older states kept the noise amount under "jitter": without "noise" it is read from there.
    static BitcrusherState fromVar (const juce::var& v);
    juce::var toVar() const;
};
