#pragma once

#include "realtime/RelaxedValue.h"

#include <juce_core/juce_core.h>

#include <array>

// The "vinyl" effect's state record. Types: 0 "33 RPM LP", 1 "45 RPM Single", 2 "78 RPM".
struct VinylState
{
    Virodad::RelaxedValue<bool> enabled = true;
    Virodad::RelaxedValue<float> wow = 0.1f, drive = 0.2f, age = 0.2f, wear = 0.2f, dust = 0.3f, noise = 0.15f;
    Virodad::RelaxedValue<int> type = 0;
    Virodad::RelaxedValue<int> seed = 1;
    juce::String presetName;

    // A state with "tone" but no "age" keeps its tone as the age.
    static VinylState fromVar (const juce::var& v);
    juce::var toVar() const;
};

// Where a pressing's scratches and specks sit, derived from the seed, so that
// the editor's record and the processor agree.
struct VinylRecordLayout
{
    struct Scratch
    {
        float angle, innerRadius, outerRadius, pan, level, triggerPhase;
    };
    struct Speck
    {
        float angle, radius, size, opacity;
    };
    std::array<Scratch, 9> scratches{};
    std::array<Speck, 48> specks{};

    static VinylRecordLayout fromSeed (int seed);
};
