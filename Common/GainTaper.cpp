/*
 * Converts between gain, decibels and control position. A gain becomes decibels by a logarithm,
 * then a position by one straight line above 0 dB or by a table of straight segments below it. The
 * way back reads the same table by its other column, so the two directions have to change
 * together.
 */
#include "Common/GainTaper.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Virodad
{
namespace
{
struct Breakpoint
{
    float u; // position / unity position
    float f; // fraction of minDb
};
// Ordered with u falling and f rising, because both searches take the first segment that fits.
// With -65 dB and unity at 0.8, the second entry puts -9.1 dB at position 0.52.
constexpr std::array<Breakpoint, 6> breakpoints{
    {{1.0f, 0.0f}, {0.65f, 0.14f}, {0.40f, 0.28f}, {0.20f, 0.51f}, {0.075f, 0.80f}, {0.0f, 1.0f}}};
} // namespace

GainTaper gainTaperForEnd (float end) noexcept
{
    // The floor keeps log10 away from zero and negative ends.
    return {-65.0f, 20.0f * std::log10 (std::max (end, 1.0e-6f)), 0.8f};
}

float taperPositionFromDb (const GainTaper& taper, float db) noexcept
{
    // Without any range above 0 dB, unity moves to the top and the division by maxDb is never
    // reached.
    const float k = taper.maxDb > 0.0f ? taper.unityPosition : 1.0f;
    if (db >= 0.0f)
        return k >= 1.0f ? 1.0f : std::clamp ((1.0f - k) * db / taper.maxDb + k, k, 1.0f);

    // Levels below minDb become 1, the bottom. For -13.65 dB of -65, g is 0.21, halfway between
    // 0.14 and 0.28, so u is 0.525 and the position 0.42.
    const float g = taper.minDb < 0.0f ? std::max (taper.minDb, db) / taper.minDb : 1.0f;
    for (size_t i = 1; i < breakpoints.size(); ++i)
    {
        if (g > breakpoints[i].f)
            continue;
        const auto& a = breakpoints[i - 1];
        const auto& b = breakpoints[i];
        const float span = b.f - a.f;
        const float t = span > 0.0f ? (g - a.f) / span : 0.0f;
        return k * (a.u + t * (b.u - a.u));
    }
    return 0.0f;
}

float taperDbFromPosition (const GainTaper& taper, float position) noexcept
{
    const float p = std::clamp (position, 0.0f, 1.0f);
    const float k = taper.maxDb > 0.0f ? taper.unityPosition : 1.0f;
    if (p >= k)
        return k >= 1.0f ? taper.maxDb : (p - k) * taper.maxDb / (1.0f - k);

    const float u = p <= 0.0f ? 0.0f : p / k;
    for (size_t i = 1; i < breakpoints.size(); ++i)
    {
        if (u < breakpoints[i].u)
            continue;
        const auto& a = breakpoints[i - 1];
        const auto& b = breakpoints[i];
        const float span = a.u - b.u;
        const float t = span > 0.0f ? (a.u - u) / span : 1.0f;
        return taper.minDb * (a.f + t * (b.f - a.f));
    }
    return taper.minDb;
}

float gainToTaperPosition (const GainTaper& taper, float gain) noexcept
{
    return gain > 0.0f ? taperPositionFromDb (taper, 20.0f * std::log10 (gain)) : 0.0f;
}

float taperPositionToGain (const GainTaper& taper, float position) noexcept
{
    // Position 0 needs its own case: the curve ends at minDb, and -65 dB is still a gain of about
    // 0.00056.
    return position > 0.0f ? std::pow (10.0f, taperDbFromPosition (taper, position) / 20.0f) : 0.0f;
}

juce::NormalisableRange<double> gainTaperRange (double start, double end)
{
    const auto taper = gainTaperForEnd ((float) end);
    // The callbacks capture the taper by value, so the range can outlive this call.
    return {start, end,
            [taper] (double, double, double position)
            { return (double) taperPositionToGain (taper, (float) position); },
            [taper] (double, double, double gain)
            { return (double) std::clamp (gainToTaperPosition (taper, (float) gain), 0.0f, 1.0f); }};
}
} // namespace Virodad
