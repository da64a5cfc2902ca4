/*
 * Turns a plain struct of search inputs into an ordered list of absolute paths and picks the first
 * that exists as a file. Reading the real environment is a separate step, so the ordering can be
 * exercised with made-up inputs.
 */
#include "platform/PythonInterpreter.h"

namespace Virodad::Platform
{
juce::Array<juce::File> pythonCandidates (const PythonSearch& s)
{
    juce::Array<juce::File> out;
    auto add = [&out] (const juce::String& path)
    {
        // A repeated path keeps its earliest place, so a PATH folder that matches the setting does
        // not lower the setting's rank.
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            out.addIfNotAlreadyThere (juce::File (path));
    };
    add (s.setting.trim());
    add (s.environment.trim());
    if (s.programFolder != juce::File())
        for (const auto& folder : {s.programFolder, s.programFolder.getParentDirectory()})
        {
            add (folder.getChildFile ("Python").getChildFile ("python3").getFullPathName());
            add (folder.getChildFile ("Resources").getChildFile ("Python").getChildFile ("bin").getChildFile ("python3").getFullPathName());
        }
    // Empty and relative entries become an empty string, which add drops: "/usr/bin::tools" yields
    // only /usr/bin/python3.
    for (const auto& entry : juce::StringArray::fromTokens (s.pathVariable, ":", ""))
        add (entry.isNotEmpty() && juce::File::isAbsolutePath (entry) ? juce::File (entry).getChildFile ("python3").getFullPathName()
                                                                       : juce::String());
    return out;
}

juce::File findPythonExecutable (const PythonSearch& search)
{
    for (const auto& candidate : pythonCandidates (search))
        if (candidate.existsAsFile())
            return candidate;
    return {};
}

PythonSearch currentPythonSearch (const juce::String& setting)
{
    PythonSearch s;
    s.setting = setting;
    s.environment = juce::SystemStats::getEnvironmentVariable ("VIRODAD_PYTHON_PATH", {});
    s.programFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    s.pathVariable = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    return s;
}
} // namespace Virodad::Platform
