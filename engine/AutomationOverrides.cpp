/*
 * Keeps per-block automation marks and override values, and maps normalised lane values to
 * parameter ranges.
 */
#include "engine/AutomationOverrides.h"

#include <algorithm>
#include <cmath>

void AutomationOverrideSet::mark (int j, float value) noexcept
{
    if (j < 0 || j >= size)
        return;
    current.set ((size_t)j);
    values[(size_t)j] = std::clamp (value, 0.0f, 1.0f);
}

void AutomationOverrideSet::releaseUnautomated() noexcept
{
    // Marked last block but not this one: previous {3, 5} and current {5} release only 3.
    const auto released = previous & ~current;
    for (size_t i = 0; i < (size_t)size; ++i)
        if (released.test (i))
            values[i] = notOverridden;
    previous = current;
}

void AutomationOverrideSet::reset() noexcept
{
    values.fill (notOverridden);
    current.reset();
    previous.reset();
}

float automationToParameterValue (float normalised, float minimum, float maximum, int flags) noexcept
{
    // Equal steps multiply by equal ratios: 20 to 20000 at 0.5 gives about 632, where linear gives
    // 10010.
    constexpr int logarithmicFlag = 1;
    if (flags == logarithmicFlag && minimum > 0.0f && minimum < maximum)
        return minimum * std::exp (std::log (maximum / minimum) * normalised);
    return minimum + (maximum - minimum) * normalised;
}
