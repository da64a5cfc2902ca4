#pragma once

// Audio files of the project's "Samples" folder: outside files copied in
// once (and the copy remembered), new audio (takes, renders) written under
// names no earlier file of the run took, and a clip's sample source replaced
// as one undo step. Message thread; the write counter is shared by every
// writer of the run.

#include "shell/ops/ProjectStorage.h"
#include "store/StateStore.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

// The file with an extension the clip audio export formats accept
// (shell/ops/AppShellClipFiles.cpp).
juce::File withAudioClipExportExtension (const juce::File& file);

namespace Virodad
{
class ProjectSampleFiles
{
public:
    explicit ProjectSampleFiles (ProjectStorage& storage) : storage (storage) {}

    // Told of every file that became a project sample (the browser's project list).
    std::function<void (const juce::File&)> onProjectSample;

    // The file to use inside the project: a file in "Samples" stays, a known
    // source reuses its copy, any other file that reads as a sample
    // (checkSampleFile) is copied once; empty on failure and for anything
    // else (a device or FIFO is never read).
    juce::File importSample (const juce::File& source);
    void rememberCopy (const juce::String& sourcePath, const juce::File& copy);
    // The copy recorded for an outside path, or none.
    juce::File knownCopyOf (const juce::String& sourcePath) const
    {
        const auto found = copies.find (sourcePath);
        return found != copies.end() ? found->second : juce::File();
    }
    void registerProjectSampleFile (const juce::File& file);
    // "<name>_r<n>.wav" in "Samples"; empty when nothing could be written.
    juce::File writeProjectSampleFile (const juce::String& baseName, const juce::AudioBuffer<float>& audio,
                                       double sampleRate, int bitDepth);
    // "<name>_<content id>_r<n>.wav".
    juce::File writeClipSampleFile (juce::int64 contentId, const juce::String& baseName,
                                    const juce::AudioBuffer<float>& audio, double sampleRate, int bitDepth);
    void clear() { copies.clear(); }
    // The outside path a project copy came from (the first in path order), or empty.
    juce::String outsideSourceOf (const juce::File& copy) const
    {
        for (const auto& [path, file] : copies)
            if (file == copy)
                return path;
        return {};
    }

    static juce::int64 nextWriteNumber() noexcept { return ++writeCounter; }
    // "<name>_r<n>.wav" in the folder with the next number whose file does not
    // exist yet: the numbers restart with the program, a project's files stay.
    static juce::File nextFreeSampleFile (const juce::File& folder, const juce::String& baseName);

private:
    ProjectStorage& storage;
    std::map<juce::String, juce::File> copies; // outside path to its copy
    static inline std::atomic<juce::int64> writeCounter{0};
};

struct SampleSourceFlags
{
    juce::var sampleEditOps;
    bool reverse = false, removeDc = false, reversePolarity = false, normalize = false;
};

// A request to give a sample clip a new source: an existing file, or audio
// to write into the project's "Samples" folder when no file is named.
struct SampleSourceReplacement
{
    juce::int64 contentId = 0; // 0: void
    juce::String sourceFile;
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double sampleRate = 0.0;
    double lengthSeconds = 0.0; // 0 or less: from the buffer
    juce::String clipName;
    bool renameClip = false;
    SampleSourceFlags flags;
};

// One undo step "Replace sample source" (and the rename when asked); false
// when the clip id, the file, the rate or the length make it void.
bool replaceSampleSourceWithFile (VirodadStore::StateStore& store, juce::int64 contentId, const juce::File& file,
                                  double sampleRate, double lengthSeconds, const SampleSourceFlags& flags,
                                  const juce::String& clipName, bool renameClip);
} // namespace Virodad
