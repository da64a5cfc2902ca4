/*
 * Keeps the plug-in database, plugins.json, and an in-memory catalogue built from it, in one state
 * shared by the whole process. Queries take the lock, let ensureLoaded compare the file's
 * modification time with the loaded one, and parse the file again only when it differs. Writing,
 * moving the folder or setting the file aside merely marks the catalogue as not loaded, so the
 * next query rebuilds it. A marker file beside the database records an unfinished scan.
 */
#include "plugins/PluginCatalog.h"

#include "Common/OutsideText.h"
#include "Common/JsonReaders.h"
#include "plugins/PluginJson.h"
#include "plugins/ScannerJson.h"

namespace Virodad
{
namespace
{
// The mutex guards everything but the folder and is not recursive. Where both locks are held,
// mutex is taken first and folderMutex second; the opposite order could deadlock.
struct CatalogState
{
    std::mutex mutex;
    // The folder has a lock of its own: the file names are asked for without
    // the catalogue's lock, also by code that already holds it.
    std::mutex folderMutex;
    juce::File folder;
    bool loaded = false;
    juce::int64 loadedModificationTime = 0;
    PluginCatalogContents contents;
    // Starts at -1, so even a damaged file whose time reads as 0 is reported once.
    juce::int64 reportedDamagedTime = -1;
};

CatalogState& catalog()
{
    static CatalogState state;
    return state;
}

// Returns a copy, so the lock is not held while the path is used. An unset folder means the
// default one in the user's application data.
juce::File folderOf (CatalogState& state)
{
    {
        const std::lock_guard<std::mutex> lock (state.folderMutex);
        if (state.folder != juce::File())
            return state.folder;
    }
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Virodad");
}

// Reduces to bare line feeds first; otherwise an existing CR LF would turn into CR CR LF.
juce::String withCrLf (const juce::String& text)
{
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

// Writes a hidden temporary file next to the target and then swaps it in, so a failed write leaves
// the old content in place.
bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    if (!target.getParentDirectory().createDirectory())
        return false;
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    if (!temporary.getFile().replaceWithText (text, false, false, nullptr))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

// Builds two lists from the same array: load entries in file order, for finding a plug-in to load,
// and entries sorted by name, for listing. Anything without a "plugins" array gives an empty
// catalogue.
PluginCatalogContents buildPluginCatalog (const juce::var& database)
{
    PluginCatalogContents contents;
    const auto* plugins = database.getProperty ("plugins", {}).getArray();
    if (plugins == nullptr)
        return contents;

    for (const auto& element : *plugins)
    {
        PluginLoadEntry load;
        load.path = readJsonString (element, "path", {});
        load.fileOrIdentifier = readJsonString (element, "fileOrIdentifier", load.path);
        load.name = readJsonString (element, "name", {});
        load.manufacturer = readJsonString (element, "manufacturer", {});
        load.format = readJsonString (element, "format", {});
        load.uid = readJsonInt (element, "uid", 0);
        const auto storedType = readJsonString (element, "type", {});
        // Goes by the stored type and ignores typeOverride. A plug-in overridden to "Invalid" thus
        // leaves the listing below but can still be found for loading.
        if (storedType != "Invalid" && load.path.isNotEmpty() && load.fileOrIdentifier.isNotEmpty()
            && load.format.isNotEmpty())
            contents.loadEntries.push_back (load);
    }

    for (const auto& element : *plugins)
    {
        ScannedPlugin entry;
        entry.path = readJsonString (element, "path", {});
        entry.name = readJsonString (element, "name", {});
        entry.type = readJsonString (element, "type", {});
        const auto typeOverride = readJsonString (element, "typeOverride", {});
        if (typeOverride.isNotEmpty())
            entry.type = typeOverride;
        if (entry.path.isEmpty() || entry.type == "Invalid")
            continue;
        entry.uid = readJsonInt (element, "uid", 0);

        const auto output = readJsonString (element, "scannerOutput", {});
        if (output.isNotEmpty())
        {
            // The scanner's output is stored as text inside the database, so it is parsed as a
            // document of its own.
            const auto document = extractScannerJson (output);
            if (const auto* described = document.getProperty ("plugins", {}).getArray())
                for (const auto& plugin : *described)
                {
                    if (!plugin.isObject())
                        continue;
                    // One file may describe several plug-ins. The first one that matches by name
                    // or by identifier supplies the details, and the break below ends the search.
                    if (readJsonString (plugin, "name", {}) != entry.name
                        && readJsonString (plugin, "fileOrIdentifier", {}) != entry.path)
                        continue;
                    const auto category = readJsonString (plugin, "category", {}).trim();
                    // "Fx|Reverb" becomes the two categories Fx and Reverb; the manufacturer is
                    // then added as one more.
                    if (category.isNotEmpty())
                        entry.categories.addTokens (category, "|", "");
                    const auto manufacturer = readJsonString (plugin, "manufacturerName", {}).trim();
                    if (manufacturer.isNotEmpty())
                        entry.categories.add (manufacturer);
                    if (const auto* presets = plugin.getProperty ("presets", {}).getArray())
                        for (const auto& preset : *presets)
                            entry.presets.push_back ({readJsonInt (preset, "index", 0), readJsonString (preset, "name", {})});
                    break;
                }
        }
        contents.entries.push_back (std::move (entry));
    }

    std::sort (contents.entries.begin(), contents.entries.end(),
               [] (const ScannedPlugin& a, const ScannedPlugin& b) { return a.name.compareIgnoreCase (b.name) < 0; });
    return contents;
}

juce::File PluginCatalog::databaseFile()
{
    return folderOf (catalog()).getChildFile ("plugins.json");
}

juce::File PluginCatalog::scanIncompleteMarkerFile()
{
    return databaseFile().getSiblingFile ("plugin_scan_incomplete");
}

// Both locks are held until the catalogue is marked stale, so no query can take contents of the
// old folder for those of the new one.
void PluginCatalog::setFolder (const juce::File& folder)
{
    auto& state = catalog();
    const std::lock_guard<std::mutex> lock (state.mutex);
    {
        const std::lock_guard<std::mutex> folderLock (state.folderMutex);
        state.folder = folder;
    }
    state.loaded = false;
}

bool PluginCatalog::isScanIncomplete()
{
    const auto marker = scanIncompleteMarkerFile();
    const std::lock_guard<std::mutex> lock (catalog().mutex);
    return marker.existsAsFile();
}

void PluginCatalog::setScanIncomplete (bool incomplete)
{
    const auto marker = scanIncompleteMarkerFile();
    const std::lock_guard<std::mutex> lock (catalog().mutex);
    if (!incomplete)
    {
        marker.deleteFile();
        return;
    }
    // An existing marker is left as it is, so setting it repeatedly writes the file only once.
    if (!marker.existsAsFile())
        replaceFileWithText (marker, "A plugin scan was interrupted. The next launch resumes it.\r\n");
}

juce::String PluginCatalog::readDatabaseText()
{
    const auto file = databaseFile();
    const std::lock_guard<std::mutex> lock (catalog().mutex);
    return file.existsAsFile() ? readTextFile (file) : juce::String();
}

bool PluginCatalog::writeDatabaseText (const juce::String& text)
{
    const auto file = databaseFile();
    auto& state = catalog();
    const std::lock_guard<std::mutex> lock (state.mutex);
    // Cleared whether or not the write succeeds. The modification time alone could miss a rewrite
    // that falls on the same timestamp.
    state.loaded = false;
    return replaceFileWithText (file, withCrLf (text));
}

juce::File PluginCatalog::setAsideDamagedDatabase()
{
    const auto file = databaseFile();
    const std::lock_guard<std::mutex> lock (catalog().mutex);
    if (!file.existsAsFile())
        return {};
    // Two damaged files within the same second would get the same name; getNonexistentSibling then
    // picks a free one.
    const auto aside = file.getSiblingFile ("plugins.damaged-"
                                            + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S") + ".json")
                           .getNonexistentSibling();
    if (!file.moveFileTo (aside))
    {
        juce::Logger::writeToLog ("[PluginDB] " + file.getFullPathName()
                                  + " cannot be read as a plug-in database and could not be set aside");
        return {};
    }
    juce::Logger::writeToLog ("[PluginDB] " + file.getFullPathName()
                              + " cannot be read as a plug-in database; kept as " + aside.getFullPathName());
    catalog().loaded = false;
    return aside;
}

void PluginCatalog::invalidate()
{
    const std::lock_guard<std::mutex> lock (catalog().mutex);
    catalog().loaded = false;
}

// Empties only the memory; the file stays, and the next query reads it again.
void PluginCatalog::clear()
{
    auto& state = catalog();
    const std::lock_guard<std::mutex> lock (state.mutex);
    state.contents = {};
    state.loaded = false;
}

// The caller must hold the catalogue's mutex, which this method does not take itself. A missing
// file counts as loaded and empty.
void PluginCatalog::ensureLoaded()
{
    auto& state = catalog();
    const auto file = folderOf (state).getChildFile ("plugins.json");
    if (!file.existsAsFile())
    {
        state.contents = {};
        state.loaded = true;
        state.loadedModificationTime = 0;
        return;
    }

    const auto time = file.getLastModificationTime().toMilliseconds();
    // Compares for equality rather than for newer, so an older file copied back is also read
    // again.
    if (state.loaded && time == state.loadedModificationTime)
        return;

    state.contents = {};
    const auto database = parsePluginJson (readTextFile (file));
    state.loaded = true;
    // Kept for a damaged file too, so it is not parsed again at each query until it changes.
    state.loadedModificationTime = time;
    if (!database.isObject())
    {
        // Reported once per version of the file; the manager sets it aside when it opens.
        if (state.reportedDamagedTime != time)
            juce::Logger::writeToLog ("[PluginDB] " + file.getFullPathName()
                                      + " cannot be read as a plug-in database; no plug-ins are listed");
        state.reportedDamagedTime = time;
        return;
    }
    state.contents = buildPluginCatalog (database);
}

// Returns copies, because the stored entries may be replaced as soon as the lock is released. An
// empty filter matches every type.
std::vector<ScannedPlugin> PluginCatalog::findEntries (const juce::String& typeFilter)
{
    const std::lock_guard<std::mutex> lock (catalog().mutex);
    ensureLoaded();
    std::vector<ScannedPlugin> result;
    for (const auto& entry : catalog().contents.entries)
        if (typeFilter.isEmpty() || entry.type == typeFilter)
            result.push_back (entry);
    return result;
}

// Takes no lock here, since findEntries does; holding the mutex around that call would deadlock.
std::vector<PluginMenuEntry> PluginCatalog::listEntries (const juce::String& typeFilter)
{
    std::vector<PluginMenuEntry> result;
    for (auto& entry : findEntries (typeFilter))
        result.push_back ({entry.name, entry.path, entry.type, entry.categories, entry.uid});
    return result;
}

// Collects the entries with this path, ignoring case, and lets the uid choose among them. With
// uids 7 and 9 under one path, asking for 9 gives the second, while 5 or 0 gives an empty entry. A
// path with a single entry returns it whatever the uid. The pointers refer to the shared contents
// and hold only under the lock.
PluginLoadEntry PluginCatalog::findByIdentifier (const juce::String& pathOrIdentifier, int uid)
{
    const std::lock_guard<std::mutex> lock (catalog().mutex);
    ensureLoaded();
    std::vector<const PluginLoadEntry*> candidates;
    for (const auto& entry : catalog().contents.loadEntries)
        if (entry.path.equalsIgnoreCase (pathOrIdentifier))
            candidates.push_back (&entry);

    if (uid != 0)
    {
        const PluginLoadEntry* match = nullptr;
        int matches = 0;
        for (const auto* c : candidates)
            if (c->uid == uid)
            {
                match = c;
                ++matches;
            }
        if (matches == 1)
            return *match;
    }
    if (candidates.size() == 1)
        return *candidates.front();
    return {};
}
} // namespace Virodad
