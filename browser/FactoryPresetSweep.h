#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The one-time sweep of pre-2.0 factory presets, safe to call at every start.
struct FactoryPresetSweepResult
{
    bool ran = false;
    int hashMatched = 0, factoryScope = 0, zezarEzozoMerged = 0, favoritesRemapped = 0;
    juce::StringArray messages; // one line per moved or failed file
};

struct FactoryPresetSweepFolders
{
    juce::File userPresetsRoot;      // Documents/Virodad/Presets
    juce::File installedPresetsRoot; // the presets shipped with the program; none yet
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
// The start-up call. This build has no installed presets and no sweeper
// yet, so it never runs and leaves no marker: the real sweep still runs
// once when it arrives.
FactoryPresetSweepResult runFactoryPresetSweep();

// The "[MIGRATE] …" log line of a sweep that ran; empty otherwise.
juce::String factoryPresetSweepLogLine (const FactoryPresetSweepResult& result);
