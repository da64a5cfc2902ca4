#pragma once

#include "effects/framework/PresetFolders.h"

#include <juce_core/juce_core.h>

#include <vector>

// The presets of one built-in device: its type id and the folder, listing
// and favourites operations over the installed and the user folder. A value
// type; message thread (the installed root's one-time search is thread-safe).
struct InternalEffectPresetManager
{
    struct PresetEntry
    {
        juce::String name;     // file name without ".json"
        juce::String category; // folder below the device folder, "/" separated; "" at the top
        juce::String file;     // full path
    };

    juce::String typeId;
};

// The user device folder: Documents/Virodad/Presets/internal-<id> (not created).
juce::File getInternalEffectPresetFolder (const InternalEffectPresetManager& manager);
// The installed device folder first (when an installed root exists), then the
// user's; a user file replaces an installed one of the same category and
// name; "Init" first, then category and name by code point.
std::vector<InternalEffectPresetManager::PresetEntry>
listInternalEffectPresetFiles (const InternalEffectPresetManager& manager);

namespace Virodad
{
// Whether the device's presets (installed or the user's, any folder) hold
// one named "Init".
bool hasInitPreset (const InternalEffectPresetManager& manager);

// user device folder [/ category] / (name + ".json")
juce::File presetFileFor (const InternalEffectPresetManager& manager, const juce::String& name,
                          const juce::String& category);

// name + ".json" in folder [/ subFolder], when it exists as a file; none for an empty folder.
juce::File findJsonFileInFolder (const juce::File& folder, const juce::String& subFolder, const juce::String& name);
// The user's device folder first, then the installed one.
juce::File findInternalEffectPresetFile (const juce::String& typeId, const juce::String& subFolder,
                                         const juce::String& name);

// "favorites.txt" of the user device folder; empty when it is missing.
juce::StringArray readPresetFavourites (const InternalEffectPresetManager& manager);
// Creates the user device folder when needed (a star on a device with no
// saved presets is kept), then replaces the file in one step.
bool writePresetFavourites (const InternalEffectPresetManager& manager, const juce::StringArray& favourites);
} // namespace Virodad
