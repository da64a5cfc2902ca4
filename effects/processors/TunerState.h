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

// One row per guitar tuning, strings from low to high: the editor shows the
// names, the processor measures against the frequencies.
struct GuitarTuning
{
    const char* name;
    std::array<const char*, 6> strings;
    std::array<float, 6> frequencies;
};
const std::array<GuitarTuning, 6>& guitarTunings() noexcept;
