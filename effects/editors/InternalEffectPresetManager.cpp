/*
 * Finds and lists the preset files of a built-in device in two places, the installed folder and
 * the user's folder, and keeps the favourites in the user's. The functions that take a manager use
 * its type id to reach the folders, and a lookup by name goes through one helper that tests for
 * the file. No listing is kept between calls, so presets are searched for again each time.
 */
#include "effects/editors/InternalEffectPresetManager.h"

#include "Common/OutsideText.h"
#include "effects/editors/PresetFileReading.h"
#include "effects/editors/PresetFolderScan.h"
#include "platform/DurableFileReplace.h"

juce::File getInternalEffectPresetFolder (const InternalEffectPresetManager& manager)
{
    return Virodad::getInternalEffectPresetFolder (manager.typeId);
}

// The scan is given the folders above the device folders, hence the parent of the user's one.
std::vector<InternalEffectPresetManager::PresetEntry>
listInternalEffectPresetFiles (const InternalEffectPresetManager& manager)
{
    // The installed presets first; the user's of the same name and folder win.
    const auto found = listInternalEffectPresetFiles (manager.typeId, Virodad::getPresetsRootFolder(),
                                                      getInternalEffectPresetFolder (manager).getParentDirectory());
    std::vector<InternalEffectPresetManager::PresetEntry> entries;
    entries.reserve (found.size());
    for (const auto& e : found)
        entries.push_back ({e.name, e.subFolder, e.file.getFullPathName()});
    return entries;
}

namespace Virodad
{
bool hasInitPreset (const InternalEffectPresetManager& manager)
{
    for (const auto& e : listInternalEffectPresetFiles (manager))
        if (e.name == "Init")
            return true;
    return false;
}

juce::File presetFileFor (const InternalEffectPresetManager& manager, const juce::String& name,
                          const juce::String& category)
{
    // Builds a path without asking whether the file exists; an empty category means the device
    // folder itself.
    auto folder = getInternalEffectPresetFolder (manager);
    if (category.isNotEmpty())
        folder = folder.getChildFile (category);
    return folder.getChildFile (name + ".json");
}

juce::File findJsonFileInFolder (const juce::File& folder, const juce::String& subFolder, const juce::String& name)
{
    if (folder == juce::File())
        return {};
    // A directory that happens to be called name.json does not count as a hit.
    const auto file = (subFolder.isEmpty() ? folder : folder.getChildFile (subFolder)).getChildFile (name + ".json");
    return file.existsAsFile() ? file : juce::File();
}

juce::File findInternalEffectPresetFile (const juce::String& typeId, const juce::String& subFolder,
                                         const juce::String& name)
{
    if (auto f = findJsonFileInFolder (getInternalEffectPresetFolder (typeId), subFolder, name); f != juce::File())
        return f;
    // Reached when the user has no such file; without an installed root there is nowhere left to
    // look.
    const auto installed = getPresetsRootFolder();
    if (installed == juce::File())
        return {};
    return findJsonFileInFolder (installed.getChildFile ("internal-" + typeId), subFolder, name);
}

juce::StringArray readPresetFavourites (const InternalEffectPresetManager& manager)
{
    const auto file = getInternalEffectPresetFolder (manager).getChildFile ("favorites.txt");
    return file.existsAsFile() ? parsePresetFavourites (readTextFile (file)) : juce::StringArray();
}

bool writePresetFavourites (const InternalEffectPresetManager& manager, const juce::StringArray& favourites)
{
    const auto folder = getInternalEffectPresetFolder (manager);
    if (!folder.isDirectory() && !folder.createDirectory())
        return false;
    // Held in a local so that the bytes stay alive while the file is replaced; size() counts UTF-8
    // bytes, not characters.
    const auto text = presetFavouritesText (favourites).toStdString();
    return replaceFileDurably (folder.getChildFile ("favorites.txt"), text.data(), text.size()).wasOk();
}
} // namespace Virodad
