/*
 * Finds the folder of loose images by testing the platform's candidate folders in order and taking
 * the first that holds a PNG. The public search fills in the real program folder, working folder
 * and install path, while the second form takes them as arguments, so both share one rule.
 */
#include "shell/ResourcesDirectory.h"

#include "platform/InstallPath.h"
#include "platform/ResourceFolders.h"

namespace Virodad
{
namespace
{
// Looks at the folder's own files only, not its subfolders, and accepts the extension in either
// case. A missing folder answers false.
bool holdsPng (const juce::File& folder)
{
    if (!folder.isDirectory())
        return false;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getFile().getFileExtension().equalsIgnoreCase (".png"))
            return true;
    return false;
}

// The installation's candidate folders in their order; the last stands when none qualifies.
juce::File firstQualifying (const juce::File& exe, const juce::File& working, const juce::String& installPath,
                            bool (*qualifies) (const juce::File&))
{
    const auto candidates = Platform::resourcesFolderCandidates (exe, working, installPath);
    for (const auto& c : candidates)
        if (qualifies (c))
            return c;
    return candidates.getLast();
}

juce::File executableFolder()
{
    return Platform::programFolder();
}
} // namespace

juce::File findResourcesDirectoryFrom (const juce::File& exe, const juce::File& working,
                                       const juce::String& installPath)
{
    return firstQualifying (exe, working, installPath, holdsPng);
}

juce::File findResourcesDirectory()
{
    return findResourcesDirectoryFrom (executableFolder(), juce::File::getCurrentWorkingDirectory(),
                                       Platform::readInstallPath());
}
} // namespace Virodad
