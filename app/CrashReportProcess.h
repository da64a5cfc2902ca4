#pragma once

// The crash-report process: the program started again by its crash handler
// with the crash log it has just written,
//     <program> --crash-report <log> --crash-thread ui|other --ready-fd <n>
//               --app-name <name> --app-version <version>
// It names the log's frames, lets the crashed process go, and then, for a
// crash on the message thread with a display to show it on, runs the crash
// dialogs; otherwise it records that nobody was asked, so the next start
// offers the log.

#include <juce_core/juce_core.h>

namespace CrashReporter
{
inline constexpr const char* crashReportOption = "--crash-report";

bool isCrashReportCommand (int argc, const char* const* argv);

// The whole process; returns its exit code.
int runCrashReportProcess (int argc, const char* const* argv);
} // namespace CrashReporter
