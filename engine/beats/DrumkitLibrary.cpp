/*
 * Builds the list of drum kits by reading kit folders and archives from disk on each call.
 * listKits picks the folders and scanKitFolder walks one of them, subfolders first and then
 * archives, which are unpacked into the cache; both ways end in loadKitFolder, which parses the
 * kit file, lays the pattern files over one another and merges the entry by name. Order decides
 * the outcome, because a later kit takes the place of an earlier one with the same name. The path
 * helpers turn kit names and sample texts into files and return an empty juce::File when there is
 * nothing to point at. The only state kept between calls is the program folder override, guarded
 * by a mutex.
 */
#include "engine/beats/DrumkitLibrary.h"

#include "Common/OutsideText.h"
#include "engine/beats/DrumPatterns.h"
#include "engine/beats/DrumkitArchive.h"

#include "Common/JsonReaders.h"
#include "Common/SafeJson.h"

#include <algorithm>
#include <mutex>

bool sameDrumLayers (const std::vector<DrumLayerSpec>& a, const std::vector<DrumLayerSpec>& b)
{
    return a == b;
}

namespace DrumkitLibrary
{
void loadPatternFile (const juce::File& file, std::vector<DrumPattern>& patterns, bool replace,
                      const juce::String& missingName)
{
    // Pattern files are small; anything larger is not one.
    constexpr juce::int64 maxBytes = 8 << 20;
    // The size is checked before the read, so an oversized file is not loaded into memory. A file
    // of exactly 8388608 bytes is still read.
    if (file.existsAsFile() && file.getSize() <= maxBytes)
        DrumPatterns::readPatternText (Virodad::readTextFile (file), patterns, replace, missingName);
}

namespace
{
std::mutex programFolderLock;
juce::File programFolderOverride;

juce::File programFolder()
{
    const std::scoped_lock lock (programFolderLock);
    if (programFolderOverride != juce::File())
        return programFolderOverride;
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}
} // namespace

void setProgramFolderForTesting (const juce::File& folder)
{
    const std::scoped_lock lock (programFolderLock);
    programFolderOverride = folder;
}

juce::File installedKitsFolder()
{
    auto folder = programFolder();
    // Step 0 looks in the starting folder itself, so eight steps cover that folder and seven
    // parents.
    for (int step = 0; step < 8; ++step)
    {
        const auto kits = folder.getChildFile ("Resources").getChildFile ("BeatsDrumkits");
        if (kits.isDirectory())
            return kits;
        const auto parent = folder.getParentDirectory();
        // The parent of a root folder is the root itself in JUCE, so an unchanged path means there
        // is nothing further up to search.
        if (parent == folder)
            break;
        folder = parent;
    }
    return {};
}

juce::File userKitsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("Drumkits");
}

std::vector<DrumKitEntry> listKits()
{
    juce::Array<juce::File> folders;
    // The installed folder goes in first, so a user's kit of the same name replaces the installed
    // one.
    if (const auto installed = installedKitsFolder(); installed != juce::File())
        folders.add (installed);
    folders.add (userKitsFolder());
    return listKits (folders);
}

std::vector<DrumKitEntry> listKits (const juce::Array<juce::File>& folders)
{
    std::vector<DrumKitEntry> kits;
    for (const auto& folder : folders)
        scanKitFolder (folder, kits);
    // Callers can rely on at least one entry, so index 0 exists even on a machine without kits.
    if (kits.empty())
        kits.push_back (emptyKit());
    return kits;
}

void scanKitFolder (const juce::File& folder, std::vector<DrumKitEntry>& kits)
{
    if (!folder.isDirectory())
        return;
    // In name order, as the Windows file system lists them, so the list
    // (and the first kit) is the same on every machine.
    auto children = folder.findChildFiles (juce::File::findDirectories, false);
    std::sort (children.begin(), children.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
    for (const auto& child : children)
        loadKitFolder (child, kits);
    // Archives are read after the subfolders, so an archive's kit wins over a same-named kit from
    // a plain folder beside it.
    scanKitArchives (folder, DrumkitLibrary::kitCacheFolder(), kits);
}

void scanKitArchives (const juce::File& folder, const juce::File& cacheRoot, std::vector<DrumKitEntry>& kits)
{
    auto archives = folder.findChildFiles (juce::File::findFiles, false, "*.drumkit");
    std::sort (archives.begin(), archives.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
    for (const auto& archive : archives)
        if (const auto unpacked = DrumkitLibrary::extractKitArchive (archive, cacheRoot); unpacked.isDirectory())
            loadKitFolder (unpacked, kits);
}

void loadKitFolder (const juce::File& folder, std::vector<DrumKitEntry>& kits)
{
    const auto file = folder.getChildFile ("drumkit.json");
    if (!file.existsAsFile())
        return;

    DrumKitEntry entry;
    // A kit file that can't be read drops just this folder; the kits gathered so far stay as they
    // are.
    if (!readKitDocument (Virodad::readTextFile (file), folder.getFileName(), entry))
        return;
    entry.folder = folder.getFullPathName();

    // Patterns a user saved for this kit live under its name in the user kits
    // folder; for a user kit that is the folder's own "patterns_user.json".
    const auto kitUserPatterns = folder.getChildFile ("patterns_user.json");
    loadPatternFile (folder.getChildFile ("patterns.json"), entry.patterns, false);
    loadPatternFile (kitUserPatterns, entry.patterns, true);
    // The kit's name may differ from its folder's name, so the user file is looked up by name. The
    // comparison keeps one file from being read twice when both paths lead to it.
    if (const auto user = userPatternsFile (entry.name); user != juce::File() && user != kitUserPatterns)
        loadPatternFile (user, entry.patterns, true);

    const auto same =
        std::find_if (kits.begin(), kits.end(), [&] (const DrumKitEntry& k) { return k.name == entry.name; });
    // Replacing in place keeps the earlier kit's position in the list, so the order does not shift
    // when a user kit overrides an installed one.
    if (same != kits.end())
        *same = std::move (entry);
    else
        kits.push_back (std::move (entry));
}

namespace
{
std::vector<DrumLayerSpec> readDrumLayers (const juce::var& drum)
{
    std::vector<DrumLayerSpec> layers;
    if (const auto* list = drum.getProperty ("layers", {}).getArray())
        for (const auto& element : *list)
        {
            DrumLayerSpec layer;
            layer.minVelocity = Virodad::readJsonFloat (element, "minVelocity", 0.0f);
            // A "files" array takes precedence over "file", even when it is empty. A layer left
            // without a file is dropped below.
            if (const auto* files = element.getProperty ("files", {}).getArray())
            {
                for (const auto& f : *files)
                    if (f.isString() && f.toString().isNotEmpty())
                        layer.files.push_back (f.toString());
            }
            else if (const auto file = Virodad::readJsonString (element, "file", {}); file.isNotEmpty())
                layer.files.push_back (file);
            if (!layer.files.empty())
                layers.push_back (std::move (layer));
        }
    // With no usable layer in the list, the drum's own "file" becomes one layer from velocity 0.
    // That layer is added even without a file, so the result has at least one element and readDrum
    // can call front() on it.
    if (layers.empty())
    {
        DrumLayerSpec single;
        if (const auto file = Virodad::readJsonString (drum, "file", {}); file.isNotEmpty())
            single.files.push_back (file);
        layers.push_back (std::move (single));
    }
    // The stable sort keeps layers of equal minimum velocity in the order the kit file lists them.
    std::stable_sort (layers.begin(), layers.end(),
                      [] (const DrumLayerSpec& a, const DrumLayerSpec& b) { return a.minVelocity < b.minVelocity; });
    return layers;
}

// Appends one value to each per-drum list, with a default for a missing property, so index i means
// the same drum in all of them. Skipping a list here would shift the later drums.
void readDrum (const juce::var& drum, DrumKitEntry& kit)
{
    kit.drumNames.add (Virodad::readJsonString (drum, "name", "Track"));
    kit.categories.add (Virodad::readJsonString (drum, "category", "percussion"));
    // -1 stands for no note. Out-of-range notes are clamped: 200 becomes 127 and -7 becomes -1.
    kit.midiNotes.push_back (juce::jlimit (-1, 127, Virodad::readJsonInt (drum, "note", -1)));
    kit.volumes.push_back (Virodad::readJsonFloat (drum, "volume", 0.8f));
    kit.pans.push_back (Virodad::readJsonFloat (drum, "pan", 0.0f));
    kit.pitches.push_back (Virodad::readJsonFloat (drum, "pitch", 0.0f));
    kit.ambienceSends.push_back (Virodad::readJsonFloat (drum, "ambience", 0.0f));
    kit.delaySends.push_back (Virodad::readJsonFloat (drum, "delay", 0.0f));
    auto layers = readDrumLayers (drum);
    kit.drumFiles.add (layers.front().files.empty() ? juce::String() : layers.front().files.front());
    kit.layers.push_back (std::move (layers));
}
} // namespace

juce::File userKitFolder (const juce::String& kitName)
{
    const auto name = juce::File::createLegalFileName (kitName.trim());
    // A kit name comes from a kit file or the user: "." or ".." would leave the user kits folder.
    if (name.isEmpty() || name.containsOnly ("."))
        return {};
    return userKitsFolder().getChildFile (name);
}

juce::File userPatternsFile (const juce::String& kitName)
{
    // The empty result must be passed on as it is, because getChildFile on an empty folder would
    // not give an empty file.
    const auto folder = userKitFolder (kitName);
    return folder == juce::File() ? juce::File() : folder.getChildFile ("patterns_user.json");
}

bool userDrumkitExists (const juce::String& kitName)
{
    const auto folder = userKitFolder (kitName);
    return folder != juce::File() && folder.getChildFile ("drumkit.json").existsAsFile();
}

juce::File resolveSamplePath (const juce::String& kitFolder, const juce::String& file)
{
    if (file.isEmpty())
        return {};
    // Absolute paths are settled before the folder is looked at, so they also work for a kit that
    // has no folder.
    if (juce::File::isAbsolutePath (file))
        return juce::File (file);
    // juce::File expects an absolute path, so an empty or relative kit folder ends here.
    if (!juce::File::isAbsolutePath (kitFolder))
        return {};
    return juce::File (kitFolder).getChildFile (file);
}

bool readKitDocument (const juce::String& text, const juce::String& folderName, DrumKitEntry& entry)
{
    juce::var document;
    // An array counts as an object to juce::var, so the object itself is asked for.
    auto* object = Virodad::parseJsonSafely (text, document).wasOk() ? document.getDynamicObject() : nullptr;
    if (object == nullptr)
        return false;

    // The kit is built in a local and moved out at the end, so an early return leaves the caller's
    // entry untouched.
    DrumKitEntry read;
    const auto* kitName = object->getProperties().getVarPointer ("kitName");
    // The folder name is used only when "kitName" is absent; a "kitName" that is present but empty
    // stays empty.
    read.name = kitName != nullptr ? kitName->toString() : folderName;

    if (const auto* drums = document.getProperty ("instruments", {}).getArray())
    {
        // 24 drums are accepted and 25 refuse the whole document, rather than cutting the list
        // short.
        if (drums->size() > maxKitDrums)
            return false;
        for (const auto& drum : *drums)
            readDrum (drum, read);
    }
    entry = std::move (read);
    return true;
}

// Leaves the folder, layers and sample files empty, so rowLayers gives no layers for its single
// row.
DrumKitEntry emptyKit()
{
    DrumKitEntry kit;
    kit.name = "Empty Kit";
    kit.drumNames.add ("Track 1");
    kit.categories.add ("percussion");
    kit.volumes.push_back (0.8f);
    kit.pans.push_back (0.0f);
    kit.pitches.push_back (0.0f);
    kit.midiNotes.push_back (-1);
    return kit;
}
} // namespace DrumkitLibrary
