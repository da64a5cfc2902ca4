#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <set>

// The one-time sweep of pre-2.0 factory presets, safe to call at every start.
namespace Virodad
{
struct FactoryPresetSweepResult
{
    bool ran = false;
    int hashMatched = 0, factoryScope = 0, zezarEzozoMerged = 0, favoritesRemapped = 0;
    juce::StringArray log; // one line per moved or failed file, in order
};

struct FactoryPresetSweepFolders
{
    juce::File userPresetsRoot;      // Documents/Virodad/Presets
    juce::File installedPresetsRoot; // the presets shipped with the program; empty when none were found
    juce::File backupRoot;           // Documents/Virodad/Backup/pre-2.0-migration
};

// Moves old factory copies out of the user's folder; says whether it ran.
using FactoryPresetSweeper = std::function<FactoryPresetSweepResult (const FactoryPresetSweepFolders&)>;

FactoryPresetSweepFolders defaultFactoryPresetSweepFolders();
// Only its existence counts: deleting it lets the sweep run again.
juce::File factoryPresetSweepMarker (const juce::File& userPresetsRoot);

// Runs the sweeper once: not without a user presets folder, not after a
// marker was left, not without the installed digest list. A sweep that ran
// appends its lines to the migration log and leaves the marker.
FactoryPresetSweepResult runFactoryPresetSweep (const FactoryPresetSweepFolders& folders,
                                                const FactoryPresetSweeper& sweeper);
// The start-up call: the default folders, the installed presets root and the sweep below.
FactoryPresetSweepResult runPre20FactoryPresetSweep();

// The sweep itself: old factory files (listed digest, a device's "Factory"
// folder, ".presets_installed") go to the backup, "internal-zezar-ezozo" is
// merged into "internal-verezureviv", favourites of old Factory copies point
// to the installed files, and every empty folder below the root goes (the
// root itself stays).
// Links are not followed: nothing outside the user presets root moves.
FactoryPresetSweepResult sweepFactoryPresets (const FactoryPresetSweepFolders& folders);
// The digest list; empty when the file is missing.
std::set<juce::String> readFactoryPresetHashes (const juce::File& file);
// backup root/"Presets"/relative path, its folder created; "Lead (2).json",
// "Lead (3).json" ... when taken.
juce::File backupPathFor (const juce::File& backupRoot, const juce::String& relativePath);
// SHA-256 of the bytes without carriage returns, lower-case hex; empty for
// an unreadable file or one over 8 MiB.
juce::String factoryPresetDigest (const juce::File& file);

// The "[MIGRATE] …" log line of a sweep that ran; empty otherwise.
juce::String factoryPresetSweepLogLine (const FactoryPresetSweepResult& result);
} // namespace Virodad
