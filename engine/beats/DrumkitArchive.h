#pragma once

#include <juce_core/juce_core.h>

// ".drumkit" archives: a ZIP of a kit folder, unpacked once into the kit
// cache and reused until the archive changes.
namespace DrumkitLibrary
{
// Bounds on what one archive may unpack to; an archive over them gives no kit.
constexpr int maxEntries = 4096;
constexpr juce::int64 maxEntryBytes = 512ll << 20;
constexpr juce::int64 maxTotalBytes = 2048ll << 20;

// The application-data folder, "BrevoluntBeats", "DrumkitCache" (created when missing).
juce::File kitCacheFolder();

// The archive's cache subfolder: its base name and a hash of its full path,
// so same-named installed and user archives keep apart.
juce::File cacheFolderFor (const juce::File& archive, const juce::File& cacheRoot);

// True when the cache subfolder holds a complete unpack of this version of the archive.
bool isUnpacked (const juce::File& archive, const juce::File& cacheRoot);

// Unpacks the archive into its cache subfolder and returns it, or no folder.
// Every entry stays inside the subfolder (names leaving it are refused),
// symbolic links are never made, and the entry count and sizes are bounded.
// The marker is written only when every entry unpacked; otherwise the partial
// folder goes, so the next scan tries again. Blocks while it unpacks; an
// archive already unpacked costs a look at its marker.
juce::File extractKitArchive (const juce::File& archive, const juce::File& cacheRoot);
} // namespace DrumkitLibrary
