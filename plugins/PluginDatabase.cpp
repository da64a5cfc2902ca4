/*
 * Turns the manager's plug-in rows and database-level state into JSON text and back, and decides
 * on load whether the stored scan is stale. Saving goes from row to JSON object to full text,
 * which PluginCatalog writes; loading takes the catalogue's text the opposite way and touches the
 * manager's state only once the text has parsed as an object. The row writer and the row reader
 * must agree on keys and defaults, because values left out on writing come back as the reader's
 * defaults.
 */
#include "plugins/PluginDatabase.h"

#include "Common/JsonReaders.h"
#include "plugins/PluginCatalog.h"
#include "plugins/PluginJson.h"

#include <juce_events/juce_events.h>

namespace Virodad
{
juce::String pluginDateText (juce::Time time)
{
    return time.toISO8601 (true);
}

// The content is not read, so a file replaced by one of equal size and modification time keeps its
// signature. The date part is local time, so the text also depends on the machine's time zone.
juce::String fileSignatureOf (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};
    return juce::String (file.getSize()) + ":" + pluginDateText (file.getLastModificationTime());
}

juce::var pluginRowToVar (const PluginInfo& row)
{
    auto* o = new juce::DynamicObject();
    // Empty strings are left out; pluginRowFromVar reads a missing key as empty, so the row
    // survives the round trip.
    auto optional = [o] (const char* key, const juce::String& value) {
        if (value.isNotEmpty())
            o->setProperty (key, value);
    };
    o->setProperty ("path", row.path);
    o->setProperty ("name", row.name);
    o->setProperty ("type", row.type);
    optional ("format", row.format);
    optional ("fileOrIdentifier", row.fileOrIdentifier);
    optional ("error", row.error);
    optional ("manufacturer", row.manufacturer);
    optional ("version", row.version);
    optional ("category", row.category);
    if (row.uid != 0)
        o->setProperty ("uid", row.uid);
    o->setProperty ("numInputs", row.numInputs);
    o->setProperty ("numOutputs", row.numOutputs);
    optional ("scannerOutput", row.scannerOutput);
    o->setProperty ("fileSize", row.fileSize);
    o->setProperty ("fileDate", row.fileDate);
    optional ("fileSignature", row.fileSignature);
    optional ("lastScanDate", row.lastScanDate);
    optional ("screenshotPath", row.screenshotPath);
    o->setProperty ("isFavourite", row.isFavourite);
    o->setProperty ("isBlacklisted", row.isBlacklisted);
    optional ("typeOverride", row.typeOverride);
    return juce::var (o);
}

PluginInfo pluginRowFromVar (const juce::var& e)
{
    PluginInfo row;
    row.path = readJsonString (e, "path", {});
    row.name = readJsonString (e, "name", {});
    // Unlike the other strings, a missing type does not read as empty.
    row.type = readJsonString (e, "type", "Unknown");
    row.format = readJsonString (e, "format", {});
    row.fileOrIdentifier = readJsonString (e, "fileOrIdentifier", {});
    row.error = readJsonString (e, "error", {});
    row.manufacturer = readJsonString (e, "manufacturer", {});
    row.version = readJsonString (e, "version", {});
    row.category = readJsonString (e, "category", {});
    row.uid = readJsonInt (e, "uid", 0);
    row.numInputs = readJsonInt (e, "numInputs", 0);
    row.numOutputs = readJsonInt (e, "numOutputs", 0);
    row.scannerOutput = readJsonString (e, "scannerOutput", {});
    row.fileSize = readJsonInt64 (e, "fileSize", 0);
    row.fileDate = readJsonString (e, "fileDate", {});
    row.fileSignature = readJsonString (e, "fileSignature", {});
    row.lastScanDate = readJsonString (e, "lastScanDate", {});
    row.screenshotPath = readJsonString (e, "screenshotPath", {});
    row.isFavourite = readJsonBool (e, "isFavourite", false);
    row.isBlacklisted = readJsonBool (e, "isBlacklisted", false);
    row.typeOverride = readJsonString (e, "typeOverride", {});
    // Not stored: a row that comes from the database is by definition already known.
    row.isNew = false;
    return row;
}

juce::String pluginDatabaseToText (const PluginRows& rows, const PluginDatabaseState& state,
                                   const juce::String& scannerSignature, juce::Time now)
{
    juce::Array<juce::var> entries;
    for (const auto& row : rows)
        entries.add (pluginRowToVar (row));

    auto* root = new juce::DynamicObject();
    // Always the current version, even for rows loaded from an older file. Staleness therefore has
    // to travel in cacheStale: a version 2 file loads as stale, is saved as version 3 with
    // cacheStale set, and still loads as stale.
    root->setProperty ("dbVersion", currentPluginDatabaseVersion);
    // There is no application object when this runs outside a JUCE application; the key is then
    // left out.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        root->setProperty ("appVersion", app->getApplicationVersion());
    root->setProperty ("scannerSignature", scannerSignature);
    root->setProperty ("scanDate", pluginDateText (now));
    if (state.databaseStale)
        root->setProperty ("cacheStale", true);
    if (state.favouritesImportedToStars)
        root->setProperty ("favouritesImportedToStars", true);
    root->setProperty ("plugins", entries);

    const auto text = juce::JSON::toString (juce::var (root), false, 15);
    // Reduces every line end to LF first, so that a CR LF already present does not become CR CR
    // LF.
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

PluginDatabaseText parsePluginDatabaseText (const juce::String& text)
{
    PluginDatabaseText result;
    // Keeps the default status, empty, so that a missing file is not treated as damaged and moved
    // aside.
    if (text.isEmpty())
        return result;

    const auto root = parsePluginJson (text);
    // Valid JSON with another root, such as an array, counts as damaged too.
    if (!root.isObject())
    {
        result.status = PluginDatabaseText::Status::damaged;
        return result;
    }

    result.status = PluginDatabaseText::Status::read;
    result.dbVersion = readJsonInt (root, "dbVersion", 0);
    result.cacheStale = readJsonBool (root, "cacheStale", false);
    result.favouritesImportedToStars = readJsonBool (root, "favouritesImportedToStars", false);
    result.scannerSignature = readJsonString (root, "scannerSignature", {});
    // A missing "plugins" key, or one that is not an array, gives a database with no rows, not a
    // damaged one. The pointer stays valid through the loop because root shares the array.
    if (const auto* entries = root.getProperty ("plugins", {}).getArray())
        for (const auto& entry : *entries)
            result.rows.push_back (pluginRowFromVar (entry));
    return result;
}

PluginDatabaseLoad loadPluginDatabase (PluginRows& rows, PluginDatabaseState& state,
                                       const juce::String& currentScannerSignature)
{
    PluginDatabaseLoad load;
    // Cleared before reading, so an absent or damaged file leaves no old rows behind; state keeps
    // its previous values in both cases.
    rows.clear();
    const auto text = PluginCatalog::readDatabaseText();
    auto parsed = parsePluginDatabaseText (text);
    if (parsed.status == PluginDatabaseText::Status::empty)
        return load;

    if (parsed.status == PluginDatabaseText::Status::damaged)
    {
        // Starting with an empty list is fine, but the next save would then
        // replace the user's only copy: keep the damaged file beside it.
        load.setAsideAs = PluginCatalog::setAsideDamagedDatabase();
        return load;
    }

    state.dbVersion = parsed.dbVersion;
    state.favouritesImportedToStars = parsed.favouritesImportedToStars;
    state.storedScannerSignature = parsed.scannerSignature;
    // Any one reason is enough: the flag saved earlier, an older version (2 < 3), or a different
    // scanner. An empty signature on either side means unknown and does not count as different.
    state.databaseStale = parsed.cacheStale || parsed.dbVersion < currentPluginDatabaseVersion
                       || (parsed.scannerSignature.isNotEmpty() && currentScannerSignature.isNotEmpty()
                           && parsed.scannerSignature != currentScannerSignature);
    rows = std::move (parsed.rows);
    load.loaded = true;
    return load;
}

bool savePluginDatabase (const PluginRows& rows, const PluginDatabaseState& state,
                         const juce::String& currentScannerSignature)
{
    // Stores the signature passed in, not state.storedScannerSignature, which this call leaves as
    // it was.
    return PluginCatalog::writeDatabaseText (
        pluginDatabaseToText (rows, state, currentScannerSignature, juce::Time::getCurrentTime()));
}
} // namespace Virodad
