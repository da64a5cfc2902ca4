#pragma once

// Tolerances shared by the equality operators of the state records.
// A value that is not a number is never near anything, itself included.

#include <cmath>

namespace VirodadStore
{
inline bool nearlyEqual (double a, double b) noexcept
{
    return std::abs (a - b) < 0.0001;
}

inline bool nearlyEqual (float a, float b) noexcept
{
    return std::abs (a - b) < 0.0001f;
}
} // namespace VirodadStore
