#pragma once

// The process-wide, read-only view of "plugins.json" that choosers and
// loaders query. Re-read when the file's modification time changes, after a
// write through writeDatabaseText and after invalidate. Every operation holds
// one mutex for its whole duration; results are copies.

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

namespace Virodad
{
struct ScannedPluginPreset
{
    int index = 0;
    juce::String name;
};

struct ScannedPlugin
{
    juce::String name, path, type; // type: the row's override when it has one
    juce::StringArray categories;
    std::vector<ScannedPluginPreset> presets;
    int uid = 0;
};

struct PluginMenuEntry
{
    juce::String name, path, type;
    juce::StringArray categories;
    int uid = 0;
};

struct PluginLoadEntry
{
    juce::String path, fileOrIdentifier, name, manufacturer, format;
    int uid = 0;

    bool isEmpty() const { return path.isEmpty() && fileOrIdentifier.isEmpty() && format.isEmpty(); }
};

// The catalogue's two lists, built from a database text; pure, for tests and fuzzing.
struct PluginCatalogContents
{
    std::vector<ScannedPlugin> entries; // sorted by name, ignoring case
    std::vector<PluginLoadEntry> loadEntries;
};
PluginCatalogContents buildPluginCatalog (const juce::var& database);

class PluginCatalog
{
public:
    static juce::File databaseFile();
    static juce::File scanIncompleteMarkerFile();

    // The folder that holds the two files; empty restores the default
    // ("Virodad" in the application-data folder). For tests and portable setups.
    static void setFolder (const juce::File& folder);

    static bool isScanIncomplete();
    static void setScanIncomplete (bool incomplete);

    static juce::String readDatabaseText();
    // Writes a temporary file beside the database and moves it into place,
    // so a failed or interrupted write never leaves half a database.
    static bool writeDatabaseText (const juce::String& text);
    // Renames a database that cannot be read to "plugins.damaged-<time>.json"
    // beside it and returns the new file (empty when nothing was moved).
    static juce::File setAsideDamagedDatabase();

    static void invalidate();
    static void clear();

    static std::vector<PluginMenuEntry> listEntries (const juce::String& typeFilter);
    static std::vector<ScannedPlugin> findEntries (const juce::String& typeFilter);
    static PluginLoadEntry findByIdentifier (const juce::String& pathOrIdentifier, int uid);

private:
    static void ensureLoaded(); // with the mutex held
};
} // namespace Virodad
