#pragma once

// The application's debug log: one line per entry, local date and time first,
// appended to the log file and echoed to standard output.

#include <juce_core/juce_core.h>

namespace Virodad::AppLog
{
// Appends "<local date time>: <text>" with CR LF line ends; callable from any thread.
// A file that cannot be written loses the entry; the echo still happens.
void write (const juce::String& text);

// The file entries go to; by default "Virodad_Debug.log" in Documents/"Virodad".
void setLogFile (const juce::File& file);
juce::File getLogFile();
} // namespace Virodad::AppLog
