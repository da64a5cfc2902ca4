#pragma once

#include "effects/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

// The small shared functions of the synth's waveform kernels.
namespace SynthOscillatorMath
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 6.28318530717958647692;

inline double frac (double x) noexcept { return x - std::floor (x); }

inline double polyBlep (double p, double dt) noexcept
{
    if (dt <= 0.0)
        return 0.0;
    if (p < dt)
    {
        const double t = p / dt;
        return 2.0 * t - t * t - 1.0;
    }
    if (p > 1.0 - dt)
    {
        const double t = (p - 1.0) / dt;
        return t * t + 2.0 * t + 1.0;
    }
    return 0.0;
}

inline double blepSaw (double p, double dt) noexcept
{
    p = frac (p);
    return 2.0 * p - 1.0 - polyBlep (p, dt);
}

inline double warp (double p, double w) noexcept
{
    if (w == 0.5)
        return p;
    return p < w ? 0.5 * p / w : 0.5 + 0.5 * (p - w) / (1.0 - w);
}

inline double softClip (double x) noexcept
{
    const double a = std::abs (x);
    if (a <= 0.85)
        return x;
    return (x < 0.0 ? -1.0 : 1.0) * (0.85 + 0.13 * (double)FastMath::tanh ((float)((a - 0.85) / 0.13)));
}

// The fade of partial k near the Nyquist limit.
inline double fade (double k, double dt) noexcept { return std::clamp ((0.49 - k * dt) / 0.04, 0.0, 1.0); }

inline double shapeNormalised (double shape) noexcept { return std::clamp ((shape - 0.05) / 0.9, 0.0, 1.0); }
inline double shapeCentred (double shape) noexcept { return std::clamp ((shape - 0.5) / 0.45, -1.0, 1.0); }
} // namespace SynthOscillatorMath
