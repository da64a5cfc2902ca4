/*
 * Runs the JUCE message loop in short slices until a condition holds, or for a fixed time.
 */
#include "support/MessagePump.h"

namespace VirodadTest
{
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        // One last check, since the condition may have come true since the loop tested it.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();

        mm->runDispatchLoopUntil (5);
    }
    return true;
}

void pumpMessages (int durationMs)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (durationMs);
}
} // namespace VirodadTest
