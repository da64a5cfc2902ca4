/*
 * Names the singing runtime's folder and writes the two embedded Python scripts into it, stopping
 * at the first that fails.
 */
#include "ml/singer/SoulXRuntimeScripts.h"

#include "resources/BinaryData.h"

namespace Virodad
{
juce::File soulXRuntimeRoot()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("SoulXSinger");
}

bool writeSoulXRuntimeScripts (const juce::File& root)
{
    // This also succeeds for a folder that already exists, so a repeat call goes on to overwrite
    // the scripts.
    if (! root.createDirectory())
        return false;
    for (const auto& [resource, name] : {std::pair{"soulx_local_py", "soulx_local.py"}, std::pair{"server_py", "server.py"}})
    {
        int size = 0;
        const auto* data = BinaryData::getBinaryResource (resource, size);
        if (data == nullptr || size <= 0)
            return false;
        if (! root.getChildFile (name).replaceWithData (data, (size_t) size))
            return false;
    }
    return true;
}
} // namespace Virodad
