#pragma once

#include <juce_core/juce_core.h>

// The "exciter" effect's state record.
struct ExciterState
{
    bool enabled = true;
    float amount = 0.2f;

    static ExciterState fromVar (const juce::var& v);
    juce::var toVar() const;
};
