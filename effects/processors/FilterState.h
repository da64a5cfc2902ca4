#pragma once

#include <juce_core/juce_core.h>

// The "filter" effect's state record.
struct FilterState
{
    bool enabled = true;
    float cutoff = 1000.0f; // Hz, 20..20000
    float resonance = 0.0f;
    float drive = 0.0f;
    int filterType = 0; // 0 low-pass, 1 high-pass, 2 band-pass, 3 notch
    int slope = 0;      // 0 12 dB, 1 24 dB per octave
    int character = 0;  // 0 clean, 1 warm, 2 aggressive, 3 smooth

    void limit() noexcept;
    static FilterState fromVar (const juce::var& v);
    juce::var toVar() const;
};
