#pragma once

#include <algorithm>
#include <cmath>

// Limits a value read from state or written by modulation; a value that is
// not finite takes the fallback, so NaN never reaches a DSP parameter.
inline float limitFinite (float value, float lo, float hi, float fallback) noexcept
{
    return std::isfinite (value) ? std::clamp (value, lo, hi) : std::clamp (fallback, lo, hi);
}

inline int limitInt (int value, int lo, int hi) noexcept
{
    return std::clamp (value, lo, hi);
}
