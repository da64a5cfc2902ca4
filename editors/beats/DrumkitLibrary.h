#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One drum kit a beats track can load. A kit without a folder is the
// fallback "Empty Kit".
struct DrumKitEntry
{
    juce::String name;
    juce::String folder;         // full path of the kit folder, empty when it has none
    juce::StringArray drumNames; // one per row, at most maxKitDrums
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
// Documents, "Virodad", "Drumkits" (not created here).
juce::File userKitsFolder();

// The kits of the two folders above, else the one "Empty Kit".
std::vector<DrumKitEntry> listKits();
// The same over the given folders, in order; a later kit of the same name
// (case-sensitive) takes the earlier one's place.
std::vector<DrumKitEntry> listKits (const juce::Array<juce::File>& folders);

// Every direct subfolder of `folder`, in name order (ignoring case), through
// loadKitFolder, then its unpacked archives; nothing when it is not a directory.
void scanKitFolder (const juce::File& folder, std::vector<DrumKitEntry>& kits);
// The kits of the folder's ".drumkit" archives that are unpacked in the
// cache already (in name order); others wait for DrumkitArchive::UnpackJob.
void scanUnpackedArchives (const juce::File& folder, const juce::File& cacheRoot, std::vector<DrumKitEntry>& kits);
// Reads the folder's "drumkit.json" and merges the kit into the list.
void loadKitFolder (const juce::File& folder, std::vector<DrumKitEntry>& kits);

// Reads the text of a "drumkit.json" into `entry` (its name falls back to
// `folderName`). False, leaving `entry` alone, when the text is not a JSON
// object or lists more than maxKitDrums drums.
bool readKitDocument (const juce::String& text, const juce::String& folderName, DrumKitEntry& entry);

// The one-row kit used when no kit is installed.
DrumKitEntry emptyKit();
} // namespace DrumkitLibrary
