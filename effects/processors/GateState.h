#pragma once

#include <juce_core/juce_core.h>

// The "gate" effect's state record.
struct GateState
{
    juce::String presetName;
    bool enabled = true;
    float thresholdDb = -45.0f;
    float returnDb = 6.0f; // closing threshold = threshold - return
    float attackMs = 5.0f;
    float holdMs = 60.0f;
    float releaseMs = 120.0f;
    float floorDb = -80.0f;

    void limit() noexcept;
    static GateState fromVar (const juce::var& v);
    juce::var toVar() const;
};
