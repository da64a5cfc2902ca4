#pragma once

// Track preset files: one track's set-up as JSON ("format"
// "virodad-track-preset") in the installed factory folder and the user's
// folder. Listing reads each file once while it is unchanged (a process-wide
// entry cache under one lock); any thread.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace Virodad
{
class TrackPresetManager
{
public:
    struct PresetEntry
    {
        juce::String name, category;
        juce::StringArray tags;
        juce::String description, trackType;
        juce::File file;
        bool isFactory = false;
    };

    // Factory then user presets (a user preset with the same category and
    // file name replaces the factory one), sorted by category, then name.
    static std::vector<PresetEntry> listPresets();
    // The same over given folders (either may be empty), for tests and benches.
    static std::vector<PresetEntry> listPresetsIn (const juce::File& factoryFolder, const juce::File& userFolder);

    // Documents/"Virodad"/"Presets"/"tracks" (not created).
    static juce::File getUserPresetsFolder();
    // "presets"/"tracks" found from the program's folder upwards; empty when none.
    static juce::File getFactoryPresetsFolder();

    // The file's "track" object; void when missing, not a track preset or without a track.
    static juce::var readTrackFromFile (const juce::File& file);
    // The same for text already read (the fuzz target's door).
    static juce::var readTrackFromText (const juce::String& text);
    // The entry a file's text gives (defaults when it is no track preset).
    static PresetEntry readEntryFromText (const juce::File& file, const juce::String& text);

    // (kind, label) rows: "inst", "midi-fx", "int-fx", "fx".
    static std::vector<std::pair<juce::String, juce::String>> describeDevices (const juce::var& track);

    // Where savePreset writes a user preset: `userFolder` (the user folder when
    // empty), the category's folder, then name + ".json"; empty when there is no user folder.
    static juce::File userPresetFile (const juce::String& name, const juce::String& category,
                                      const juce::File& userFolder = {});

    // Writes a user preset below `userFolder` (the user folder when empty),
    // through a temporary sibling moved into place.
    static juce::Result savePreset (const juce::String& name, const juce::String& category,
                                    const juce::StringArray& tags, const juce::String& description,
                                    const juce::String& trackType, const juce::var& track,
                                    const juce::File& userFolder = {});

    // Kept for tests: each starts from an empty preset cache.
    static void clearEntryCache();
};
} // namespace Virodad
