#include "shell/ResourcesDirectory.h"

#include "platform/InstallPath.h"

namespace Virodad
{
namespace
{
bool holdsPng (const juce::File& folder)
{
    if (!folder.isDirectory())
        return false;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getFile().getFileExtension().equalsIgnoreCase (".png"))
            return true;
    return false;
}
} // namespace

juce::File findResourcesDirectoryFrom (const juce::File& exe, const juce::File& working, const juce::String& installPath)
{
    juce::Array<juce::File> candidates;
    candidates.add (exe.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory().getChildFile ("Resources"));
    if (installPath.isNotEmpty() && juce::File::isAbsolutePath (installPath))
        candidates.add (juce::File (installPath).getChildFile ("Resources"));
    candidates.add (working.getChildFile ("Resources"));
    candidates.add (exe.getChildFile ("resources"));
    for (const auto& c : candidates)
        if (holdsPng (c))
            return c;
    return exe.getChildFile ("Resources");
}

juce::File findResourcesDirectory()
{
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    return findResourcesDirectoryFrom (exe, juce::File::getCurrentWorkingDirectory(), Platform::readInstallPath());
}
} // namespace Virodad
