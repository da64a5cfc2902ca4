#include "platform/PythonPath.h"

#include "platform/RegistryValue.h"

namespace Virodad::Platform
{
namespace
{
RegistryValue& pythonPath()
{
    static RegistryValue value ("VIRODAD_PYTHON_PATH");
    return value;
}

juce::File executableFile (const juce::String& path)
{
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return {};
    const juce::File f (path);
    return f.existsAsFile() && f.hasReadAccess() ? f : juce::File();
}
} // namespace

juce::String readPythonPathSetting() { return pythonPath().read(); }

void setPythonPathSetting (const juce::String& path) { pythonPath().set (path); }

juce::File findPythonInterpreter()
{
    if (auto f = executableFile (readPythonPathSetting()); f != juce::File())
        return f;
    const auto resources = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Resources");
    for (const auto* relative : {"python/bin/python3", "python3"})
        if (auto f = executableFile (resources.getChildFile (relative).getFullPathName()); f != juce::File())
            return f;
    juce::StringArray path;
    path.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});
    for (const auto& folder : path)
        if (auto f = executableFile (folder.isEmpty() ? juce::String() : folder + "/python3"); f != juce::File())
            return f;
    return {};
}
} // namespace Virodad::Platform
