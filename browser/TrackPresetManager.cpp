/*
 * Finds, reads, describes and writes track presets stored as JSON. Listing scans the factory
 * folder and then the user folder, and that order lets a user file take over a factory file's
 * slot. Each listed file goes through a cache keyed by path and checked by time and size; its lock
 * is held for the map lookups and stores, not while a file is read. Text from disk passes the
 * checks in readOutsideText, then the parser, then the format test, and a failure gives an empty
 * or default value instead of an error. Saving checks the names, builds the document and hands the
 * finished bytes to replaceFileDurably.
 */
#include "browser/TrackPresetManager.h"

#include "Common/FileNameChecks.h"
#include "Common/PluginDisplayName.h"
#include "Common/RegularFile.h"
#include "Common/SafeJson.h"
#include "Common/StrictUtf8.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/framework/PresetFolders.h"
#include "platform/DurableFileReplace.h"

#include <algorithm>
#include <map>

namespace Virodad
{
namespace
{
// Preset files are small; a bigger file is no preset and is not read whole.
constexpr juce::int64 maxPresetFileBytes = 16 * 1024 * 1024;

// The file's stamp as it was before reading, the clock time when the entry was stored (both times
// in milliseconds), and the entry as the text gave it, before scanFolder fills in category and
// isFactory.
struct CachedEntry
{
    juce::int64 modified = 0, size = 0, readAt = 0;
    TrackPresetManager::PresetEntry entry;
};

juce::CriticalSection& cacheLock()
{
    static juce::CriticalSection lock;
    return lock;
}

// Use the map only while holding cacheLock. Entries of deleted files stay in it until
// clearEntryCache.
std::map<juce::String, CachedEntry>& entryCache()
{
    static std::map<juce::String, CachedEntry> cache;
    return cache;
}

// Each refusal gives an empty string, so callers cannot tell an oversized file from an unreadable
// one.
juce::String readOutsideText (const juce::File& file)
{
    // The size is tested before loading, so a huge file is not pulled into memory. A file of
    // exactly 16 MiB is still read.
    if (!isRegularFile (file) || file.getSize() > maxPresetFileBytes)
        return {};
    juce::MemoryBlock bytes;
    // fromUTF8 expects well-formed input, so the bytes are checked before the conversion.
    if (!file.loadFileAsData (bytes) || !isStrictUtf8 (bytes.getData(), bytes.getSize()))
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

// Two format names are accepted on reading, while savePreset writes only the first. On a value
// that is not an object getProperty gives the default, so the lookup may come before the isObject
// test.
bool isTrackPresetFormat (const juce::var& json)
{
    const auto format = json.getProperty ("format", {}).toString();
    return json.isObject() && (format == "virodad-track-preset" || format == "harbinet-track-preset");
}

TrackPresetManager::PresetEntry readEntryCached (const juce::File& file)
{
    // The stamp is taken before the read: if the file changes in between, the stored stamp is
    // already out of date and the next lookup reads the file again.
    const auto modified = file.getLastModificationTime().toMilliseconds();
    const auto size = file.getSize();
    {
        const juce::ScopedLock sl (cacheLock());
        // With a change at 10000 ms, an entry stored at 11500 is not reused (1500 < 2000), but one
        // stored at 12500 is. A modification time in the future gives a negative difference, so
        // such a file is read again too.
        auto it = entryCache().find (file.getFullPathName());
        // A file read within 2 s of its change may have been half written.
        if (it != entryCache().end() && it->second.modified == modified && it->second.size == size
            && it->second.readAt - modified >= 2000)
            return it->second.entry;
    }
    // Read without the lock, so a slow disk does not hold up other threads. Two threads may read
    // the same file at once; the later store wins.
    auto entry = TrackPresetManager::readEntryFromText (file, readOutsideText (file));
    const juce::ScopedLock sl (cacheLock());
    entryCache()[file.getFullPathName()] = {modified, size, juce::Time::currentTimeMillis(), entry};
    return entry;
}

// The category is the folder path below the scanned folder. "a.json" and "Factory/a.json" give
// none, "Factory/Bass/a.json" gives "Bass", and "Synth/Pads/a.json" gives "Synth/Pads". Dropping
// "Factory" lets a factory preset and a user preset share a category, which the replacement in
// scanFolder depends on.
juce::String categoryFor (const juce::File& file, const juce::File& folder)
{
    const auto parent = file.getParentDirectory();
    if (parent == folder)
        return {};
    auto category = parent.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
    if (category == "." || category == "Factory")
        return {};
    if (category.startsWith ("Factory/"))
        return category.fromFirstOccurrenceOf ("/", false, false);
    return category;
}

// `positions` maps a preset's key to its index in `out` and is shared by both scans. Indices stay
// right when push_back moves the vector's storage; pointers would not.
void scanFolder (const juce::File& folder, bool factory, std::vector<TrackPresetManager::PresetEntry>& out,
                 std::map<juce::String, size_t>& positions)
{
    // A missing or empty folder simply adds nothing.
    if (folder.getFullPathName().isEmpty() || !folder.isDirectory())
        return;
    for (const auto& child : juce::RangedDirectoryIterator (folder, true, "*.json", juce::File::findFiles))
    {
        const auto file = child.getFile();
        auto entry = readEntryCached (file);
        // The name can be empty when the file's "meta" has an empty "name".
        if (entry.name.isEmpty())
            entry.name = file.getFileNameWithoutExtension();
        // Set after the cache lookup because these depend on the folder being scanned. The
        // category written in the file's "meta" is not used for listing.
        entry.category = categoryFor (file, folder);
        entry.file = file;
        entry.isFactory = factory;
        // The file name identifies a preset, not its displayed name. The newline keeps "a" + "bc"
        // apart from "ab" + "c".
        const auto key = entry.category + "\n" + file.getFileNameWithoutExtension();
        // A repeated key overwrites the slot: "Factory/Bass/Sub.json" followed by the user's
        // "Bass/Sub.json" leaves one entry, with isFactory false.
        if (auto it = positions.find (key); it != positions.end())
            out[it->second] = std::move (entry);
        else
        {
            positions[key] = out.size();
            out.push_back (std::move (entry));
        }
    }
}
} // namespace

std::vector<TrackPresetManager::PresetEntry> TrackPresetManager::listPresetsIn (const juce::File& factoryFolder,
                                                                             const juce::File& userFolder)
{
    std::vector<PresetEntry> list;
    std::map<juce::String, size_t> positions;
    scanFolder (factoryFolder, true, list, positions);
    scanFolder (userFolder, false, list, positions);
    // Categories are compared with case and names without, and presets with no category come
    // first. Being stable, the sort leaves equal names in scan order.
    std::stable_sort (list.begin(), list.end(),
                      [] (const PresetEntry& a, const PresetEntry& b)
                      {
                          if (a.category != b.category)
                              return a.category < b.category;
                          return a.name.compareIgnoreCase (b.name) < 0;
                      });
    return list;
}

std::vector<TrackPresetManager::PresetEntry> TrackPresetManager::listPresets()
{
    return listPresetsIn (getFactoryPresetsFolder(), getUserPresetsFolder());
}

// Without a root the result is an empty File, which scanFolder skips and savePreset reports as a
// failure.
juce::File TrackPresetManager::getUserPresetsFolder()
{
    const auto root = getUserPresetsRootFolder();
    return root.getFullPathName().isEmpty() ? juce::File() : root.getChildFile ("tracks");
}

juce::File TrackPresetManager::getFactoryPresetsFolder()
{
    // The "tracks" folder of the installed presets, found once for every kind of preset.
    const auto root = getPresetsRootFolder();
    return root == juce::File() ? juce::File() : root.getChildFile ("tracks");
}

juce::var TrackPresetManager::readTrackFromText (const juce::String& text)
{
    juce::var json;
    if (parseJsonSafely (text, json).failed() || !isTrackPresetFormat (json))
        return {};
    const auto track = json.getProperty ("track", {});
    return track.isObject() ? track : juce::var();
}

juce::var TrackPresetManager::readTrackFromFile (const juce::File& file)
{
    return readTrackFromText (readOutsideText (file));
}

TrackPresetManager::PresetEntry TrackPresetManager::readEntryFromText (const juce::File& file, const juce::String& text)
{
    PresetEntry entry;
    // Set before any parsing, so each early return below still gives an entry that can be shown.
    entry.name = file.getFileNameWithoutExtension();
    entry.file = file;
    juce::var json;
    if (parseJsonSafely (text, json).failed() || !isTrackPresetFormat (json))
        return entry;
    const auto meta = json.getProperty ("meta", {});
    if (!meta.isObject())
        return entry;
    if (meta.hasProperty ("name"))
        entry.name = meta.getProperty ("name", {}).toString();
    entry.description = meta.getProperty ("description", {}).toString();
    entry.trackType = meta.getProperty ("trackType", {}).toString();
    // Anything but an array gives a null pointer and so no tags. The var returned here is
    // temporary, but `meta` keeps the array alive during the loop.
    if (const auto* tags = meta.getProperty ("tags", {}).getArray())
        for (const auto& tag : *tags)
            entry.tags.add (tag.toString());
    return entry;
}

// Rows come in a fixed order: at most one instrument, then the MIDI effects, then the effects,
// each in file order.
std::vector<std::pair<juce::String, juce::String>> TrackPresetManager::describeDevices (const juce::var& track)
{
    std::vector<std::pair<juce::String, juce::String>> rows;
    if (!track.isObject())
        return rows;
    const auto text = [] (const juce::var& o, const char* key) { return o.getProperty (key, {}).toString(); };
    const auto instrumentName = text (track, "instrumentName");
    // An internal instrument wins over a plugin path when both are present. The stored name is
    // preferred as label, then the id or the name taken from the path.
    if (const auto id = text (track, "internalInstrumentId"); id.isNotEmpty())
        rows.push_back ({"inst", instrumentName.isNotEmpty() ? instrumentName : id});
    else if (const auto path = text (track, "instrumentPluginPath"); path.isNotEmpty())
        rows.push_back ({"inst", instrumentName.isNotEmpty() ? instrumentName : displayNameFromPluginPath (path)});
    if (const auto* midi = track.getProperty ("midiEffects", {}).getArray())
        for (const auto& fx : *midi)
        {
            const auto name = text (fx, "name");
            rows.push_back ({"midi-fx", name.isNotEmpty() ? name : text (fx, "internalPluginId")});
        }
    if (const auto* effects = track.getProperty ("effects", {}).getArray())
        for (const auto& fx : *effects)
        {
            const bool internal = (bool) fx.getProperty ("isInternal", false);
            const auto name = text (fx, "name");
            const auto id = text (fx, "internalPluginId");
            const auto path = text (fx, "pluginPath");
            juce::String label;
            // The name "Effect" counts as no name: an internal effect with that name and the id
            // "eq" is listed as "eq".
            if (name.isNotEmpty() && name != "Effect")
                label = name;
            else if (internal && id.isNotEmpty())
                label = id;
            else if (path.isNotEmpty())
                label = displayNameFromPluginPath (path);
            else
                label = juce::translate ("Effect");
            rows.push_back ({internal ? "int-fx" : "fx", label});
        }
    return rows;
}

// Only builds the path and creates nothing; savePreset checks the name and category before it
// calls this.
juce::File TrackPresetManager::userPresetFile (const juce::String& name, const juce::String& category,
                                               const juce::File& userFolder)
{
    auto folder = userFolder.getFullPathName().isNotEmpty() ? userFolder : getUserPresetsFolder();
    if (folder.getFullPathName().isEmpty())
        return {};
    if (category.isNotEmpty())
        folder = folder.getChildFile (category);
    return folder.getChildFile (name + ".json");
}

// Nothing here touches the entry cache; readEntryCached notices a rewritten file by its time and
// size.
juce::Result TrackPresetManager::savePreset (const juce::String& name, const juce::String& category,
                                             const juce::StringArray& tags, const juce::String& description,
                                             const juce::String& trackType, const juce::var& track,
                                             const juce::File& userFolder)
{
    // Name and category become parts of a path, so both are checked before the path is built. Code
    // 0 means no problem.
    if (const auto problem = validateFileNameComponent (name); problem.code != 0)
        return juce::Result::fail ("Invalid preset name: " + describeNameProblem (problem));
    if (category.isNotEmpty())
        if (const auto problem = validateCategoryPath (category); problem.code != 0)
            return juce::Result::fail ("Invalid preset category: " + describeNameProblem (problem));
    const auto target = userPresetFile (name, category, userFolder);
    if (target.getFullPathName().isEmpty())
        return juce::Result::fail ("Failed to write preset file");
    if (const auto folder = target.getParentDirectory(); !folder.isDirectory() && folder.createDirectory().failed())
        return juce::Result::fail ("Failed to write preset file");

    const auto now = juce::Time::getCurrentTime().toISO8601 (true);
    // No var owns this object until juce::var (meta) below, so a return added in between would
    // leak it.
    auto* meta = new juce::DynamicObject();
    meta->setProperty ("name", name);
    meta->setProperty ("category", category);
    juce::Array<juce::var> tagList;
    for (const auto& t : tags)
        tagList.add (t);
    meta->setProperty ("tags", tagList);
    meta->setProperty ("description", description);
    meta->setProperty ("trackType", trackType);
    meta->setProperty ("createdAt", now);
    meta->setProperty ("modifiedAt", now);

    // Overwriting a preset keeps its first "createdAt" and renews only "modifiedAt". If the old
    // file cannot be parsed or has no such text, the current time set above stays.
    if (target.existsAsFile())
    {
        juce::var old;
        if (parseJsonSafely (readOutsideText (target), old).wasOk())
            if (const auto created = old.getProperty ("meta", {}).getProperty ("createdAt", {});
                created.isString() && created.toString().isNotEmpty())
                meta->setProperty ("createdAt", created.toString());
    }

    juce::var trackValue = track;
    if (auto* obj = track.getDynamicObject())
    {
        // Works on a clone, so the caller's track keeps its properties. Only these top-level keys
        // are dropped: a new track property is saved with the preset unless it is added to this
        // list.
        auto copy = obj->clone();
        for (const char* key : {"contents", "contentIds", "automationLanes", "automationVisible",
                                "visibleAutomationParam", "trackId", "index", "trackUid", "mute", "solo", "armed",
                                "monitor", "colorIndex", "customColor"})
            copy->removeProperty (key);
        trackValue = juce::var (copy.get());
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("format", "virodad-track-preset");
    root->setProperty ("version", 1);
    root->setProperty ("meta", juce::var (meta));
    root->setProperty ("track", trackValue);
    // Line ends are first reduced to "\n" and then widened. Without the first step an existing
    // "\r\n" would become "\r\r\n".
    const auto text = juce::JSON::toString (juce::var (root), false, 15).replace ("\r\n", "\n").replace ("\n", "\r\n");
    // The pointer refers to memory inside `text`, which must therefore live until the write is
    // done.
    const auto utf8 = text.toRawUTF8();
    if (replaceFileDurably (target, utf8, std::strlen (utf8)).failed())
        return juce::Result::fail ("Failed to write preset file");
    return juce::Result::ok();
}

void TrackPresetManager::clearEntryCache()
{
    const juce::ScopedLock sl (cacheLock());
    entryCache().clear();
}
} // namespace Virodad
