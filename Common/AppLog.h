#pragma once

// The application's debug log: one line per entry, local date and time first,
// appended to the log file (opened and closed per entry, never cut short) and echoed.

#include <juce_core/juce_core.h>

namespace Virodad::AppLog
{
// Appends "<local date time>: <text>" with CR LF line ends; callable from any thread.
// A file that cannot be written loses the entry; the echo still happens.
void write (const juce::String& text);

// Writes "[VERBOSE] " + text only while verbose logging is on ("--verbose").
void verbose (const juce::String& text);
void setVerbose (bool on);
bool isVerbose();


// Routes JUCE's logger into this log.
class ForwardingLogger : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override;
};

// Makes a new forwarding logger JUCE's current one (any previous one is
// deleted); uninstall clears JUCE's logger first, then deletes it.
void install();
void uninstall();

// The file entries go to; by default "Virodad_Debug.log" in Documents/"Virodad".
// Kept for tests: they point the log at a temporary file.
void setLogFile (const juce::File& file);
juce::File getLogFile();

// Where entries are echoed besides the file: standard output by default;
// standard error or nowhere for headless commands, whose standard output is their report.
enum class Echo
{
    standardOutput,
    standardError,
    none
};
void setEcho (Echo target);
} // namespace Virodad::AppLog
