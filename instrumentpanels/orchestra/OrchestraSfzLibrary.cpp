/*
 * Turns the SFZ folder on disk into the rows the chooser shows, in two separate steps. The scan
 * walks the folder and yields a sorted list of categories and relative paths; the entry builder
 * takes such a list plus the starred keys and touches no disk. Stars are matched by a key made
 * from the relative path, so moving a file changes its key.
 */
#include "instrumentpanels/orchestra/OrchestraSfzLibrary.h"

#include "Common/FolderWalk.h"
#include "instruments/SfzInstrumentConfig.h"

#include <algorithm>

namespace Virodad
{
std::vector<SfzLibraryEntry> scanSfzLibrary (const juce::File& folder)
{
    std::vector<SfzLibraryEntry> list;
    if (!folder.isDirectory())
    {
        juce::Logger::writeToLog ("[OrchestraPanel] SFZ base directory not found: " + folder.getFullPathName());
        return list;
    }
    // Links are followed, each real folder walked once: a link back up the
    // tree, or a linked folder elsewhere that links to itself, would otherwise
    // list its instruments again at every level.
    Virodad::forEachItemBelow (folder, [&list, &folder] (const juce::File& item, bool isFolder) {
        if (isFolder || !item.getFileName().matchesWildcard ("*.sfz", false))
            return;
        const auto relative = item.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
        if (relative.isEmpty())
            return;
        // The category is the whole folder part: "Strings/Solo/Violin.sfz" goes under
        // "Strings/Solo", while a file directly in the folder has no slash and goes under "Other".
        const int slash = relative.lastIndexOfChar ('/');
        list.push_back ({slash > 0 ? relative.substring (0, slash) : juce::String ("Other"), relative});
    });
    // The walk's order does not matter after this; equal categories end up next to each other.
    std::sort (list.begin(), list.end(), [] (const SfzLibraryEntry& a, const SfzLibraryEntry& b) {
        if (a.category != b.category)
            return a.category < b.category;
        return a.relativePath < b.relativePath;
    });
    return list;
}

std::vector<SfzLibraryEntry> scanSfzLibrary()
{
    return scanSfzLibrary (locateOrchestraSfzFolder());
}

std::vector<SfzSelectorComponent::Entry> buildSfzPopupEntries (const std::vector<SfzLibraryEntry>& list,
                                                               const std::set<juce::String>& starred)
{
    std::vector<SfzSelectorComponent::Entry> entries;
    SfzSelectorComponent::Entry none;
    none.displayName = "(None)";
    none.noneEntry = true;
    entries.push_back (none);
    for (const auto& item : list)
    {
        SfzSelectorComponent::Entry e;
        e.category = item.category;
        // The leading slash makes the relative path look absolute to juce::File, which is used
        // here just to cut out the name: "Strings/Solo-Violin.sfz" reads "Solo Violin".
        e.displayName = juce::File::createFileWithoutCheckingPath ("/" + item.relativePath)
                            .getFileNameWithoutExtension()
                            .replace ("-", " ");
        e.path = item.relativePath;
        e.starKey = "star:sfz:" + item.relativePath.replaceCharacter ('\\', '/');
        e.starred = starred.count (e.starKey) > 0;
        entries.push_back (e);
    }
    return entries;
}
} // namespace Virodad
