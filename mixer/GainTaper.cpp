#include "mixer/GainTaper.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace
{
// (fraction of the floor, fraction of the unity position)
constexpr std::array<std::pair<float, float>, 6> knots{
    {{0.0f, 1.0f}, {0.14f, 0.65f}, {0.28f, 0.4f}, {0.51f, 0.2f}, {0.8f, 0.075f}, {1.0f, 0.0f}}};

float fractionOfFloor (float f) noexcept
{
    for (size_t i = 1; i < knots.size(); ++i)
        if (f <= knots[i].first)
        {
            const auto [f0, v0] = knots[i - 1];
            const auto [f1, v1] = knots[i];
            return v0 + (v1 - v0) * (f - f0) / (f1 - f0);
        }
    return 0.0f;
}

float floorFraction (float v) noexcept
{
    for (size_t i = 1; i < knots.size(); ++i)
        if (v >= knots[i].second)
        {
            const auto [f0, v0] = knots[i - 1];
            const auto [f1, v1] = knots[i];
            return f0 + (f1 - f0) * (v0 - v) / (v0 - v1);
        }
    return 1.0f;
}
} // namespace

float GainTaper::gainToPosition (float gain) const noexcept
{
    if (!(gain > 0.0f))
        return 0.0f;
    const float db = 20.0f * std::log10 (gain);
    if (db >= 0.0f)
        return juce::jmin (1.0f, unityPosition + (1.0f - unityPosition) * db / topDb);
    if (db <= floorDb)
        return 0.0f;
    return unityPosition * fractionOfFloor (db / floorDb);
}

float GainTaper::positionToGain (float position) const noexcept
{
    if (position <= 0.0f)
        return 0.0f;
    const float db = position >= unityPosition
                         ? (juce::jmin (1.0f, position) - unityPosition) / (1.0f - unityPosition) * topDb
                         : floorDb * floorFraction (position / unityPosition);
    return std::pow (10.0f, db / 20.0f);
}

GainTaper makeFaderRange (bool master) noexcept
{
    GainTaper taper;
    taper.topDb = master ? 20.0f * std::log10 (1.5f) : 20.0f * std::log10 (2.0f);
    return taper;
}

float gainToDb (float gain) noexcept
{
    return gain > 0.0f ? std::max (-200.0f, 20.0f * std::log10 (gain)) : -200.0f;
}
