#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The folder of loose images: the first of the development tree's
// "Resources" four levels above the program, the installation folder's,
// the working folder's, and "resources" beside the program that holds a PNG
// file; else "Resources" beside the program, existing or not. Evaluated
// afresh each call.
juce::File findResourcesDirectory();

// The same search from given places (the program's folder, the working folder).
juce::File findResourcesDirectoryFrom (const juce::File& executableFolder, const juce::File& workingFolder,
                                       const juce::String& installPath);
} // namespace Virodad
