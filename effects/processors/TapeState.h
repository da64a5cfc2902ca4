/*
 * Holds the tape settings and converts them from and to a juce::var.
 */
#pragma once

#include "realtime/RelaxedValue.h"

#include <juce_core/juce_core.h>

// The "tape" effect's state record. Types: 0 "Clean", 1 "Chrome", 2 "Ferric", 3 "Dictaphone".
struct TapeState
{
    Virodad::RelaxedValue<bool> enabled = true;
    Virodad::RelaxedValue<float> wow = 0.1f;
    Virodad::RelaxedValue<float> flutter = 0.15f;
    Virodad::RelaxedValue<float> drive = 0.2f;
    Virodad::RelaxedValue<float> noise = 0.05f;
    Virodad::RelaxedValue<int> type = 0;
    Virodad::RelaxedValue<float> tone = 0.0f;
    Virodad::RelaxedValue<float> age = 0.0f;
    // Unlike the other fields this is a plain string without a RelaxedValue, so reading it while
    // another thread writes it is a data race.
    juce::String presetName;

    static TapeState fromVar (const juce::var& v);
    juce::var toVar() const;
    static juce::StringArray typeNames();
};
