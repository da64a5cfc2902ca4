#pragma once

#include "instruments/SfzRegion.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SfzVoice;

// One sample file of an instrument: the first 0.3 s in memory, the file kept
// open for streaming the rest. Immutable once its loaded flag is set, except
// the reader's position, which every read moves under the reader lock.
struct SfzSampleSlot
{
    juce::AudioBuffer<float> preloaded; // 2 channels
    int preloadedFrames = 0;
    double sampleRate = 44100.0;
    juce::int64 lengthFrames = 0;
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<std::mutex> readerLock;
};

// A loaded SFZ instrument: regions, sample slots and the streaming worker that
// fills voices' stream buffers. Reference counted; the audio thread holds a
// reference for one block at most and never drops the last one: retired sounds
// are released on the message thread once no render can still hold them.
class SfzInstrumentSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SfzInstrumentSound>;

    static constexpr int maxVoices = 256;
    static constexpr int streamChunkFrames = 65536;

    SfzInstrumentSound();
    ~SfzInstrumentSound() override;

    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }

    // Parses the file (no audio is read) and gives every sample file an empty slot.
    bool loadFromSfzFile (const juce::File& sfzFile, const juce::File& samplesRoot, juce::String& error,
                          const std::function<void (float)>& progress);

    // Preload thread body: loads the slots in table order until cancelled.
    static void preloadThreadMain (Ptr sound, std::shared_ptr<std::atomic<bool>> cancel,
                                   std::shared_ptr<std::atomic<int>> loadedCount);

    // Loads one slot. A path must name a regular file that a registered audio
    // format can read; anything else is a load problem, never a crash.
    bool readSampleFile (int index, juce::String& error);

    bool isSampleLoaded (int index) const noexcept
    {
        return index >= 0 && index < (int)slots.size() && loadedFlags[(size_t)index].load (std::memory_order_acquire);
    }
    const SfzSampleSlot* getLoadedSample (int index) const noexcept
    {
        return isSampleLoaded (index) ? &slots[(size_t)index] : nullptr;
    }
    // The slot a voice starts on. Live, only a slot the preload has finished;
    // in an offline render the rendering thread reads a slot the preload has
    // not reached yet, so a render begun right after a load misses no note.
    const SfzSampleSlot* sampleToStart (int index);
    int getNumSamples() const noexcept { return (int)slots.size(); }

    // Voice side of streaming. Audio thread: never blocks; false when the
    // request could not be placed (the voice asks again). In non-realtime mode
    // the chunk is filled before this returns.
    bool requestStreamChunk (SfzVoice* voice, int slotOfVoice, int sampleIndex, juce::int64 startFrame,
                             std::uint64_t generation);
    // Message thread: withdraws the voice's pending request and waits out a fill of it.
    void withdrawVoice (SfzVoice* voice, int slotOfVoice);

    // Caller holds the fill lock.
    bool fillStreamChunk (SfzVoice* voice, int index, juce::int64 start, std::uint64_t generation);

    // True when no stream request is waiting or being filled (for offline checks).
    bool isStreamingIdle();

    // Sounds alive in this process: retired ones stay counted until the message thread lets them go.
    static int getNumLiveSounds() noexcept { return liveSounds.load(); }

    // Problems found while loading (missing, unreadable or refused samples), for the user.
    juce::StringArray getLoadProblems() const;

    std::vector<SfzRegion> regions;
    juce::StringArray samplePaths;

    float groupLevels[16];
    std::atomic<float> groupPeaks[16];
    juce::AudioBuffer<float>* groupBuffers = nullptr; // attached by the processor during a render
    int numGroupBuffers = 0;
    std::atomic<bool> nonRealtime {false};

    void raiseGroupPeak (int group, float peak) noexcept;

private:
    void streamWorkerMain();
    void addLoadProblem (const juce::String& text);

    struct Request
    {
        SfzVoice* voice = nullptr;
        int sampleIndex = -1;
        juce::int64 start = 0;
        std::uint64_t generation = 0;
    };

    std::vector<SfzSampleSlot> slots;
    std::unique_ptr<std::atomic<bool>[]> loadedFlags; // one per slot, set once with release ordering

    juce::AudioFormatManager formatManager;
    // Serialises slot loads of the preload thread and of an offline render;
    // the live audio thread never takes it.
    std::mutex slotLoadLock;

    // Streaming hand-over. The request table has one slot per voice position;
    // the audio thread only try-locks `requestLock`. The worker holds
    // `fillLock` from taking a request until its fill is written, and a voice
    // being destroyed passes through `fillLock` after withdrawing, so no fill
    // ever writes into a freed voice.
    std::mutex requestLock;
    std::condition_variable workerWake;
    Request requests[maxVoices];
    int pendingRequests = 0;
    bool filling = false; // a request taken by the worker and not yet written
    bool stopping = false;
    std::mutex fillLock;
    juce::AudioBuffer<float> fillScratch;
    std::thread worker;

    static inline std::atomic<int> liveSounds {0};

    mutable std::mutex problemLock;
    juce::StringArray loadProblems;

    JUCE_DECLARE_NON_COPYABLE (SfzInstrumentSound)
};
