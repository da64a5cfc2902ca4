/*
 * Hands out increasing ids from a counter that stops at its upper limit.
 */
#include "store/EntityIds.h"

#include <algorithm>

namespace VirodadStore
{
std::optional<juce::int64> takeCounterId (juce::int64& counter) noexcept
{
    counter = clampedIdCounter (counter);
    if (counter == exhaustedIdCounter)
        return std::nullopt;
    return counter++;
}

juce::int64 clampedIdCounter (juce::int64 value) noexcept
{
    return std::clamp<juce::int64> (value, 1, exhaustedIdCounter);
}

juce::int64 idCounterAfter (juce::int64 id) noexcept
{
    // The limit is tested before adding, as id + 1 would overflow for the largest int64.
    return id >= maxEntityId ? exhaustedIdCounter : clampedIdCounter (id + 1);
}
} // namespace VirodadStore
