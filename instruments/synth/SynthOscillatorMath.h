#pragma once

#include "effects/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

// fastSine of two arguments at once, each the same to the bit as fastSine's,
// for |x| below 1e9 (the turn count is taken in 32 bits).
inline void fastSinePair (double x0, double x1, double& y0, double& y1) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    const auto constant = [] (double v) { return _mm_set1_pd (v); };
    const auto select = [] (__m128d mask, __m128d a, __m128d b) { return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b)); };
    const __m128d x = _mm_set_pd (x1, x0);
    const __m128d t = _mm_mul_pd (x, constant (inverseTwoPi));
    const __m128d rounding = select (_mm_cmpge_pd (t, _mm_setzero_pd()), constant (0.5), constant (-0.5));
    const __m128d turns = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (_mm_add_pd (t, rounding)));
    __m128d r = _mm_sub_pd (x, _mm_mul_pd (turns, constant (twoPi)));
    const __m128d above = _mm_cmpgt_pd (r, constant (0.5 * pi));
    const __m128d below = _mm_cmplt_pd (r, constant (-0.5 * pi));
    r = select (above, _mm_sub_pd (constant (pi), r), select (below, _mm_sub_pd (constant (-pi), r), r));
    const __m128d r2 = _mm_mul_pd (r, r);
    __m128d q = constant (2.8114572543455208e-15);
    q = _mm_sub_pd (_mm_mul_pd (q, r2), constant (7.6471637318198164e-13));
    q = _mm_add_pd (_mm_mul_pd (q, r2), constant (1.6059043836821613e-10));
    q = _mm_sub_pd (_mm_mul_pd (q, r2), constant (2.5052108385441720e-08));
    q = _mm_add_pd (_mm_mul_pd (q, r2), constant (2.7557319223985893e-06));
    q = _mm_sub_pd (_mm_mul_pd (q, r2), constant (1.9841269841269841e-04));
    q = _mm_add_pd (_mm_mul_pd (q, r2), constant (8.3333333333333333e-03));
    q = _mm_sub_pd (_mm_mul_pd (q, r2), constant (1.6666666666666667e-01));
    const __m128d y = _mm_add_pd (r, _mm_mul_pd (_mm_mul_pd (r, r2), q));
    y0 = _mm_cvtsd_f64 (y);
    y1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (y, y));
#else
    y0 = fastSine (x0);
    y1 = fastSine (x1);
#endif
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
