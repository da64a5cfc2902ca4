/*
 * Returns milliseconds from the installed function, else from JUCE's counter.
 */
#include "Common/BrowserClock.h"

namespace BrowserClock
{
std::function<juce::uint32()> nowMs;

juce::uint32 now()
{
    return nowMs ? nowMs() : juce::Time::getMillisecondCounter();
}
} // namespace BrowserClock

