#pragma once

#include <juce_core/juce_core.h>

// Stands in for the registry text value "PythonPath" under
// HKEY_CURRENT_USER\Software\Virodad and the interpreter search behind it:
// the setting when the application has given one, else the environment
// variable VIRODAD_PYTHON_PATH, else the interpreter in "Resources" beside the
// program, else python3 on PATH. Never the working folder: relative PATH
// entries are skipped, so the folder the program starts in supplies no code.
namespace Virodad::Platform
{
juce::String readPythonPathSetting();
void setPythonPathSetting (const juce::String& path); // empty clears it; any thread

// The interpreter to run, or none when nothing was found.
juce::File findPythonInterpreter();
} // namespace Virodad::Platform
