#pragma once

#include <juce_core/juce_core.h>

// The application name and version printed in crash reports. The crash
// reporter's own file assigns its copies when it is installed; "unknown" is
// printed while the version is empty.
namespace CrashReporter
{
static juce::String appVersion;
static juce::String appName{"Virodad"};
} // namespace CrashReporter
