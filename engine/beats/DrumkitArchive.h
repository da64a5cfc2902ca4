#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// ".drumkit" archives: a ZIP of a kit folder, unpacked once into the kit
// cache and reused until the archive changes.
namespace DrumkitArchive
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
// folder goes, so the next scan tries again. Blocks: never the message thread.
juce::File extractKitArchive (const juce::File& archive, const juce::File& cacheRoot);

// The ".drumkit" files directly in the folders that are not unpacked yet.
juce::Array<juce::File> pendingArchives (const juce::Array<juce::File>& folders, const juce::File& cacheRoot);

// Unpacks new or changed archives on its own thread and then calls
// onFinished on the message thread (only when something was unpacked).
// Destruction waits for the running archive.
class UnpackJob : private juce::Thread
{
public:
    explicit UnpackJob (juce::File cacheRoot);
    ~UnpackJob() override;

    // Starts unpacking the pending archives of the folders, unless a run is going.
    void start (const juce::Array<juce::File>& folders);
    bool isRunning() const { return isThreadRunning(); }
    std::function<void()> onFinished;

private:
    void run() override;

    juce::File cacheRoot;
    juce::Array<juce::File> work; // set before the thread starts, read only by it
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace DrumkitArchive
