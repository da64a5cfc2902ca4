#pragma once

// One run of the scanner: one plug-in file from its command line to its exit code.

#include <juce_core/juce_core.h>

namespace Zurozuvu
{
// Returns only when no plug-in path is given (1); every other exit ends the process.
int scannerMain (const juce::StringArray& arguments);
} // namespace Zurozuvu
