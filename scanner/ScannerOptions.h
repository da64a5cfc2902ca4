#pragma once

#include <juce_core/juce_core.h>

namespace Zurozuvu
{
struct ScannerOptions
{
    juce::String pluginPath; // the first argument, exactly as given
    juce::File logFile;      // empty: no scan log
    bool verbose = false;
    bool noPresets = false;
    bool screenshot = false;
    juce::File resultFile; // empty: standard output only, no status file
    int parentPid = 0;     // below 1: no parent watch
};

// Options from the second argument on, compared exactly; a value option as
// the last argument and unknown arguments are ignored; the last repetition wins.
ScannerOptions parseScannerOptions (const juce::StringArray& arguments);
} // namespace Zurozuvu
