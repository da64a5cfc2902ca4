#pragma once

#include "realtime/RelaxedValue.h"

#include <juce_core/juce_core.h>

#include <array>

// The "tuner" effect's state record; tuningMode 0 guitar, 1 chromatic.
struct TunerState
{
    Virodad::RelaxedValue<bool> enabled = true;
    Virodad::RelaxedValue<int> tuningMode = 1;
    Virodad::RelaxedValue<int> guitarTuning = 0; // row of guitarTunings()
    Virodad::RelaxedValue<float> referencePitchHz = 440.0f;

    static TunerState fromVar (const juce::var& v);
    juce::var toVar() const;
};

// String frequencies from low to high of the six guitar tunings.
const std::array<std::array<float, 6>, 6>& guitarTunings() noexcept;

// The same rows by name, with their string names from low to high.
struct GuitarTuningNames
{
    const char* name;
    std::array<const char*, 6> strings;
};
const std::array<GuitarTuningNames, 6>& guitarTuningNames() noexcept;
