#pragma once

// The "recorder" effect: captures the audio passing through its slot into an
// in-memory take (chunks the message thread allocates ahead), streams a
// crash-safety copy to a WAV file while it records, and plays the finished
// take back through its slot on top of the input, which passes unchanged.
//
// Hand-overs:
// - armed, in-capture and take-complete are sequentially consistent atomics:
//   the message thread re-shapes or frees chunk memory only after it has seen
//   in-capture clear after clearing armed, and frees nothing when that wait
//   times out. Chunk table entries are written before chunksReady grows.
// - The playback take is published through `audition` (PublishedPayload):
//   the message thread owns and frees it; the audio thread only loads the raw
//   pointer. Retire rule: a replaced take is freed on the message thread once
//   this processor has completed 2 more blocks, so the audio thread never frees.
// - Process-wide counters (armed, complete, unsaved, document updates) change
//   by one on each flip of their flag; pendingRecorderWork is their sum.

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/recorder/RecorderState.h"
#include "realtime/PublishedPayload.h"
#include "realtime/TakeDiskStream.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class RecorderEffectProcessor final : public InternalEffectProcessor
{
public:
    static constexpr int chunkFrames = 262144; // one 2 MiB chunk of stereo floats
    static constexpr int maxChunks = 4096;     // 2^30 frames
    static constexpr int keptChunks = 2;       // kept for the next take

    RecorderEffectProcessor();
    ~RecorderEffectProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override {} // neither ends a recording nor touches the take
    void setTempo (double bpm) override;
    double getTempo() const override { return tempo.load(); }
    void setTransportInfo (const TransportInfo& info) override;
    // The transport's time-signature numerator, at least 1 (4 until told): the take editor's bar length.
    int getBeatsPerBar() const noexcept { return beatsPerBar.load(); }
    void setNonRealtime (bool isNonRealtime) override;
    bool producesSoundWithoutInput() const override { return armed.load() || playing.load(); }
    void setState (const juce::var& state) override;
    juce::var getState() const override;
    void applyPendingState() override {}
    double getSampleRate() const override { return currentRate; }

    // Message thread.
    // Publishes the current take for playback, from its start (also when the take editor previews an edit).
    void republishAudition();
    bool startRecording();
    void stopRecording();
    bool collectCompletedTake();
    bool ensureCaptureChunks (int count);
    void pumpCaptureChunks();
    void releaseCaptureChunksFrom (int count);
    void clearTake();
    // Audio from elsewhere (a paste over the whole take, an opened file)
    // becomes the take: a recording stops, edits reset, the name changes only
    // to a non-empty one. A buffer is unsaved until the shell writes it; a
    // file is the take's file (false, and nothing changed, when missing).
    void adoptSourceBuffer (std::shared_ptr<const juce::AudioBuffer<float>> buffer, double sampleRate,
                            const juce::String& name);
    bool adoptSourceFile (const juce::File& file, const juce::String& name);
    void markTakePersisted (const juce::File& file);

    // The take's edits as the editing tools left them on the editor's take clip.
    struct TakeEdits
    {
        juce::var sampleEditOps, slicePoints; // void when none
        bool reverse = false, removeDc = false, reversePolarity = false, normalize = false;
        float gain = 1.0f;
        juce::String name; // kept when empty
    };
    // Pulls them into the state (message thread): the take is rebuilt with
    // them and played from its start. Returns the new state for the document.
    juce::var syncStateFromDocument (const TakeEdits& edits);
    void setDocumentNeedsUpdate (bool needsUpdate);

    void setAuditionSelection (int64_t startFrame, int64_t endFrame);
    void setAuditionPlaying (bool shouldPlay);
    void pauseAudition();
    bool isPlaying() const noexcept { return playing.load(); }
    int64_t getPlaybackPosition() const noexcept { return position.load(); }
    int64_t getPausedPosition() const noexcept { return pausedPosition.load(); } // -1: not paused
    // The take editor's gain handle is heard while it is dragged; the state follows at mouse up.
    void setPlaybackGain (float gain) noexcept { playbackGain.store (gain); }
    float getPlaybackGain() const noexcept { return playbackGain.load(); }

    // The take as it should land on a track: the selection (seconds; none when
    // not 0 <= start < end) with the gain. False when the take's file can be
    // placed unchanged (no selection, no edits) or there is no audio.
    bool renderTakeForPlacement (juce::AudioBuffer<float>& out, double& outRate, double selStartSeconds,
                                 double selEndSeconds) const;
    // An excerpt the editor hands to the shell's send-excerpt request.
    void setPendingExcerpt (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::String& name);
    bool takePendingExcerpt (juce::AudioBuffer<float>& out, double& outRate, juce::String& outName);

    // The take's id in drag payloads ("documentId"): fresh and negative per recorder.
    int64_t getTakeId() const noexcept { return takeId; }

    RecorderState copyState() const;
    // The take as it plays and is placed: the source with the state's edits
    // applied (the source itself when there are none).
    std::shared_ptr<const juce::AudioBuffer<float>> getTake() const;
    double getTakeSampleRate() const noexcept { return takeRate.load(); }
    // The take as recorded or loaded, before edits: what its file holds.
    std::shared_ptr<const juce::AudioBuffer<float>> getSourceTake() const { return sourceTake; }
    double getSourceTakeSampleRate() const noexcept { return sourceRate; }
    bool hasTakeAudio() const;
    bool isArmed() const noexcept { return armed.load(); }
    bool isTakeUnsaved() const noexcept { return takeUnsaved.load(); }
    bool needsDocumentUpdate() const noexcept { return documentNeedsUpdate.load(); }
    bool endedAtLimit() const noexcept { return endedEarly.load() && !ranShort.load(); }
    int getTakeGeneration() const noexcept { return takeGeneration; }
    int getSilentDiscardGeneration() const noexcept { return silentDiscardGeneration; }
    int getCapturedFrames() const noexcept { return framesCaptured.load(); }
    bool isCapturing() const noexcept { return capturing.load(); }
    double getCaptureRate() const noexcept { return captureRate; }
    int getRecordModeAtArm() const noexcept { return modeAtArm; }
    bool endedOutOfMemory() const noexcept { return endedEarly.load() && ranShort.load(); }

    // While armed: a copy of what was captured so far for the editor to show,
    // at most every 125 ms and further apart when copying gets costly. True
    // when a new copy was made; the publication count grows with each.
    bool publishLiveTake();
    std::shared_ptr<const juce::AudioBuffer<float>> getLiveTake() const { return liveTake; }
    int getPublicationCount() const noexcept { return publicationCount; }
    const juce::File& getStreamFile() const noexcept { return streamFile; }

    static int pendingRecorderWork() noexcept;

    // Message thread: frees the takes the audio thread no longer plays.
    void drainRetiredAuditionBuffers();

private:
    struct Chunk
    {
        float* left = nullptr;
        float* right = nullptr;
    };

    void captureStep (const juce::AudioBuffer<float>& buffer) noexcept;
    void endTake() noexcept;
    void playbackStep (juce::AudioBuffer<float>& buffer) noexcept;
    bool waitForCaptureToLeave (int milliseconds) const;
    void openTakeStream (double sampleRate);
    void finishTakeStream();
    void discardTakeStreamFile (bool deleteFile);
    void publishTake (std::shared_ptr<const juce::AudioBuffer<float>> source, double rate);
    // Applies the state's edits to the source when they changed since the last build (always when forced).
    void rebuildProcessedTake (bool force);
    void discardEmptyTake();
    void beginAdoptedTake (const juce::String& name);
    // Stops the audition, drops the streamed take file and the take's source
    // and edits; a non-empty name renames the take.
    void forgetTakeSource (const juce::String& name);
    bool loadTakeFile (const juce::File& file);
    // The first `frames` captured frames, copied out of the chunk table.
    std::shared_ptr<juce::AudioBuffer<float>> copyCapturedFrames (int frames) const;

    const int64_t takeId;

    // Capture storage.
    std::array<Chunk, maxChunks> chunkTable{};
    std::vector<std::unique_ptr<float[]>> ownedChunks;
    std::atomic<int> chunksReady{0};
    int frameLimit = 0;
    bool outOfMemory = false;

    // Capture status.
    std::atomic<bool> armed{false}, inCapture{false}, takeComplete{false};
    std::atomic<int> framesCaptured{0};
    std::atomic<bool> capturing{false}; // written by the audio thread, read by the editor
    bool takeStarted = false;
    double startBeat = -1.0;
    std::atomic<bool> endedEarly{false}, ranShort{false};
    std::atomic<int> recordMode{0};
    int modeAtArm = 0;
    std::atomic<float> threshold{0.01f};
    double captureRate = 44100.0, currentRate = 44100.0;
    std::atomic<bool> nonRealtime{false};

    // Transport copy (audio thread).
    TransportInfo transport;
    std::atomic<int> beatsPerBar{4};
    std::atomic<double> tempo{120.0};

    // Take bookkeeping (message thread).
    int takeGeneration = 0, silentDiscardGeneration = -1;
    juce::File streamFile;
    bool streamOpen = false;
    TakeDiskStream stream;
    std::atomic<bool> streamWritable{false}; // the audio thread hands frames to the stream
    std::atomic<bool> takeUnsaved{false}, documentNeedsUpdate{false};
    double takeStartBeat = -1.0;

    // Live publication (message thread): frames below framesCaptured are
    // never written again while armed, and chunks are freed only here.
    std::shared_ptr<const juce::AudioBuffer<float>> liveTake;
    int framesPublished = 0, publicationCount = 0;
    double lastPublicationMs = 0.0, publicationIntervalMs = 0.0;

    mutable std::mutex stateLock;
    RecorderState state;

    // The editor's excerpt for the shell (message thread).
    juce::AudioBuffer<float> pendingExcerpt;
    double pendingExcerptRate = 0.0;
    juce::String pendingExcerptName;

    // Playback.
    PublishedPayload<juce::AudioBuffer<float>> audition;
    std::shared_ptr<const juce::AudioBuffer<float>> take; // message thread's reference
    std::shared_ptr<const juce::AudioBuffer<float>> sourceTake;
    double sourceRate = 44100.0;
    juce::String processedSignature; // the edits `take` was built with
    std::atomic<uint64_t> blocksDone{0};
    const void* lastAuditionBuffer = nullptr; // audio thread
    double fraction = 0.0;                    // audio thread
    std::atomic<bool> playing{false}, loop{false};
    std::atomic<int64_t> position{0}, selectionStart{0}, selectionEnd{-1}, pausedPosition{-1};
    std::atomic<double> takeRate{44100.0};
    std::atomic<float> playbackGain{1.0f};
};
