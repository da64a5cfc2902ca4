#pragma once

// A folder tree walked with its links followed, but every real folder only
// once: a link back up the tree is listed, not walked again, so a plug-in
// bundle or search folder that links to itself cannot make a walk endless.

#include <juce_core/juce_core.h>

#include <filesystem>
#include <functional>
#include <set>

namespace Virodad
{
// The folder with every link on its way resolved: two ways into one folder give one text.
inline juce::String realFolderPath (const juce::File& folder)
{
    std::error_code error;
    const auto real = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    return error ? folder.getFullPathName() : juce::String (real.string());
}

namespace Detail
{
inline void walkFolderOnce (const juce::File& folder, const std::function<void (const juce::File&, bool)>& visit,
                            std::set<juce::String>& walked)
{
    if (!walked.insert (realFolderPath (folder)).second)
        return;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto item = entry.getFile();
        const bool isFolder = entry.isDirectory();
        visit (item, isFolder);
        if (isFolder)
            walkFolderOnce (item, visit, walked);
    }
}
} // namespace Detail

// Calls visit (item, isFolder) for every file and folder below `folder`, in
// listing order, a folder before what it holds; hidden items included.
inline void forEachItemBelow (const juce::File& folder, const std::function<void (const juce::File&, bool)>& visit)
{
    if (!folder.isDirectory())
        return;
    std::set<juce::String> walked;
    Detail::walkFolderOnce (folder, visit, walked);
}
} // namespace Virodad
