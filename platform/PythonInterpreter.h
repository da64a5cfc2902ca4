#pragma once

#include <juce_core/juce_core.h>

// Stands in for the registry value "PythonPath" under
// HKEY_CURRENT_USER\Software\Virodad and the "Python" folders beside the
// program: the interpreter of the separation and transcription scripts.
// Candidates in order, each once: the setting, the environment variable
// VIRODAD_PYTHON_PATH, "Python/python3" in the program's folder and in its
// parent, "Resources/Python/bin/python3" there, then "python3" in the
// absolute folders of PATH. The working folder is never searched, nor a
// relative PATH entry: a program started from a folder someone else wrote
// must not run the interpreter planted there.
namespace Virodad::Platform
{
struct PythonSearch
{
    juce::String setting;                // the application's "PythonPath" setting
    juce::String environment;            // VIRODAD_PYTHON_PATH
    juce::File programFolder;            // the running executable's folder
    juce::String pathVariable;           // PATH
};

juce::Array<juce::File> pythonCandidates (const PythonSearch& search);
// The first candidate that is a file, else an empty file.
juce::File findPythonExecutable (const PythonSearch& search);
// The search as this process sees it.
PythonSearch currentPythonSearch (const juce::String& setting);
} // namespace Virodad::Platform
