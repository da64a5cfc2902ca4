#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Virodad
{
// The read-out's once-a-second gate: the first tick only starts the period,
// later ticks answer true once a second has passed (the rate itself comes
// from the GUI load monitor's summary).
class FpsReadoutClock
{
public:
    bool tick (juce::int64 nowMs)
    {
        if (periodStartMs && nowMs - *periodStartMs < 1000)
            return false;
        const bool started = periodStartMs.has_value();
        periodStartMs = nowMs;
        return started;
    }

private:
    std::optional<juce::int64> periodStartMs;
};
} // namespace Virodad
