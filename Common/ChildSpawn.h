#pragma once

// Starts a child process in a process group of its own (so a kill of the
// group also stops what it started), with the default handling of SIGTERM,
// SIGINT and SIGPIPE and no blocked signals, standard input from /dev/null,
// this process's environment with `extraEnvironment` added or replacing, and
// standard output and error on `outputFd` (-1: /dev/null).

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace Virodad
{
// The child's pid, or -1 when it could not be started.
pid_t spawnInOwnProcessGroup (const juce::StringArray& command, const juce::StringPairArray& extraEnvironment,
                              int outputFd);

// A waitpid status as a shell reports it: the exit code, 128 + the signal
// for a killed child, else -1.
int exitCodeOfWaitStatus (int status);
} // namespace Virodad
