#pragma once

#include "Common/SyncDivision.h"

#include <cmath>

// Small shapes shared by the LFO effects.
namespace ModulationShapes
{
// 1 at phase 0, -1 at 0.5.
inline float triangle (float phase) noexcept
{
    return 4.0f * std::abs (phase - 0.5f) - 1.0f;
}

// The coefficient a of the one-pole low-pass y += a (x - y) at cutoff fc.
inline float onePoleCoefficient (double cutoffHz, double sampleRate) noexcept
{
    const double t = 1.0 / sampleRate;
    return (float)(t / (t + 1.0 / (2.0 * 3.14159265358979323846 * cutoffHz)));
}

// The effect's own rate, or the tempo's when synced and a tempo is known.
inline double lfoRateHz (double ownRateHz, bool tempoSync, int divisionCode, double bpm) noexcept
{
    return tempoSync && bpm > 1.0e-6 ? Virodad::tempoSyncRateHz (divisionCode, bpm) : ownRateHz;
}
} // namespace ModulationShapes
