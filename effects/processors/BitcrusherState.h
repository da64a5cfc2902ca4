#pragma once

#include <juce_core/juce_core.h>

// The "bitcrusher" effect's state record.
struct BitcrusherState
{
    bool enabled = true;
    float bitDepth = 8.0f;      // 1..16
    float sampleRate = 5000.0f; // hold rate 1000..48000 Hz
    float noise = 0.0f;
    float jitter = 0.0f;
    bool preventAliasing = false;

    void limit() noexcept;
    // Older states kept the noise amount under "jitter": without "noise" it is read from there.
    static BitcrusherState fromVar (const juce::var& v);
    juce::var toVar() const;
};
