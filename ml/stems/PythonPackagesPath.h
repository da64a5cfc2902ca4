#pragma once

// Stands in for the interpreter bundle's start-up hook, which puts the user
// packages folder on the module search path: Debian's python3 has no such
// hook, so every child of the stem separation gets the folder appended to
// its PYTHONPATH.

#include <juce_core/juce_core.h>

namespace Virodad
{
juce::StringPairArray pythonPathWithPackages (const juce::File& packagesFolder);
} // namespace Virodad
