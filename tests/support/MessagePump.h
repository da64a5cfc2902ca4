#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace VirodadTest
{
// Runs the message loop of the calling (message) thread until the condition
// holds or the time is up; returns whether the condition held. The time is
// generous: a loaded machine (sanitizers, parallel tests) is slow, and a
// condition that holds returns at once.
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

// Runs the message loop for a while, for posted callbacks and timers.
void pumpMessages (int durationMs);
} // namespace VirodadTest
