#pragma once

#include <juce_core/juce_core.h>

// The Pan 2D settings: auto-pan (mode 0) or tremolo (mode 1) along a path.
struct Pan2DState
{
    bool enabled = true;
    int mode = 0;
    float spread = 1.0f;
    float speed = 0.5f; // Hz, 0.1..10
    float roundness = 0.33f;
    float phase = 0.0f; // right channel's offset on the path, in cycles
    bool tempoSync = true;
    int syncDivision = 8;

    static Pan2DState fromVar (const juce::var& v);
    juce::var toVar() const;
    Pan2DState limited() const noexcept;
};
