/*
 * Turns CLAP files on disk into JUCE plug-in descriptions, and such a description back into a
 * running instance. A scan goes from folders to CLAP paths, from a path to an opened EntryLibrary,
 * and from its descriptors to PluginDescriptions. Creation reopens the file and looks for the
 * descriptor whose id gives the number stored in the description, so both directions must compute
 * that number with clapPluginUid. The LV2 and Audio Unit functions at the end search nothing; the
 * LV2 ones only keep a path list for the whole process.
 */
#include "plugins/clap/ClapPluginFormat.h"

#include "plugins/clap/ClapEntryLibrary.h"
#include "plugins/clap/ClapPluginInstance.h"

#include <cstring>

namespace Virodad::Clap
{
namespace
{
juce::String textOf (const char* text)
{
    return text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
}

// A directory counts as well as a plain file, so a plug-in packaged as a directory is found too.
bool existsAsItem (const juce::File& file)
{
    return file.existsAsFile() || file.isDirectory();
}
} // namespace

// Copies the descriptor's text, so the result stays valid after the library is closed. An empty
// name falls back to the id, and an empty description to that name.
juce::PluginDescription describeClapPlugin (const juce::File& path, const clap_plugin_descriptor_t& descriptor)
{
    juce::PluginDescription d;
    const auto id = textOf (descriptor.id);
    d.name = textOf (descriptor.name);
    if (d.name.isEmpty())
        d.name = id;
    d.descriptiveName = textOf (descriptor.description);
    if (d.descriptiveName.isEmpty())
        d.descriptiveName = d.name;
    d.pluginFormatName = "CLAP";

    juce::StringArray features;
    d.isInstrument = false;
    // The feature list ends with a null pointer. For example "instrument", "stereo", null gives
    // the category "instrument|stereo" and sets isInstrument.
    if (descriptor.features != nullptr)
        for (auto* const* f = descriptor.features; *f != nullptr; ++f)
        {
            features.add (juce::String::fromUTF8 (*f));
            d.isInstrument = d.isInstrument || std::strcmp (*f, "instrument") == 0;
        }
    d.category = features.joinIntoString ("|");
    d.manufacturerName = textOf (descriptor.vendor);
    d.version = textOf (descriptor.version);
    d.fileOrIdentifier = path.getFullPathName();
    d.lastFileModTime = path.getLastModificationTime();
    d.lastInfoUpdateTime = juce::Time::getCurrentTime();
    // Both id fields get the same value, since createPluginInstance reads deprecatedUid when
    // uniqueId is 0.
    d.uniqueId = d.deprecatedUid = clapPluginUid (id);
    // The descriptor holds no port information. Real channel counts come from
    // ClapPluginInstance::fillInPluginDescription once the plug-in has been created.
    d.numInputChannels = 0;
    d.numOutputChannels = 0;
    d.hasSharedContainer = false;
    d.hasARAExtension = false;
    return d;
}

void ClapPluginFormat::findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results,
                                            const juce::String& fileOrIdentifier)
{
    const juce::File path (fileOrIdentifier);
    // Checked before EntryLibrary::open, so that other files in a scan are never opened as
    // libraries.
    if (!isClapFile (path) || !existsAsItem (path))
        return;

    juce::String error;
    auto module = EntryLibrary::open (path, error);
    if (module == nullptr)
    {
        juce::Logger::writeToLog ("[CLAP] " + error);
        return;
    }
    const auto count = module->getPluginCount();
    // A descriptor without an id is left out, because creation could not find it again.
    for (uint32_t i = 0; i < count; ++i)
        if (const auto* descriptor = module->getDescriptor (i); descriptor != nullptr && descriptor->id != nullptr)
            results.add (new juce::PluginDescription (describeClapPlugin (path, *descriptor)));
}

bool ClapPluginFormat::fileMightContainThisPluginType (const juce::String& fileOrIdentifier)
{
    const juce::File path (fileOrIdentifier);
    return isClapFile (path) && existsAsItem (path);
}

juce::String ClapPluginFormat::getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier)
{
    return juce::File (fileOrIdentifier).getFileNameWithoutExtension();
}

bool ClapPluginFormat::pluginNeedsRescanning (const juce::PluginDescription& description)
{
    // Tests for a different time, not a newer one, so putting an older file in place also causes a
    // rescan.
    return juce::File (description.fileOrIdentifier).getLastModificationTime() != description.lastFileModTime;
}

bool ClapPluginFormat::doesPluginStillExist (const juce::PluginDescription& description)
{
    return existsAsItem (juce::File (description.fileOrIdentifier));
}

juce::StringArray ClapPluginFormat::searchPathsForPlugins (const juce::FileSearchPath& folders, bool recursive, bool)
{
    juce::StringArray found;
    for (int i = 0; i < folders.getNumPaths(); ++i)
    {
        const auto folder = folders[i];
        if (!folder.isDirectory())
            continue;
        if (recursive)
        {
            collectClapFiles (folder, found);
            continue;
        }
        // Directories are listed along with files, since either may be a CLAP item.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            if (isClapFile (entry.getFile()))
                found.add (entry.getFile().getFullPathName());
    }
    // Overlapping search folders can give the same path twice. The comparison minds case here,
    // while the sort ignores it.
    found.removeDuplicates (false);
    found.sort (true);
    return found;
}

juce::FileSearchPath ClapPluginFormat::getDefaultLocationsToSearch()
{
    return clapSearchPath();
}

void ClapPluginFormat::createPluginInstance (const juce::PluginDescription& description, double sampleRate,
                                             int blockSize, PluginCreationCallback callback)
{
    // Without a callback there is nobody to take the instance. Otherwise each path below calls it
    // exactly once, before this method returns.
    if (!callback)
        return;
    if (description.pluginFormatName.isNotEmpty() && description.pluginFormatName != "CLAP")
    {
        callback (nullptr, "Not a CLAP plugin description");
        return;
    }

    juce::String error;
    auto module = EntryLibrary::open (juce::File (description.fileOrIdentifier), error);
    if (module == nullptr)
    {
        callback (nullptr, error);
        return;
    }

    // When both ids are 0, pluginId stays empty and createClapInstance takes the first descriptor
    // in the file.
    const int uid = description.uniqueId != 0 ? description.uniqueId : description.deprecatedUid;
    juce::String pluginId;
    if (uid != 0)
    {
        const auto count = module->getPluginCount();
        for (uint32_t i = 0; i < count && pluginId.isEmpty(); ++i)
            if (const auto* d = module->getDescriptor (i); d != nullptr && d->id != nullptr)
                if (clapPluginUid (juce::String::fromUTF8 (d->id)) == uid)
                    pluginId = juce::String::fromUTF8 (d->id);
    }

    auto instance = createClapInstance (std::move (module), pluginId, sampleRate, blockSize, error);
    if (instance == nullptr)
        callback (nullptr, error);
    else
        callback (std::move (instance), {});
}

void registerFormat (juce::AudioPluginFormatManager& manager)
{
    for (int i = 0; i < manager.getNumFormats(); ++i)
        if (manager.getFormat (i)->getName() == "CLAP")
            return;
    // The manager takes ownership of the new format.
    manager.addFormat (new ClapPluginFormat());
}

bool isLv2PluginPath (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (".lv2");
}

juce::StringArray defaultLv2SearchPaths()
{
    return {};
}

namespace
{
// Built on first use and returned by reference, so the setter and the getter below work on the
// same list.
juce::StringArray& lv2SearchPaths()
{
    static juce::StringArray paths;
    return paths;
}
} // namespace

void setLv2SearchPaths (const juce::StringArray& paths)
{
    lv2SearchPaths() = paths;
}

juce::StringArray getLv2SearchPaths()
{
    return lv2SearchPaths();
}

AudioUnitScanResult findAudioUnits()
{
    return {};
}
} // namespace Virodad::Clap
