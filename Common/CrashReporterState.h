#pragma once

// What the crash reporter records at installation, for the report builders.
// Empty (zero, null) until installed; readers treat empty as "not installed".

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace CrashReporter
{
struct ReporterState
{
    juce::String applicationName;
    juce::String applicationVersion;
    juce::Thread::ThreadID uiThreadId = nullptr;  // the thread that installed the reporter
    std::atomic<std::uint8_t> crashInProgress{0}; // 0 until the first failure is being reported
    void* unloadTraceEntryPoint = nullptr;        // names modules unloaded before a fault; null here
};

// The process-wide state, in static storage.
ReporterState& reporterState() noexcept;
} // namespace CrashReporter
