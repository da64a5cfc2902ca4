#pragma once

// A child process whose standard streams go nowhere (it reports through
// files), with environment additions of its own. Owned by the one thread that
// starts it; the destructor kills and reaps a child still running.

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace Virodad
{
class DetachedChild
{
public:
    DetachedChild() = default;
    ~DetachedChild();

    bool start (const juce::StringArray& command, const juce::StringPairArray& extraEnvironment);
    bool isRunning();
    // Kills it and what it started (its own process group).
    void kill();
    // True when it ended within the time.
    bool waitForExit (int timeoutMs);
    // The exit code once ended; 128 + signal for a killed child.
    int exitCode() const noexcept { return code; }

private:
    pid_t pid = -1;
    bool ended = false;
    int code = -1;

    JUCE_DECLARE_NON_COPYABLE (DetachedChild)
};
} // namespace Virodad
