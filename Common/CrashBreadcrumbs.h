#pragma once

// Recent-activity ring shown in crash reports. Works from the first instant of
// the process; writers never lock or allocate.

#include <juce_core/juce_core.h>

namespace CrashReporter
{
constexpr int breadcrumbSlotCount = 24;
constexpr int breadcrumbMaxBytes = 159;

struct BreadcrumbSlot
{
    char text[breadcrumbMaxBytes + 1];
    std::int64_t timeMs;
};

// Records one line; repeating the newest line only refreshes its time.
void addBreadcrumb (const juce::String& text);

// Stored lines, oldest first, each as "H:MM:SS  text" (local time of day).
juce::StringArray recentBreadcrumbs();
} // namespace CrashReporter

namespace CrashReporter
{
// Copies the stored slots, oldest first, into out (at most breadcrumbSlotCount);
// returns how many. Async-signal-safe: the crash handler reads the ring with it.
int copyBreadcrumbSlots (BreadcrumbSlot* out) noexcept;
} // namespace CrashReporter
