#pragma once

#include "effects/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

// The small shared functions of the synth's waveform kernels.
namespace SynthOscillatorMath
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 6.28318530717958647692;
constexpr double inverseTwoPi = 1.0 / twoPi;

// sin x for |x| below 1e15, within 1e-11 of std::sin: the argument is folded
// into [-pi/2, pi/2] and an odd Taylor polynomial of degree 17 is evaluated,
// with no library call in the per-sample kernels.
inline double fastSine (double x) noexcept
{
    const double t = x * inverseTwoPi;
    const double turns = (double)(long long)(t + (t >= 0.0 ? 0.5 : -0.5));
    double r = x - turns * twoPi; // -pi .. pi
    if (r > 0.5 * pi)
        r = pi - r;
    else if (r < -0.5 * pi)
        r = -pi - r;
    const double r2 = r * r;
    double q = 2.8114572543455208e-15; // 1/17!
    q = q * r2 - 7.6471637318198164e-13;
    q = q * r2 + 1.6059043836821613e-10;
    q = q * r2 - 2.5052108385441720e-08;
    q = q * r2 + 2.7557319223985893e-06;
    q = q * r2 - 1.9841269841269841e-04;
    q = q * r2 + 8.3333333333333333e-03;
    q = q * r2 - 1.6666666666666667e-01;
    return r + r * r2 * q;
}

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
    return (x < 0.0 ? -1.0 : 1.0) * (0.85 + 0.13 * (double)FastMath::tanh ((float)((a - 0.85) * (1.0 / 0.13))));
}

// The fade of partial k near the Nyquist limit.
inline double fade (double k, double dt) noexcept { return std::clamp ((0.49 - k * dt) / 0.04, 0.0, 1.0); }

inline double shapeNormalised (double shape) noexcept { return std::clamp ((shape - 0.05) / 0.9, 0.0, 1.0); }
inline double shapeCentred (double shape) noexcept { return std::clamp ((shape - 0.5) / 0.45, -1.0, 1.0); }
} // namespace SynthOscillatorMath
