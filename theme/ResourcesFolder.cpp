#include "theme/ResourcesFolder.h"

namespace
{
bool holdsTheMarkers (const juce::File& folder)
{
    return folder.isDirectory() && folder.getChildFile ("youtube.png").existsAsFile()
           && folder.getChildFile ("soundcloud.png").existsAsFile();
}
} // namespace

namespace Virodad
{
juce::File findResourcesFolder()
{
    const auto exeFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    // No installation path is registered on this platform: that candidate is skipped.
    const juce::File candidates[] = {
        exeFolder.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory().getChildFile (
            "Resources"),
        juce::File::getCurrentWorkingDirectory().getChildFile ("Resources"),
        exeFolder.getChildFile ("resources"),
    };
    for (const auto& c : candidates)
        if (holdsTheMarkers (c))
            return c;
    return exeFolder.getChildFile ("Resources");
}
} // namespace Virodad
