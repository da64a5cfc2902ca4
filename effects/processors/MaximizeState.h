#pragma once

#include <juce_core/juce_core.h>

// The "maximize" effect's state record.
struct MaximizeState
{
    bool enabled = true;
    int mode = 1; // 1 contour, 2 all-pass
    float amount = 0.2f;

    static MaximizeState fromVar (const juce::var& v);
    juce::var toVar() const;
};
