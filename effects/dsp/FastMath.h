#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// Branch-free float forms of tanh, exp and log for saturation stages that
// run at four times the rate, where the C library's exact forms cost most of
// the effect. Measured against the exact forms (tests): tanh within 5e-7
// absolute over the whole line, exp and log within 3e-7 relative over the
// ranges below.
namespace FastMath
{
inline float tanh (float x) noexcept
{
    // Odd rational minimax form; beyond +-7.9 tanh is 1 in float.
    constexpr float limit = 7.90531110763549805f;
    x = std::min (std::max (x, -limit), limit);
    const float x2 = x * x;
    float p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    float q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;
    return x * p / q;
}

// e^x for x in [-87, 88] (clamped there): 2^n times a polynomial of the
// remainder, with ln 2 split in two so the remainder stays exact.
inline float exp (float x) noexcept
{
    x = std::min (std::max (x, -87.0f), 88.0f);
    const float t = x * 1.44269504088896341f + 0.5f;
    int n = (int)t;
    n -= (float)n > t ? 1 : 0; // floor
    const float fn = (float)n;
    const float r = (x - fn * 0.693359375f) + fn * 2.12194440e-4f;
    float y = 1.9875691500e-4f;
    y = y * r + 1.3981999507e-3f;
    y = y * r + 8.3334519073e-3f;
    y = y * r + 4.1665795894e-2f;
    y = y * r + 1.6666665459e-1f;
    y = y * r + 5.0000001201e-1f;
    y = y * r * r + r + 1.0f;
    const std::uint32_t bits = (std::uint32_t) (n + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return y * scale;
}

// ln x for positive normal x: the mantissa folded into [sqrt(1/2), sqrt(2))
// and a polynomial of its distance from 1.
inline float log (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    int e = (int)((bits >> 23) & 0xffu) - 126;
    bits = (bits & 0x007fffffu) | 0x3f000000u; // mantissa in [0.5, 1)
    float m;
    std::memcpy (&m, &bits, sizeof m);
    const bool low = m < 0.707106781186547524f;
    e -= low ? 1 : 0;
    m = low ? m + m - 1.0f : m - 1.0f;
    const float z = m * m;
    float y = 7.0376836292e-2f;
    y = y * m - 1.1514610310e-1f;
    y = y * m + 1.1676998740e-1f;
    y = y * m - 1.2420140846e-1f;
    y = y * m + 1.4249322787e-1f;
    y = y * m - 1.6668057665e-1f;
    y = y * m + 2.0000714765e-1f;
    y = y * m - 2.4999993993e-1f;
    y = y * m + 3.3333331174e-1f;
    y = y * m * z;
    const float fe = (float)e;
    y += fe * -2.12194440e-4f;
    y -= 0.5f * z;
    return m + y + fe * 0.693359375f;
}

// ln(1 + e^z); above 20 it is z in float.
inline float softPlus (float z) noexcept
{
    // Both sides computed, then selected: no branch in a loop of these.
    const float curved = log (1.0f + exp (std::min (z, 20.0f)));
    return z > 20.0f ? z : curved;
}
} // namespace FastMath

#if defined(__SSE2__) || defined(_M_X64)
// The same forms four lanes at a time, for the array overloads below.
namespace FastMathLanes
{
inline __m128 splat (float v) noexcept
{
    return _mm_set1_ps (v);
}

inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

inline __m128 tanh (__m128 x) noexcept
{
    const __m128 limit = splat (7.90531110763549805f);
    x = _mm_min_ps (_mm_max_ps (x, _mm_sub_ps (_mm_setzero_ps(), limit)), limit);
    const __m128 x2 = _mm_mul_ps (x, x);
    __m128 p = splat (-2.76076847742355e-16f);
    p = _mm_add_ps (_mm_mul_ps (p, x2), splat (2.00018790482477e-13f));
    p = _mm_add_ps (_mm_mul_ps (p, x2), splat (-8.60467152213735e-11f));
    p = _mm_add_ps (_mm_mul_ps (p, x2), splat (5.12229709037114e-08f));
    p = _mm_add_ps (_mm_mul_ps (p, x2), splat (1.48572235717979e-05f));
    p = _mm_add_ps (_mm_mul_ps (p, x2), splat (6.37261928875436e-04f));
    p = _mm_add_ps (_mm_mul_ps (p, x2), splat (4.89352455891786e-03f));
    __m128 q = splat (1.19825839466702e-06f);
    q = _mm_add_ps (_mm_mul_ps (q, x2), splat (1.18534705686654e-04f));
    q = _mm_add_ps (_mm_mul_ps (q, x2), splat (2.26843463243900e-03f));
    q = _mm_add_ps (_mm_mul_ps (q, x2), splat (4.89352518554385e-03f));
    return _mm_div_ps (_mm_mul_ps (x, p), q);
}

inline __m128 exp (__m128 x) noexcept
{
    x = _mm_min_ps (_mm_max_ps (x, splat (-87.0f)), splat (88.0f));
    const __m128 t = _mm_add_ps (_mm_mul_ps (x, splat (1.44269504088896341f)), splat (0.5f));
    __m128 fn = _mm_cvtepi32_ps (_mm_cvttps_epi32 (t));
    fn = _mm_sub_ps (fn, _mm_and_ps (_mm_cmpgt_ps (fn, t), splat (1.0f))); // floor
    const __m128 r =
        _mm_add_ps (_mm_sub_ps (x, _mm_mul_ps (fn, splat (0.693359375f))), _mm_mul_ps (fn, splat (2.12194440e-4f)));
    __m128 y = splat (1.9875691500e-4f);
    y = _mm_add_ps (_mm_mul_ps (y, r), splat (1.3981999507e-3f));
    y = _mm_add_ps (_mm_mul_ps (y, r), splat (8.3334519073e-3f));
    y = _mm_add_ps (_mm_mul_ps (y, r), splat (4.1665795894e-2f));
    y = _mm_add_ps (_mm_mul_ps (y, r), splat (1.6666665459e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, r), splat (5.0000001201e-1f));
    y = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_mul_ps (y, r), r), r), splat (1.0f));
    const __m128i n = _mm_cvttps_epi32 (fn);
    const __m128 scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23));
    return _mm_mul_ps (y, scale);
}

inline __m128 log (__m128 x) noexcept
{
    const __m128i bits = _mm_castps_si128 (x);
    __m128 e = _mm_cvtepi32_ps (
        _mm_sub_epi32 (_mm_and_si128 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (0xff)), _mm_set1_epi32 (126)));
    __m128 m = _mm_castsi128_ps (
        _mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), _mm_set1_epi32 (0x3f000000)));
    const __m128 low = _mm_cmplt_ps (m, splat (0.707106781186547524f));
    e = _mm_sub_ps (e, _mm_and_ps (low, splat (1.0f)));
    m = _mm_add_ps (_mm_sub_ps (m, splat (1.0f)), _mm_and_ps (low, m));
    const __m128 z = _mm_mul_ps (m, m);
    __m128 y = splat (7.0376836292e-2f);
    y = _mm_add_ps (_mm_mul_ps (y, m), splat (-1.1514610310e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), splat (1.1676998740e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), splat (-1.2420140846e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), splat (1.4249322787e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), splat (-1.6668057665e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), splat (2.0000714765e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), splat (-2.4999993993e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), splat (3.3333331174e-1f));
    y = _mm_mul_ps (_mm_mul_ps (y, m), z);
    y = _mm_add_ps (y, _mm_mul_ps (e, splat (-2.12194440e-4f)));
    y = _mm_sub_ps (y, _mm_mul_ps (splat (0.5f), z));
    return _mm_add_ps (_mm_add_ps (m, y), _mm_mul_ps (e, splat (0.693359375f)));
}

inline __m128 softPlus (__m128 z) noexcept
{
    const __m128 curved = log (_mm_add_ps (splat (1.0f), exp (_mm_min_ps (z, splat (20.0f)))));
    return select (_mm_cmpgt_ps (z, splat (20.0f)), z, curved);
}
} // namespace FastMathLanes
#define VIRODAD_FAST_MATH_LANES 1
#endif

namespace FastMath
{
// In place over n values, four at a time where the processor has the lanes.
inline void tanh (float* x, int n) noexcept
{
    int i = 0;
#ifdef VIRODAD_FAST_MATH_LANES
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, FastMathLanes::tanh (_mm_loadu_ps (x + i)));
#endif
    for (; i < n; ++i)
        x[i] = tanh (x[i]);
}

inline void softPlus (float* x, int n) noexcept
{
    int i = 0;
#ifdef VIRODAD_FAST_MATH_LANES
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, FastMathLanes::softPlus (_mm_loadu_ps (x + i)));
#endif
    for (; i < n; ++i)
        x[i] = softPlus (x[i]);
}
} // namespace FastMath

// Policies for kernels written once over either set.
struct FastMathFunctions
{
    static float tanh (float x) noexcept { return FastMath::tanh (x); }
    static float softPlus (float z) noexcept { return FastMath::softPlus (z); }
    static void tanh (float* x, int n) noexcept { FastMath::tanh (x, n); }
    static void softPlus (float* x, int n) noexcept { FastMath::softPlus (x, n); }
};
// The C library's forms, for reference renders.
struct ExactMathFunctions
{
    static float tanh (float x) noexcept { return std::tanh (x); }
    static float softPlus (float z) noexcept
    {
        return z > 20.0f ? z : z < -20.0f ? std::exp (z) : std::log1p (std::exp (z));
    }
    static void tanh (float* x, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            x[i] = tanh (x[i]);
    }
    static void softPlus (float* x, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            x[i] = softPlus (x[i]);
    }
};
