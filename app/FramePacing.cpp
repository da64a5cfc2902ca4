/*
 * Computes the next pacing step from the current value and the latest paint measurements. It keeps
 * no state: the caller stores each result and passes it back in. Both controls react quickly to
 * load and relax slowly, so that they do not swing back and forth.
 */
#include "app/FramePacing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace Virodad
{
double FramePacing::refreshRateOrDefault (std::optional<double> reportedHz)
{
    return reportedHz.has_value() && *reportedHz > 1.0 ? *reportedHz : 60.0;
}

void FramePacing::rateUnratedDisplays()
{
    // The framework keeps its displays non-const; it hands them out read-only.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    for (auto& display : displays.displays)
        display.verticalFrequencyHz = refreshRateOrDefault (display.verticalFrequencyHz);
}

int FramePacing::nextSwapInterval (int current, double meanPaintMs, double refreshHz)
{
    const double frame = 1000.0 / refreshRateOrDefault (refreshHz);
    current = juce::jlimit (1, 6, current);
    // Written as a negation so that NaN also keeps the current interval.
    if (!(meanPaintMs > 0.0))
        return current;
    // Painting may fill 45% of an interval: 10 ms at 60 Hz needs 22.2 ms, so 2 frames. The 1e-9
    // keeps an exact fit, such as 7.5 ms, from rounding up.
    const int needed = juce::jlimit (1, 6, (int)std::ceil (meanPaintMs / 0.45 / frame - 1e-9));
    if (needed > current)
        return needed;
    if (current > 1)
    {
        // Steps down one at a time, and only if 25% more paint time would still fit.
        const int relaxed = (int)std::ceil (meanPaintMs * 1.25 / 0.45 / frame - 1e-9);
        if (relaxed < 1 || std::min (relaxed, 6) < current)
            return current - 1;
    }
    return current;
}

double FramePacing::nextYieldMs (double current, double share)
{
    double y = juce::jlimit (0.0, 250.0, current);
    if (share >= 0.0)
    {
        // A share from 0.36 to 0.45 holds the yield; a negative share does too. At 0.9, 10 ms
        // becomes 24; the added 2 lets it grow from 0.
        if (share > 0.45)
            y = juce::jlimit (0.0, 250.0, (y + 2.0) * (share / 0.45));
        else if (share < 0.36)
        {
            y = y * 0.8 - 0.5;
            if (y < 1.0)
                y = 0.0;
        }
    }
    return y;
}

void FramePacing::readPacingSwitch (const juce::String& value, bool& swapPacing, bool& hostYield)
{
    const auto v = value.trim().toLowerCase();
    swapPacing = v != "yield";
    hostYield = v != "swap";
}

bool FramePacing::yieldChangeIsLogged (double oldMs, double newMs)
{
    return (oldMs > 0.0) != (newMs > 0.0) || std::abs (oldMs - newMs) >= 20.0;
}
} // namespace Virodad
