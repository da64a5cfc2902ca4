/*
 * Sets a phasor's per-sample rotation and start point, and restores its unit length, which
 * repeated rotation lets drift through rounding.
 */
#include "effects/dsp/ReverbDelayLine.h"

#include <cmath>

void ReverbPhasor::setup (double sampleRate, double hz, double phase) noexcept
{
    const double w = 2.0 * 3.141592653589793 * hz / std::max (sampleRate, 1.0);
    s = (float)std::sin (w);
    c = (float)std::cos (w);
    startX = (float)std::sin (phase);
    startY = (float)std::cos (phase);
    restart();
}

void ReverbPhasor::renormalise (float floor) noexcept
{
    const float length2 = x * x + y * y;
    // A vector this short has no reliable direction, and its inverse length could overflow.
    if (length2 <= floor)
    {
        x = 0.0f;
        y = 1.0f;
        return;
    }
    const float inv = 1.0f / std::sqrt (length2);
    x *= inv;
    y *= inv;
}
