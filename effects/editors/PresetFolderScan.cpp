/*
 * Collects preset files from one or more folders into a shared list, then sorts it.
 * scanPresetFolder may run repeatedly on the same PresetFileList, and the later folder wins. Its
 * index holds positions in entries, which sortPresetFiles does not update, so all scans must come
 * before the sort.
 */
#include "effects/editors/PresetFolderScan.h"

#include <algorithm>

void scanPresetFolder (const juce::File& folder, PresetFileList& list)
{
    if (folder == juce::File() || !folder.isDirectory())
        return;
    // Links are followed, but a link back into a folder already walked is
    // refused: a loop would otherwise keep the walk going for ever.
    // "*" and a test of the extension: wildcards match case-sensitively here, and Zap.JSON is a preset too.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::noCycles))
    {
        const auto file = entry.getFile();
        if (!file.getFileExtension().equalsIgnoreCase (".json"))
            continue;
        auto sub = file.getParentDirectory().getRelativePathFrom (folder).replaceCharacter ('\\', '/');
        // Files directly in the scanned folder get an empty sub-folder instead of ".".
        if (sub == "." || file.getParentDirectory() == folder)
            sub = {};
        const auto name = file.getFileNameWithoutExtension();
        // The line break keeps the two parts distinct: without it, "Bas" with "sLow" and "Bass"
        // with "Low" would share a key.
        const auto key = sub + "\n" + name;
        if (auto it = list.index.find (key); it != list.index.end())
            list.entries[it->second] = {name, sub, file};
        else
        {
            // The size is taken before the push, so it is the position the new entry is about to
            // get.
            list.index[key] = list.entries.size();
            list.entries.push_back ({name, sub, file});
        }
    }
}

void sortPresetFiles (std::vector<PresetFileEntry>& entries)
{
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const PresetFileEntry& a, const PresetFileEntry& b)
                      {
                          // An "Init" from any sub-folder goes ahead of all other presets; several
                          // of them are ordered by sub-folder.
                          const bool aInit = a.name == "Init", bInit = b.name == "Init";
                          if (aInit != bInit)
                              return aInit;
                          if (a.subFolder != b.subFolder)
                              return a.subFolder.compare (b.subFolder) < 0;
                          return a.name.compare (b.name) < 0;
                      });
}

std::vector<PresetFileEntry> listInternalEffectPresetFiles (const juce::String& typeId, const juce::File& factoryRoot,
                                                            const juce::File& userPresetsRoot)
{
    PresetFileList list;
    if (factoryRoot != juce::File())
        scanPresetFolder (factoryRoot.getChildFile ("internal-" + typeId), list);
    if (userPresetsRoot != juce::File())
        scanPresetFolder (userPresetsRoot.getChildFile ("internal-" + typeId), list);
    sortPresetFiles (list.entries);
    // A member of a local is not moved implicitly on return, so without std::move the vector would
    // be copied.
    return std::move (list.entries);
}
