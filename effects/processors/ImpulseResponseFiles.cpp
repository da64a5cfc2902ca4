#include "effects/processors/ImpulseResponseFiles.h"

#include "platform/InstallPath.h"

#include <set>

namespace
{
const char* const extensions[] = {".wav", ".flac", ".aiff", ".aif"};

juce::File named (const juce::File& folder, const juce::String& name)
{
    for (const auto* ext : extensions)
        if (auto f = folder.getChildFile (name + ext); f.existsAsFile())
            return f;
    return {};
}

// Depth first, sorted by name so the result does not depend on the file system's order.
juce::File searchSubfolders (const juce::File& folder, const juce::String& name, std::set<juce::String>& visited)
{
    auto children = folder.findChildFiles (juce::File::findDirectories, false);
    children.sort();
    for (const auto& child : children)
    {
        const auto real = child.getLinkedTarget().getFullPathName();
        if (!visited.insert (real).second)
            continue; // seen already: a link back up the tree
        if (auto f = named (child, name); f != juce::File())
            return f;
        if (auto f = searchSubfolders (child, name, visited); f != juce::File())
            return f;
    }
    return {};
}
} // namespace

juce::File findImpulseResponseIn (const juce::File& folder, const juce::String& presetName)
{
    if (presetName.isEmpty() || !folder.isDirectory())
        return {};
    const auto name = presetName.replaceCharacter ('\\', '/');
    if (auto f = named (folder, name); f != juce::File())
        return f;
    // A response that moved to another folder is still found by its own name.
    const auto base = name.fromLastOccurrenceOf ("/", false, false);
    if (base.isEmpty())
        return {};
    if (auto f = named (folder, base); f != juce::File())
        return f;
    std::set<juce::String> visited{folder.getLinkedTarget().getFullPathName()};
    return searchSubfolders (folder, base, visited);
}

juce::File chooseBuiltInIRFolder (const juce::String& installPath, const juce::File& executableFolder)
{
    // An install folder without responses must not hide the ones shipped beside the program.
    if (installPath.isNotEmpty() && juce::File::isAbsolutePath (installPath))
        if (const auto installed = juce::File (installPath).getChildFile ("Resources").getChildFile ("IRs");
            installed.isDirectory())
            return installed;
    return executableFolder.getChildFile ("Resources").getChildFile ("IRs");
}

juce::File findBuiltInIRFolder()
{
    static const juce::File folder = chooseBuiltInIRFolder (
        Virodad::Platform::readInstallPath(),
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
    return folder;
}

juce::File resolveIRSlotFile (const IRSlotState& slot)
{
    if (slot.irFilePath.isNotEmpty() && juce::File::isAbsolutePath (slot.irFilePath))
        if (juce::File f (slot.irFilePath); f.existsAsFile())
            return f;
    return findImpulseResponseIn (findBuiltInIRFolder(), slot.presetName);
}
