#pragma once

#include <algorithm>
#include <cmath>

// A value that moves linearly to a new target over a fixed number of steps
// and lands exactly on it at the last step; a length of 0 jumps at once.
// `tolerance` is the relative difference below which a new target counts as
// the same (0: only an exactly equal target is ignored).
struct LinearRamp
{
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int length = 0, remaining = 0;

    void setTarget (float t, float tolerance = 0.0f) noexcept
    {
        if (t == target || std::abs (t - target) <= tolerance * std::max (std::abs (t), std::abs (target)))
            return;
        target = t;
        if (length == 0)
        {
            jump();
            return;
        }
        remaining = length;
        step = (target - current) / (float)length;
    }

    float next() noexcept
    {
        if (remaining > 0)
        {
            --remaining;
            current = remaining == 0 ? target : current + step;
        }
        return current;
    }

    void jump() noexcept
    {
        current = target;
        remaining = 0;
    }
};
