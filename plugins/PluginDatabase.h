#pragma once

// "plugins.json": the database of scanned plug-ins. The text form is built
// and read by pure functions (easy to test and fuzz); the file itself is
// written only through PluginCatalog, which replaces it atomically.

#include "plugins/PluginInfo.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
using PluginRows = std::vector<PluginInfo>;

// The database-level state the manager keeps beside its rows.
struct PluginDatabaseState
{
    int dbVersion = 0;
    bool favouritesImportedToStars = false;
    juce::String storedScannerSignature;
    bool databaseStale = false;
};

static constexpr int currentPluginDatabaseVersion = 3;

// Local time in ISO 8601 with milliseconds and UTC offset.
juce::String pluginDateText (juce::Time time);

// Size in bytes, ":" and the modification date; empty for a path that is not an existing file.
juce::String fileSignatureOf (const juce::File& file);

juce::var pluginRowToVar (const PluginInfo& row);
PluginInfo pluginRowFromVar (const juce::var& entry);

// The whole database text: CR LF line ends, indented JSON.
juce::String pluginDatabaseToText (const PluginRows& rows, const PluginDatabaseState& state,
                                   const juce::String& scannerSignature, juce::Time now);

struct PluginDatabaseText
{
    enum class Status
    {
        empty,   // no text at all (no file)
        damaged, // text that is not a JSON object
        read
    };
    Status status = Status::empty;
    PluginRows rows;
    int dbVersion = 0;
    bool cacheStale = false;
    bool favouritesImportedToStars = false;
    juce::String scannerSignature;
};

PluginDatabaseText parsePluginDatabaseText (const juce::String& text);

// The manager's load: fills rows and state from the file. A file that cannot
// be read as a database is moved aside (its new name is returned in
// setAsideAs, and logged) so that the next save cannot overwrite it.
struct PluginDatabaseLoad
{
    bool loaded = false;
    juce::File setAsideAs;
};
PluginDatabaseLoad loadPluginDatabase (PluginRows& rows, PluginDatabaseState& state,
                                       const juce::String& currentScannerSignature);

// The manager's save: the rows with its state; true when the file was written.
bool savePluginDatabase (const PluginRows& rows, const PluginDatabaseState& state,
                         const juce::String& currentScannerSignature);
} // namespace Virodad
