#include "instrumentpanels/orchestra/OrchestraSfzLibrary.h"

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
    // JUCE follows links by default; a link back up the tree would make this
    // walk (on the message thread, at every chooser opening) never end.
    for (const auto& item : juce::RangedDirectoryIterator (folder, true, "*.sfz", juce::File::findFiles,
                                                           juce::File::FollowSymlinks::noCycles))
    {
        const auto relative = item.getFile().getRelativePathFrom (folder).replaceCharacter ('\\', '/');
        if (relative.isEmpty())
            continue;
        const int slash = relative.lastIndexOfChar ('/');
        list.push_back ({slash > 0 ? relative.substring (0, slash) : juce::String ("Other"), relative});
    }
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
