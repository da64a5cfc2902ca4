#pragma once

#include <juce_core/juce_core.h>

// One ".rpp" file into a new project folder: mapped, its audio copied in
// (found beside the project when it moved), the ".kelv" written. Runs on a
// background task thread; reads and writes files only.
namespace Virodad
{
struct ReaperImportResult
{
    bool ok = false;
    juce::File projectFile;
    juce::StringArray warnings;
    juce::String error;
};

// The media search below the project folder follows no links and gives up after this many entries.
constexpr int maxReaperMediaSearchEntries = 20000;

ReaperImportResult importReaperProject (const juce::File& rppFile, const juce::File& destinationFolder);
juce::File resolveReaperMedia (const juce::String& samplePath, const juce::File& rppFolder);
} // namespace Virodad
