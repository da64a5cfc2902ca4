/*
 * Finds the resources folder by building a fixed candidate list from the program, install and
 * working folders and returning the first directory that the caller's predicate accepts. The
 * program folder can be overridden process-wide under a lock, which shifts the candidates derived
 * from it.
 */
#include "platform/ResourceFolders.h"

#include "platform/InstallPath.h"

#include <mutex>

namespace Virodad::Platform
{
namespace
{
std::mutex overrideLock;
// An empty file means no override, so setting an empty folder restores the executable's own.
juce::File programFolderOverride;
} // namespace

juce::File programFolder()
{
    const std::scoped_lock lock (overrideLock);
    if (programFolderOverride != juce::File())
        return programFolderOverride;
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

void setProgramFolderForTesting (const juce::File& folder)
{
    const std::scoped_lock lock (overrideLock);
    programFolderOverride = folder;
}

juce::Array<juce::File> resourcesFolderCandidates (const juce::File& program, const juce::File& working,
                                                   const juce::String& installPath)
{
    juce::Array<juce::File> candidates;
    // Four parents up: a program in /w/build/a/b/bin gives /w/Resources.
    candidates.add (program.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory().getChildFile (
        "Resources"));
    if (installPath.isNotEmpty() && juce::File::isAbsolutePath (installPath))
        candidates.add (juce::File (installPath).getChildFile ("Resources"));
    candidates.add (working.getChildFile ("Resources"));
    candidates.add (program.getChildFile ("resources"));
    // This has to stay the last entry, because findResourcesFolder falls back on getLast() when
    // nothing qualifies.
    candidates.add (program.getChildFile ("Resources"));
    return candidates;
}

juce::File findResourcesFolder (const std::function<bool (const juce::File&)>& qualifies)
{
    const auto candidates = resourcesFolderCandidates (programFolder(), juce::File::getCurrentWorkingDirectory(), readInstallPath());
    for (const auto& folder : candidates)
        if (folder.isDirectory() && qualifies (folder))
            return folder;
    return candidates.getLast();
}

juce::File findResourcesFolderHolding (const juce::String& subFolder)
{
    return findResourcesFolder ([&subFolder] (const juce::File& folder) { return folder.getChildFile (subFolder).isDirectory(); });
}
} // namespace Virodad::Platform
