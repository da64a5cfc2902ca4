#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <optional>

namespace Virodad
{
// Turns a running count of painted frames into a rate once a second: the
// first tick only starts the period, later ticks answer nothing until a
// second has passed, then the frames of the period per second (rounded).
class FpsReadoutClock
{
public:
    std::optional<int> tick (juce::int64 nowMs, juce::int64 framesTotal)
    {
        if (!periodStartMs)
        {
            periodStartMs = nowMs;
            framesAtStart = framesTotal;
            return std::nullopt;
        }
        const auto elapsed = nowMs - *periodStartMs;
        if (elapsed < 1000)
            return std::nullopt;
        const auto frames = framesTotal - framesAtStart;
        periodStartMs = nowMs;
        framesAtStart = framesTotal;
        return (int) std::llround ((double) frames * 1000.0 / (double) elapsed);
    }

private:
    std::optional<juce::int64> periodStartMs;
    juce::int64 framesAtStart = 0;
};
} // namespace Virodad
