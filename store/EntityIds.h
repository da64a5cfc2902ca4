#pragma once

// The range of track and clip ids and the counters that hand them out.
// A counter holds the next id it gives; once it stands past the largest id it
// has none left, and the action that needed one changes nothing rather than
// wrapping to negative ids.

#include <juce_core/juce_core.h>

#include <limits>
#include <optional>

namespace VirodadStore
{
constexpr juce::int64 maxEntityId = std::numeric_limits<juce::int64>::max() - 1;
constexpr juce::int64 exhaustedIdCounter = maxEntityId + 1;

// The counter's id, advancing the counter; nothing, and the counter left as it
// is, once it is exhausted. A counter below 1 starts over at 1.
std::optional<juce::int64> takeCounterId (juce::int64& counter) noexcept;

// A counter value from outside (a file, another peer) moved into the range a
// counter may hold: 1 up to exhaustedIdCounter.
juce::int64 clampedIdCounter (juce::int64 value) noexcept;

// The counter that comes after an id in use, saturating at exhaustedIdCounter.
juce::int64 idCounterAfter (juce::int64 id) noexcept;
} // namespace VirodadStore
