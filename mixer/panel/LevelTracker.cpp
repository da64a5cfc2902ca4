/*
 * Holds a peak level in dB for a set time, then lets it fall steadily, computed from timestamps on
 * reading.
 */
#include "mixer/panel/LevelTracker.h"

#include <algorithm>
#include <cmath>

void LevelTracker::trackSample (float linear, double now) noexcept
{
    const float v = std::abs (linear);
    const float db = v > 0.0f ? std::max (floorDb, 20.0f * std::log10 (v)) : floorDb;
    if (db > 0.0f)
        clip = true;
    // Comparing with the decayed level lets a quieter sample become the new peak once the old one
    // has fallen below it.
    if (db > getLevel (now))
    {
        peakDb = db;
        peakTime = now;
    }
}

float LevelTracker::getLevel (double now) const noexcept
{
    const double age = now - peakTime;
    if (age < holdSeconds)
        return peakDb;
    return std::max (floorDb, peakDb - decayDbPerSecond * (float)(age - holdSeconds));
}
