#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace BrowserClock
{
// Replaces the system millisecond timer of the browser tree's event throttle
// while set (tests).
extern std::function<juce::uint32()> nowMs;

juce::uint32 now();
} // namespace BrowserClock
