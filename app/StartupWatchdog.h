#pragma once

// Waits for start-up to finish; when it has not been disarmed in time it writes
// one report with the breadcrumbs and every other thread's stack into the debug
// log. It never stops or kills the program.

#include <juce_core/juce_core.h>

namespace Virodad
{
class StartupWatchdog final : public juce::Thread
{
public:
    StartupWatchdog (int timeoutMs, juce::String phase);
    // The disarming: asks the thread to exit, wakes it and waits up to 15 s.
    ~StartupWatchdog() override;

    void run() override;

    // Builds the report and writes it as one log entry.
    void writeWatchdogReport (const juce::String& title);

private:
    const int timeoutMs;
    const juce::String phase;
    int ownThreadId = 0;
};

// The report text; exposed so that its sections can be checked.
juce::String buildWatchdogReport (const juce::String& title, int skipThreadId);
} // namespace Virodad
