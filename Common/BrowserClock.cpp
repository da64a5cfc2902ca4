#include "Common/BrowserClock.h"

namespace BrowserClock
{
std::function<juce::uint32()> nowMs;

juce::uint32 now()
{
    return nowMs ? nowMs() : juce::Time::getMillisecondCounter();
}
} // namespace BrowserClock

bool BrowserEventThrottle::accept()
{
    const auto t = BrowserClock::now();
    if (any && t - lastMs <= 219)
        return false;
    any = true;
    lastMs = t;
    return true;
}
