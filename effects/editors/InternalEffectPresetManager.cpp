#include "effects/editors/InternalEffectPresetManager.h"

#include "Common/OutsideText.h"
#include "effects/editors/PresetFileReading.h"
#include "effects/editors/PresetFolderScan.h"
#include "effects/editors/PresetFolders.h"
#include "platform/DurableFileReplace.h"

#include <atomic>

namespace
{
std::atomic<bool> rootOverridden{false};
juce::File& overrideRoot()
{
    static juce::File root;
    return root;
}
} // namespace

juce::File getInternalEffectPresetFolder (const InternalEffectPresetManager& manager)
{
    return getInternalEffectPresetFolder (manager.typeId);
}

std::vector<InternalEffectPresetManager::PresetEntry>
listInternalEffectPresetFiles (const InternalEffectPresetManager& manager)
{
    // The installed presets first; the user's of the same name and folder win.
    const auto found = listInternalEffectPresetFiles (manager.typeId, Virodad::getInstalledPresetsRootFolder(),
                                                      getInternalEffectPresetFolder (manager).getParentDirectory());
    std::vector<InternalEffectPresetManager::PresetEntry> entries;
    entries.reserve (found.size());
    for (const auto& e : found)
        entries.push_back ({e.name, e.subFolder, e.file.getFullPathName()});
    return entries;
}

namespace Virodad
{
juce::File findInstalledPresetsRoot (const juce::File& executableFolder)
{
    auto folder = executableFolder;
    for (int i = 0; i < 9 && folder != juce::File(); ++i)
    {
        const auto candidate = folder.getChildFile ("presets");
        if (candidate.isDirectory())
        {
            if (candidate.getChildFile ("tracks").isDirectory())
                return candidate;
            for (const auto& sub : juce::RangedDirectoryIterator (candidate, false, "*", juce::File::findDirectories))
                if (sub.getFile().getFileName().startsWith ("internal-"))
                    return candidate;
        }
        const auto parent = folder.getParentDirectory();
        if (parent == folder)
            break;
        folder = parent;
    }
    return {};
}

juce::File getInstalledPresetsRootFolder()
{
    if (rootOverridden.load())
        return overrideRoot();
    static const juce::File root = findInstalledPresetsRoot (
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
    return root;
}

ScopedInstalledPresetsRoot::ScopedInstalledPresetsRoot (const juce::File& root)
{
    overrideRoot() = root;
    rootOverridden = true;
}

ScopedInstalledPresetsRoot::~ScopedInstalledPresetsRoot()
{
    rootOverridden = false;
    overrideRoot() = juce::File();
}

juce::File presetFileFor (const InternalEffectPresetManager& manager, const juce::String& name,
                          const juce::String& category)
{
    auto folder = getInternalEffectPresetFolder (manager);
    if (category.isNotEmpty())
        folder = folder.getChildFile (category);
    return folder.getChildFile (name + ".json");
}

juce::File findJsonFileInFolder (const juce::File& folder, const juce::String& subFolder, const juce::String& name)
{
    if (folder == juce::File())
        return {};
    const auto file = (subFolder.isEmpty() ? folder : folder.getChildFile (subFolder)).getChildFile (name + ".json");
    return file.existsAsFile() ? file : juce::File();
}

juce::File findInternalEffectPresetFile (const juce::String& typeId, const juce::String& subFolder,
                                         const juce::String& name)
{
    if (auto f = findJsonFileInFolder (getInternalEffectPresetFolder (typeId), subFolder, name); f != juce::File())
        return f;
    const auto installed = getInstalledPresetsRootFolder();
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
    const auto text = presetFavouritesText (favourites).toStdString();
    return replaceFileDurably (folder.getChildFile ("favorites.txt"), text.data(), text.size()).wasOk();
}
} // namespace Virodad
