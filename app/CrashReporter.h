#pragma once

// Turns a fatal failure of the process into a plain-text crash report saved as
// a crash log, then ends the process. The crashing process only writes the
// log (frame addresses and the mapped files), with async-signal-safe calls,
// and starts the crash-report process (app/CrashReportProcess.h), which names
// the frames and, for a crash on the message thread, shows the crash dialogs:
// no dialog, symbol look-up or network in the crashed process (threads stopped
// inside locks could deadlock any of them). A report nobody was asked about is
// offered for upload at the next start.

#include "Common/CrashBreadcrumbs.h"

#include <juce_core/juce_core.h>

#include <csignal>

namespace CrashReporter
{
// Stores the identity, prepares the texts the handler needs and installs the
// handlers: std::terminate and the fatal signals. Once, first in start-up.
void install (const juce::String& applicationName, const juce::String& version);

void onFatalSignal (int signalNumber, siginfo_t* info, void* context);
[[noreturn]] void onTerminate();
// A call through a pure virtual slot (the program's own __cxa_pure_virtual).
[[noreturn]] void onPureCall();

// Reports a fatal condition described by text and ends the process.
[[noreturn]] void reportFatalMessage (const juce::String& message);

// Ends the process at once with the code; nothing else runs.
[[noreturn]] void terminateNow (int exitCode) noexcept;

// "SIGSEGV (segmentation fault)" and the like; "signal <n>" for others.
const char* signalName (int signalNumber) noexcept;
// The readable name of a processor fault, from the signal and its si_code;
// nullptr when it has none (the report then writes the code).
const char* exceptionCodeName (int signalNumber, int code) noexcept;

// Documents/"<name>_CrashLogs".
juce::File crashLogFolder (const juce::String& applicationName);

// "=== SYSTEM INFORMATION ===" and its lines.
juce::String describeSystem();

// "=== MODULE IDENTITY ===" of the running executable; the GNU build id stands in for the PDB id.
juce::String describeModuleIdentity();

// Appends "=== CRASH-TIME NOTIFICATION ===" with the two flags when the log exists.
void appendNotificationRecord (const juce::File& logFile, bool sendOffered, bool reportSent);

// --- at the next start ---

enum class NotificationState
{
    NoRecord = 0,
    NotOffered = 1,
    OfferedNotSent = 2,
    Sent = 3
};

juce::File newestCrashLog (const juce::File& folder);
juce::String readFileHead (const juce::File& file, int byteCount);
juce::String readFileTail (const juce::File& file, int byteCount);
NotificationState notificationState (const juce::String& text);
bool shouldOfferCrashLog (const juce::File& log, const juce::String& lastOfferedName, juce::int64 nowMs,
                          int maxAgeDays, NotificationState state);
juce::String lastBreadcrumbOf (const juce::String& reportText);

// --- report parsing, shared by the upload and the next start ---

juce::String reportValueAfter (const juce::String& report, const juce::String& prefix);
juce::StringArray reportStackFrames (const juce::String& report, int limit);
juce::StringArray reportBreadcrumbs (const juce::String& report);
juce::String reportFaultingModuleName (const juce::String& report);

struct ParsedModuleIdentity
{
    juce::String module, base, imageSize, timeDateStamp, pdbGuid;
    int pdbAge = 0;
    bool found = false;
};
ParsedModuleIdentity reportModuleIdentity (const juce::String& report);

// Working set and peak, each "<n>MB" or "unknown".
std::pair<juce::String, juce::String> processMemoryUsage();
} // namespace CrashReporter
