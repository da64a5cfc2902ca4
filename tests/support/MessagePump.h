#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace VirodadTest
{
// Runs the message loop of the calling (message) thread until the condition
// holds or the time is up; returns whether the condition held.
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 2000);

// Runs the message loop for a while, for posted callbacks and timers.
void pumpMessages (int durationMs);
} // namespace VirodadTest
