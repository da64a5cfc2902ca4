#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The installation's resources folder, searched the same way wherever the
// program looks for loose content, so every reader finds the same folder.
namespace Virodad::Platform
{
// In order: "Resources" four folders above the program's folder (the build
// tree's layout), "Resources" in the install path (when set and absolute),
// "Resources" in the working folder, "resources" and then "Resources" beside
// the program.
juce::Array<juce::File> resourcesFolderCandidates (const juce::File& programFolder, const juce::File& workingFolder,
                                                   const juce::String& installPath);

// The first candidate that qualifies; else "Resources" beside the program,
// existing or not. Evaluated afresh each call.
juce::File findResourcesFolder (const std::function<bool (const juce::File&)>& qualifies);

// The first candidate with a sub-folder of that name (e.g. "custom_icons").
juce::File findResourcesFolderHolding (const juce::String& subFolder);

// The folder the program runs from; tests stand a folder of their own in.
juce::File programFolder();
void setProgramFolderForTesting (const juce::File& folder);
} // namespace Virodad::Platform
