#pragma once

#include "realtime/RelaxedValue.h"

#include <juce_core/juce_core.h>

#include <array>

// One continuous parameter of the echo: the table the editor builds its knobs from.
struct EchoParamInfo
{
    const char* key;
    const char* label;
    float minimum, maximum, defaultValue, displayScale;
    const char* suffix;
    int decimals;
    bool logarithmic;
};

// The "echo" effect's state record. Modes: 0 "Digital", 1 "BBD", 2 "Reverse".
struct EchoState
{
    static constexpr int paramCount = 12;
    static const std::array<EchoParamInfo, paramCount>& params();
    // Beats of sync division 0..5 ("1/1" .. "1/32").
    static double divisionBeats (int division) noexcept;

    Virodad::RelaxedValue<bool> enabled = true;
    Virodad::RelaxedValue<int> mode = 0;
    Virodad::RelaxedValue<bool> tempoSync = false;
    Virodad::RelaxedValue<bool> stereoLinked = true;
    Virodad::RelaxedValue<bool> pingPong = false;
    Virodad::RelaxedValue<int> syncDivisionL = 2;
    Virodad::RelaxedValue<int> syncDivisionR = 2;
    // In table order: timeL, timeR, feedback, mix, lowCut, highCut, diffusion, drive, modulation, modRate, duck, duckRelease.
    std::array<Virodad::RelaxedValue<float>, paramCount> values{375.0f, 375.0f, 0.45f, 0.3f, 80.0f, 8000.0f, 0.0f, 0.0f, 0.0f, 0.35f, 0.0f, 300.0f};
    juce::String presetName;

    static EchoState fromVar (const juce::var& v);
    juce::var toVar() const;
    double delayTimeSeconds (int channel, double bpm) const noexcept;
};
