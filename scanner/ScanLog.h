#pragma once

#include <juce_core/juce_core.h>

namespace Zurozuvu
{
// Appends line + CR LF, no time stamp; the folder is made before the first write.
// Nothing when no log file is given.
void appendScanLog (const juce::File& logFile, const juce::String& line);
} // namespace Zurozuvu
