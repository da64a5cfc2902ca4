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

// Accepts an event only when more than 219 ms passed since the last accepted one.
class BrowserEventThrottle
{
public:
    bool accept();

private:
    bool any = false;
    juce::uint32 lastMs = 0;
};
