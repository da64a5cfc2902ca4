#pragma once

#include <juce_core/juce_core.h>

// The "overdrive" effect's state record; models 0 "TS", 1 "Fuzz", 2 "Tape", 3 "Diode", 4 "Tube".
struct OverdriveState
{
    bool enabled = true;
    int model = 0;
    float drive = 0.2f;
    float tone = 0.5f;
    float gainDb = 0.0f;

    void limit() noexcept;
    static OverdriveState fromVar (const juce::var& v);
    juce::var toVar() const;
};

// The memoryless shapers of models 1..4 (model 0 needs filter state).
float overdriveShape (int model, float x, float drive) noexcept;
