#include "theme/ResourcesFolder.h"

#include "platform/ResourceFolders.h"

namespace
{
bool holdsTheMarkers (const juce::File& folder)
{
    return folder.getChildFile ("youtube.png").existsAsFile() && folder.getChildFile ("soundcloud.png").existsAsFile();
}
} // namespace

namespace Virodad
{
juce::File findResourcesFolder()
{
    // The platform's candidate list: development tree, installation path,
    // working folder, then beside the program.
    return Platform::findResourcesFolder (holdsTheMarkers);
}
} // namespace Virodad
