#pragma once

#include "engine/beats/DrumPatterns.h"

#include <juce_core/juce_core.h>

#include <vector>

// One velocity layer of a drum: the step velocity (0..1) from which it plays
// and its sample files, taken in turn. A file is relative to the kit folder
// or an absolute path.
struct DrumLayerSpec
{
    float minVelocity = 0.0f;
    std::vector<juce::String> files;

    bool operator== (const DrumLayerSpec&) const = default;
};

// Two drums play the same layers: as many layers, equal minimum velocities,
// the same file texts in the same order.
bool sameDrumLayers (const std::vector<DrumLayerSpec>& a, const std::vector<DrumLayerSpec>& b);

// One drum kit a beats track can load. A kit without a folder is the
// fallback "Empty Kit".
struct DrumKitEntry
{
    juce::String name;
    juce::String folder;         // full path of the kit folder, empty when it has none
    juce::StringArray drumNames; // one per row, at most maxKitDrums
    // The lists below run parallel to drumNames when read from a kit file; a
    // shorter list gives the reader's defaults for the rows it lacks.
    juce::StringArray drumFiles; // the first file of each drum's first layer, or ""
    juce::StringArray categories;
    std::vector<float> volumes, pans, pitches, ambienceSends, delaySends;
    std::vector<int> midiNotes;
    // "patterns.json", then "patterns_user.json" and the kit's user pattern
    // file, each replacing patterns of the same name (ignoring case).
    std::vector<DrumPattern> patterns;
    std::vector<std::vector<DrumLayerSpec>> layers; // per drum, sorted by minimum velocity
};

// Finds the installed drum kits: every folder holding a "drumkit.json",
// directly inside the installed kits folder, then inside the user's kits
// folder. Nothing is cached: every call reads the folders afresh, so it
// blocks for the scan (message thread, never the audio thread).
namespace DrumkitLibrary
{
constexpr int maxKitDrums = 24;

// "Resources/BeatsDrumkits" beside the executable, else under the nearest of
// its 7 parent folders that has one; a missing folder when none has it.
juce::File installedKitsFolder();
// The folder the search above starts from in place of the executable's: a
// test process stands where the program would be installed. None returns to
// the executable's folder. Any thread.
void setProgramFolderForTesting (const juce::File& folder);
// Documents, "Virodad", "Drumkits" (not created here).
juce::File userKitsFolder();

// The kits of the two folders above, else the one "Empty Kit".
std::vector<DrumKitEntry> listKits();
// The same over the given folders, in order; a later kit of the same name
// (case-sensitive) takes the earlier one's place.
std::vector<DrumKitEntry> listKits (const juce::Array<juce::File>& folders);

// Every direct subfolder of `folder`, in name order (ignoring case), through
// loadKitFolder, then its archives; nothing when it is not a directory.
void scanKitFolder (const juce::File& folder, std::vector<DrumKitEntry>& kits);
// The kits of the folder's ".drumkit" archives, in name order: each is
// unpacked into the cache when it is new or changed (the scan waits for it),
// then read from there.
void scanKitArchives (const juce::File& folder, const juce::File& cacheRoot, std::vector<DrumKitEntry>& kits);
// Reads the folder's "drumkit.json" and its pattern files and merges the kit
// into the list.
void loadKitFolder (const juce::File& folder, std::vector<DrumKitEntry>& kits);

// Reads the text of a "drumkit.json" into `entry` (its name falls back to
// `folderName`). False, leaving `entry` alone, when the text is not a JSON
// object or lists more than maxKitDrums drums.
bool readKitDocument (const juce::String& text, const juce::String& folderName, DrumKitEntry& entry);

// Reads one pattern file (at most 8 MB) into the list: appended, or with
// `replace` in place of the first pattern of the same name (ignoring case).
// A missing file, or one that is not an object with a "patterns" array, adds nothing.
// A pattern without a name is called `missingName`.
void loadPatternFile (const juce::File& file, std::vector<DrumPattern>& patterns, bool replace,
                      const juce::String& missingName = "Pattern");

// A layer file of a kit: an absolute path as it stands, a relative one under
// the kit folder; nothing for an empty text or a kit without a folder.
juce::File resolveSamplePath (const juce::String& kitFolder, const juce::String& file);

// The user kits folder / the trimmed kit name made a legal file name; none
// when the name gives no file name, or one that would leave the folder.
juce::File userKitFolder (const juce::String& kitName);
// That folder / "patterns_user.json"; none when the folder is none.
juce::File userPatternsFile (const juce::String& kitName);
// Whether the user kit folder of that name holds a "drumkit.json".
bool userDrumkitExists (const juce::String& kitName);

// The layers a drum of the kit is written with: its layer list, else one
// layer {0, [its single file]} when that file is not empty, else none.
std::vector<DrumLayerSpec> rowLayers (const DrumKitEntry& kit, int drum);
// `fileName` when no name in `taken` equals it ignoring case, else base +
// "_" + n + extension for the first free n from 2.
juce::String makeUniqueSampleName (const juce::String& fileName, const juce::StringArray& taken);
// Writes the kit into `target`: its samples copied beside a new
// "drumkit.json" (a sample already directly in `target` keeps its name,
// others get unused names there), and the kit file in JUCE's multi-line
// layout. Samples that are missing or cannot be copied are written as they
// stood and added to `missingFiles` (each text once). Empty on success, else
// the message to show. Message thread: it copies files.
juce::String writeKitFolder (const DrumKitEntry& kit, const juce::File& target, juce::StringArray& missingFiles);

// The one-row kit used when no kit is installed.
DrumKitEntry emptyKit();
} // namespace DrumkitLibrary
