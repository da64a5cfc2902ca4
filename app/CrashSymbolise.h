#pragma once

// Names the frames of a crash report after the fact: the crash handler writes
// addresses and the list of mapped files only, since symbol look-ups are not
// safe in a fatal signal's handler. Each frame line
//     "i: module!0x<address> (module+0x<offset>)"
// becomes
//     "i: module!function + 0x<displacement> (module+0x<offset>) [file:line]"
// as far as the module's file (and its debug information) tells. Lines that
// are already named, or whose module is unknown, stay as they are.

#include <juce_core/juce_core.h>

namespace CrashReporter
{
juce::String symboliseReport (const juce::String& report);

// Reads the crash log, names its frames and replaces it whole (line feeds as
// CR LF, like the handler writes it). False when it could not be read or written.
bool symboliseCrashLog (const juce::File& log);
} // namespace CrashReporter
