/*
 * Picks the fader's top gain and converts linear gain to decibels.
 */
#include "mixer/GainTaper.h"

#include <algorithm>
#include <cmath>

Virodad::GainTaper makeFaderRange (bool master) noexcept
{
    return Virodad::gainTaperForEnd (master ? 1.5f : 2.0f);
}

float gainToDb (float gain) noexcept
{
    // Testing for a positive gain first keeps zero and negative values out of log10.
    return gain > 0.0f ? std::max (-200.0f, 20.0f * std::log10 (gain)) : -200.0f;
}
