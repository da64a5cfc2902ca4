#include "app/StartupWatchdog.h"

#include "Common/AppLog.h"
#include "Common/CrashBreadcrumbs.h"
#include "app/StackText.h"
#include "platform/StackCapture.h"

namespace Virodad
{
StartupWatchdog::StartupWatchdog (int timeout, juce::String watchedPhase)
    : juce::Thread ("StartupWatchdog"), timeoutMs (timeout), phase (std::move (watchedPhase))
{
}

StartupWatchdog::~StartupWatchdog()
{
    signalThreadShouldExit();
    notify();
    stopThread (15000);
}

void StartupWatchdog::run()
{
    ownThreadId = Platform::currentThreadId();
    if (wait (timeoutMs) || threadShouldExit())
        return;
    const auto seconds = juce::String (timeoutMs / 1000);
    AppLog::write ("[STARTUP] *** STARTUP WATCHDOG FIRED after " + seconds + "s - dumping all thread stacks ***");
    writeWatchdogReport ("STARTUP WATCHDOG TIMEOUT (" + seconds + "s) - startup wedged during: " + phase);
}

void StartupWatchdog::writeWatchdogReport (const juce::String& title)
{
    AppLog::write (buildWatchdogReport (title, ownThreadId));
}

juce::String buildWatchdogReport (const juce::String& title, int skipThreadId)
{
    const auto rule = juce::String::repeatedString ("=", 80) + "\n";
    juce::String report;
    report << rule << "  " << title << "\n" << rule;
    report << "Time: " << juce::Time::getCurrentTime().formatted ("%d %b %Y %H:%M:%S") << "\n\n";
    report << "=== RECENT ACTIVITY (BREADCRUMBS) ===\n";
    const auto crumbs = CrashReporter::recentBreadcrumbs();
    if (crumbs.isEmpty())
        report << "  (none recorded)\n";
    for (const auto& crumb : crumbs)
        report << "  " << crumb << "\n";
    bool captured = false;
    const auto stacks = CrashReporter::captureOtherThreadStacks (skipThreadId, captured);
    if (captured)
    {
        report << "\n=== ALL THREAD STACK TRACES ===\n" << stacks;
    }
    else
    {
        // Another capture (a crash report) holds the threads: this thread's own stack and the thread list.
        report << "\nOther threads could not be captured.\nFallback (watchdog thread only):\n"
               << juce::SystemStats::getStackBacktrace() << "\n=== THREADS IN PROCESS (TID, name) ===\n"
               << Platform::listProcessThreads();
    }
    report << rule << "  END OF WATCHDOG REPORT\n" << rule;
    return report;
}
} // namespace Virodad
