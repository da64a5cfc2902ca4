#pragma once

// Runs a program in a child process with its own argument list and collects
// its exit (code or signal) and standard output; for tests of programs whose
// exit code or death is what is being checked.

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace VirodadTest
{
struct ChildExit
{
    bool exited = false;   // false: killed by a signal or timed out
    int code = -1;         // exit code when exited
    int signal = 0;        // the signal that ended it
    bool timedOut = false; // still running at the deadline (then killed)
    juce::String output;   // standard output
    juce::String error;    // standard error (runChild only)
};

// Starts program with args (no shell) and returns its pid; -1 on failure.
// Standard output goes to outputFile when given, else to /dev/null; standard
// error to errorFile when given, else it stays the parent's.
pid_t startChild (const juce::StringArray& programAndArgs, const juce::File& outputFile = {},
                  const juce::StringPairArray& extraEnvironment = {}, const juce::File& errorFile = {});

// Waits for the pid up to timeoutMs; kills it at the deadline.
ChildExit waitChild (pid_t pid, int timeoutMs);

ChildExit runChild (const juce::StringArray& programAndArgs, int timeoutMs,
                    const juce::StringPairArray& extraEnvironment = {});
} // namespace VirodadTest
