#pragma once

#include <juce_core/juce_core.h>

// Stands in for the registry text value "PythonPath" under
// HKEY_CURRENT_USER\Software\Virodad, kept for this process; the search
// itself is PythonInterpreter's (never the working folder).
namespace Virodad::Platform
{
juce::String readPythonPathSetting();
// Kept for tests: the installer writes the value, the program only reads it.
void setPythonPathSetting (const juce::String& path); // empty clears it; any thread

// The interpreter to run, or none when nothing was found.
juce::File findPythonInterpreter();
} // namespace Virodad::Platform
