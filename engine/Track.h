#pragma once

#include "Common/AutomationLane.h"
#include "Common/MusicalTime.h"
#include "engine/BeatsEngine.h"
#include "engine/ClipSnapshot.h"
#include "engine/EffectSlot.h"
#include "engine/MidiEffectSlot.h"
#include "realtime/ModulatorEngine.h"
#include "realtime/NodeRetireBin.h"
#include "realtime/PublishedPayload.h"
#include "engine/TrackContent.h"
#include "instruments/InternalInstrumentProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

// The engine's object for one track. The message thread changes its members;
// the audio thread reads only its six published payloads (clip snapshot,
// playback notes, MIDI-effect chain, effect chain, automation lanes, frozen
// audio), its atomics and the values that the command drain writes (the
// drain runs under the engine lock, as do all message-thread writers of
// those values).
//
// Every payload slot follows one hand-off and retire rule: the message thread
// publishes a new immutable payload; the render loads the slot's audio view
// once per block; the replaced payload is freed on the message thread 2
// completed blocks later (PublishedPayload), by drainRetiredPayloads.
class Track
{
public:
    // A timed MIDI message of the flat, time-sorted playback arrays.
    struct TimedMidiEvent
    {
        double timeSeconds = 0.0;
        juce::MidiMessage message;
    };

    // All notes of the track's note clips on the tempo-mapped timeline, loops
    // unrolled; immutable once published.
    struct PlaybackNotesPayload
    {
        juce::MidiMessageSequence notes;     // seconds; note-ons linked to note-offs
        double offsetSeconds = 0.0;          // the MIDI playback offset, already applied
        juce::MidiMessageSequence loopNotes; // re-timed into the loop range (offset tracks only)
        std::vector<TimedMidiEvent> loopEvents;
        double loopEventsEndSeconds = 0.0;
        double loopStartSeconds = 0.0;
        double loopEndSeconds = -1.0; // -1 without a looped copy
        std::vector<TimedMidiEvent> events;
        double eventsEndSeconds = 0.0;

        // Render thread: the index of the first event at or after the time
        // (the size when there is none). Binary search, no allocation.
        static size_t firstEventAtOrAfter (const std::vector<TimedMidiEvent>& list, double seconds) noexcept;
    };

    struct FrozenAudio
    {
        std::shared_ptr<juce::AudioBuffer<float>> audio;
        double startSeconds = 0.0;
        double sampleRate = 0.0; // of the freeze file; 0: the engine's own
    };

    struct MidiInputFilter
    {
        juce::String deviceName;
        int32_t channel = 0;
    };

    // The live block that took a device message: its wall-clock time at the
    // block start, its position in samples, the sample rate (0: none) and its
    // length; the reader places the message inside that block from its arrival.
    struct MidiInputAnchor
    {
        double wallTimeSeconds = 0.0;
        int64_t positionSamples = 0;
        double sampleRate = 0.0;
        int32_t numSamples = 0;
    };

    // One entry of the MIDI record ring. Hand-off: written by the thread that
    // renders the track (one writer per segment): sequence -1 first, then
    // the fields, then the entry's sequence number; the message thread's one
    // reader copies an entry only when its sequence is the one it expects
    // before and after the copy. Plain values, nothing to retire; an entry
    // is overwritten 256 writes later.
    struct MidiRecordEntry
    {
        std::atomic<int32_t> sequence{-1};
        std::atomic<uint32_t> packedMessage{0}; // status, data 1, data 2, byte count 2 or 3
        std::atomic<double> beat{0.0};
        std::atomic<double> deviceTimestampSeconds{0.0}; // 0: the message carried none
        std::atomic<double> anchorWallTimeSeconds{0.0};
        std::atomic<int64_t> anchorPositionSamples{0};
        std::atomic<double> anchorSampleRate{0.0};
        std::atomic<int32_t> anchorNumSamples{0};
    };

    static constexpr int midiRecordRingSize = 256;
    static constexpr int maxDelayOffsetSamples = 96000;

    // What resetAndDetach hands back: the outgoing instrument, freed when
    // this is destroyed (after the caller has made sure nothing renders it).
    struct DetachedInstrument
    {
        juce::AudioPluginInstance* plugin = nullptr;
        bool crashed = false; // a crashed plug-in is never asked to release
        InternalInstrumentProcessor* builtIn = nullptr;
        BeatsEngine* beats = nullptr;

        DetachedInstrument() = default;
        DetachedInstrument (DetachedInstrument&& other) noexcept;
        DetachedInstrument& operator= (DetachedInstrument&& other) noexcept;
        ~DetachedInstrument();

    private:
        void free() noexcept;
    };

    // Scoped content edit: takes `contentsLock`, and publishes the clip
    // snapshot before releasing it. Null track allowed.
    class ContentsLockedModifier
    {
    public:
        explicit ContentsLockedModifier (Track* track);
        ~ContentsLockedModifier();
        ContentsLockedModifier (const ContentsLockedModifier&) = delete;
        ContentsLockedModifier& operator= (const ContentsLockedModifier&) = delete;

    private:
        Track* track;
    };

    // Scoped edit that only the message thread sees until the snapshot is
    // published at its end; takes no lock. Null track allowed.
    class ContentsModifyGuard
    {
    public:
        explicit ContentsModifyGuard (Track* track);
        ~ContentsModifyGuard();
        ContentsModifyGuard (const ContentsModifyGuard&) = delete;
        ContentsModifyGuard& operator= (const ContentsModifyGuard&) = delete;

    private:
        Track* track;
    };

    // Message thread: while a batch lives, content modifiers and guards leave
    // the clip snapshot stale and the outermost batch publishes it once at its
    // end. A sync that adds thousands of clips would otherwise build one full
    // snapshot per clip, each kept until two more blocks complete. Null track allowed.
    class ClipSnapshotBatch
    {
    public:
        explicit ClipSnapshotBatch (Track* track);
        ~ClipSnapshotBatch();
        ClipSnapshotBatch (const ClipSnapshotBatch&) = delete;
        ClipSnapshotBatch& operator= (const ClipSnapshotBatch&) = delete;

    private:
        Track* track;
    };

    Track();
    ~Track();

    Track (const Track&) = delete;
    Track& operator= (const Track&) = delete;

    // Releases what the track prepared for playback; keeps its contents.
    void releaseResources();

    //==============================================================================
    // Publication (message thread). The clip snapshot reads `contents`
    // without locking: callers hold `contentsLock` or are its only writer.
    // The chains read their slot arrays likewise, under the chain's lock when
    // they change it; the lanes are copied under `lanesLock`.
    void publishClipSnapshot();
    // Publishes now, or marks the snapshot stale inside a ClipSnapshotBatch.
    void publishClipSnapshotAfterEdit();
    void publishEffectChain();
    void publishMidiEffectChain();
    void publishAutomationLanes();
    void publishFrozenAudio (std::shared_ptr<juce::AudioBuffer<float>> audio, double startSeconds,
                             double sampleRate = 0.0);
    void republishPlaybackNotes (std::shared_ptr<const PlaybackNotesPayload> payload);

    // Message thread: frees expired replaced payloads and retired slots; true
    // while any remain.
    bool drainRetiredPayloads();
    bool hasRetiredPayloads() const noexcept;

    //==============================================================================
    // Hands a removed slot to the engine's retire bin through `retireSink`.
    // Without a sink the track keeps it itself until 2 more blocks have
    // completed (or, with no block count either, until it is destroyed): a
    // render may still hold it. The caller's pointer is empty afterwards.
    void retireEffectSlot (std::unique_ptr<EffectSlot>& slot);
    void retireMidiEffectSlot (std::unique_ptr<MidiEffectSlot>& slot);

    // Message thread, audio thread and render workers: whether the published
    // lanes hold a lane with this id that has points. Reads the audio view, so
    // it takes no lock (the lanes it sees stay alive for the current block).
    bool hasAutomation (const juce::String& parameterId) const;

    // Message thread, under lanesLock: the first lane with this id in
    // `automationLanes`, or null.
    AutomationLane* findAutomationLane (const juce::String& parameterId);

    // Any thread, lock-free.
    int32_t getMidiPlaybackOffsetMs() const noexcept;

    // Under the engine lock: the track's own delay (0..96000 samples) and
    // the delay the latency plan adds; both size the delay line.
    void setDelayOffsetSamples (int samples);
    void setLatencyCompensationSamples (int samples);

    // The track slot is reused: everything goes back to its defaults and
    // every payload is published empty; the engine id, the delay offset, the
    // output targets, the MIDI input filters and the input settings stay.
    DetachedInstrument resetAndDetach();

    //==============================================================================
    // Playback notes (message thread).
    void rebuildNotesFromContent (const Virodad::TempoMap& tempoMap);
    void replacePlaybackNotes (juce::MidiMessageSequence notes, double offsetSeconds,
                               juce::MidiMessageSequence loopNotes, double loopStartSeconds, double loopEndSeconds);
    void clearPlaybackNotes();
    void setMidiPlaybackOffsetAndLoop (int offsetMs, const Virodad::TempoMap& tempoMap, double loopStartSeconds,
                                       double loopEndSeconds);
    void setPreviewNotesOverride (uint64_t contentId, juce::MidiMessageSequence&& notes);
    bool clearPreviewNotesOverride();

    static uint64_t notesHash (const juce::MidiMessageSequence& sequence) noexcept;
    static constexpr uint64_t emptyNotesHash = 0x44BD2BD473CCF799ull;

    //==============================================================================
    int32_t kind = 0; // 0 instrument, 1 audio, 2 drums, 3 bus

    juce::OwnedArray<TrackContent> contents;
    juce::SpinLock contentsLock; // guards contents, the notes offset and loop, the preview override
    bool contentsDirty = false;  // while a content modifier or guard lives
    int clipBatchDepth = 0;          // message thread: open ClipSnapshotBatch scopes
    bool clipSnapshotStale = false;  // message thread: an edit inside a batch awaits publication
    PublishedPayload<ClipSnapshot> clipSnapshot;

    // Installed by the engine: the blocks-completed count that stamps this
    // track's replaced payloads.
    std::function<uint64_t()> blocksCompletedProvider;

    PublishedPayload<PlaybackNotesPayload> playbackNotes;
    juce::MidiMessageSequence notesCopy; // message-thread copy of the last published notes
    std::vector<TimedMidiEvent> notesEvents;
    double notesEventsEndSeconds = 0.0;
    juce::SpinLock notesLock;
    double notesEndSeconds = 0.0;

    juce::AudioPluginInstance* hostedInstrument = nullptr; // owned; freed through destroyPluginInstance
    // Kept by the sync (message thread): the hosted instrument path last
    // applied, also after a failed creation, which is not retried until the path changes.
    juce::String loadedInstrumentPath;
    bool instrumentLoadFailed = false;
    juce::String instrumentLoadError;
    juce::String instrumentName;
    bool autoMuted = false; // set and cleared only by the shell's auto-mute of failed plug-ins
    juce::PluginDescription hostedInstrumentDescription;
    std::atomic<int32_t> instrumentOutputChannels{2};
    // Where each aux output bus of the hosted instrument (its output bus
    // k + 1) sits in its output: written by preparation and replacement on
    // the message thread (under the engine lock where the render may look).
    struct AuxBusGeometry
    {
        int32_t firstChannel = 0;
        int32_t numChannels = 0; // 0: disabled, not routable
    };
    static constexpr int maxAuxBuses = 16;
    std::array<AuxBusGeometry, maxAuxBuses> auxBusGeometry{};
    std::atomic<int32_t> auxBusCount{0}; // prepare writes it; the render and the control server read it
    std::atomic<uint64_t> instrumentSerial{0}; // moves with every instrument replacement
    std::array<uint64_t, 16> renderState{}; // the track render's own words
    bool renderStateFlag = false;
    juce::String instrumentText;
    bool instrumentFlag = false;
    InternalInstrumentProcessor* builtInInstrument = nullptr; // owned
    juce::String builtInInstrumentId;

    juce::OwnedArray<MidiEffectSlot> midiEffectSlots;
    juce::SpinLock midiChainLock;
    PublishedPayload<MidiChainPayload> midiChain;

    // Installed by the engine: takes removed slots into its retire bin.
    std::function<void (std::shared_ptr<void>)> retireSink;

    juce::OwnedArray<EffectSlot> effectSlots;
    juce::SpinLock effectChainLock;
    PublishedPayload<EffectChainPayload> effectChain;

    std::atomic<bool> instrumentPrepared{false};
    std::atomic<bool> instrumentCrashed{false};       // quarantined hosted instrument
    std::atomic<bool> instrumentCrashReported{false}; // the user was told once
    std::atomic<bool> instrumentLoadingPending{false};
    std::atomic<uint64_t> instrumentGeneration{0}; // incremented by every reset

    juce::String name{"(empty)"};
    juce::String uid;
    juce::String midiFileName; // message thread: the MIDI file the track came from, kept for track presets
    bool instrumentModulatorsPanelOpen = false; // message thread: kept for state capture and snapshots
    const uint64_t engineId; // from one process-wide counter starting at 2; 1 is the master
    juce::String engineText;

    // The chain bypass is read off the rendering thread too, by the message thread's latency scan
    // (no engine lock there): the drain stores it atomically and asks for a scan when it changes, so a
    // scan that ran before the drain is followed by one that sees it. Nothing to retire: a flag.
    void setChainBypassedByDrain (bool bypassed) noexcept
    {
        effectChainBypassed.store (bypassed, std::memory_order_release);
    }
    bool chainBypassedForLatencyScan() const noexcept
    {
        return effectChainBypassed.load (std::memory_order_acquire);
    }

    // Written by the command drain (kinds in brackets); those a reset also sets are atomic.
    std::atomic<float> volume{1.0f}; // (0)
    std::atomic<float> pan{0.0f};    // (1)
    float outputGain = 1.0f;
    std::atomic<bool> muted{false};   // (2)
    std::atomic<bool> soloed{false};  // (3) an export session also sets it, on the message thread
    std::atomic<bool> recordArmed{false};         // (4)
    std::atomic<bool> monitoring{false};          // (5)
    std::atomic<bool> effectChainBypassed{false}; // (6) written by the drain through setChainBypassedByDrain
    int32_t audioInputChannel = -1;   // (7) -1 none
    bool audioInputStereo = true;     // (8)
    float audioInputGainDb = 0.0f;    // (9)
    std::atomic<int32_t> delayOffsetSamples{0};
    std::atomic<float> effectChainOutputGainDb{0.0f}; // (10)
    float instrumentOutputGainDb = 0.0f;  // (11) plain: the modulators write it through a pointer
    float instrumentOutputPan = 0.0f;     // (12) likewise
    float surroundAzimuth = 0.0f;         // (13)
    float surroundElevation = 0.0f;
    float surroundWidth = 60.0f;
    float surroundLfe = 0.0f;

    // What automation applied in the last block, for display: stored by the
    // audio thread after each block, read by the message thread at any time
    // (relaxed: each is a value on its own, a stale one is redrawn next tick).
    std::atomic<float> automatedVolume{-1.0f};             // -1: not automated
    std::atomic<float> automatedPan{-2.0f};                // -2: not automated
    std::atomic<float> automatedSurroundAzimuth{-1000.0f}; // -1000: not automated
    std::atomic<float> automatedSurroundElevation{-1000.0f};
    std::atomic<float> automatedSurroundWidth{-1000.0f};
    std::atomic<float> automatedSurroundLfe{-1000.0f};
    // The instrument's output gain and pan the last block applied (with
    // automation and modulators), normalised: gain over -60..20 dB, pan over
    // -1..1; -1 before an instrument rendered.
    std::atomic<float> reportedInstrumentGain{-1.0f};
    std::atomic<float> reportedInstrumentPan{-1.0f};

    // The channel volume, pan and expression that MIDI controllers 7, 10 and
    // 11 set: stored by the MIDI input thread, read when a block is planned.
    std::atomic<float> midiChannelVolume{1.0f};
    std::atomic<float> midiChannelPan{0.0f};
    std::atomic<float> midiExpression{1.0f};

    std::atomic<int32_t> ignoredLiveNotes{0};
    std::atomic<bool> flushRequested{false};
    std::array<MidiRecordEntry, midiRecordRingSize> midiRecordRing;
    std::atomic<int32_t> midiRecordWriteCount{0}; // entry index = count modulo the ring size
    std::atomic<bool> resetRequested{false};
    std::atomic<bool> delayLineNeedsClear{false};
    std::atomic<int32_t> notesVersion{0}; // moves whenever the published notes change
    std::atomic<int32_t> midiPlaybackOffsetMs{0}; // -500..500; written under contentsLock, read anywhere
    double notesLoopStartSeconds = 0.0;
    double notesLoopEndSeconds = -1.0;  // -1: no loop
    uint64_t previewNotesContentId = 0; // 0: no override
    juce::MidiMessageSequence previewNotes;
    int32_t notesVersionSeen = 0;
    std::array<std::array<uint8_t, 128>, 16> clipHeldNotes{};
    std::array<std::array<uint8_t, 128>, 16> liveHeldNotes{};
    std::array<std::array<uint8_t, 128>, 16> liveNoteVelocities{};
    uint64_t lastNotesHash = emptyNotesHash; // hash of the last published notes

    ModulatorEngine modulators; // the instrument's modulators
    juce::var modulatorState;
    // Lets the modulators drive the hosted instrument's parameters; created
    // on demand, bound and unbound on the message thread under the engine lock.
    std::unique_ptr<VstModulationBridge> instrumentBridge;
    uint64_t modulationTargetsVersion = 0;
    bool monitorFlag = false;

    juce::AudioBuffer<float> delayLine{2, 2};
    int32_t delayLineWritePos = 0;
    int32_t latencyCompensationSamples = 0;
    juce::Array<MidiInputFilter> midiInputFilters;

    float smoothedGain = std::numeric_limits<float>::quiet_NaN();
    float smoothedPan = std::numeric_limits<float>::quiet_NaN();
    int64_t silentSamples = 0;
    float smoothedInstrumentGain = std::numeric_limits<float>::quiet_NaN();
    float smoothedInstrumentPan = std::numeric_limits<float>::quiet_NaN();
    float normalisedVolume = -1.0f;
    float normalisedPan = -1.0f;

    // The id that other tracks' routes, sends, sidechains and aux outputs name
    // this track by, in the project's id space: the sync sets the project's
    // track id, or 0 for a slot the project does not use (nothing can name it
    // then); a track that no sync binds keeps the engine's own id. Message
    // thread; the render sees it only through the published routing.
    uint64_t stateTrackId = engineId;
    int32_t stateKind = 0;
    std::vector<int64_t> outputTargets{0};
    std::vector<float> outputTargetLevels{1.0f};
    std::vector<std::vector<int64_t>> instrumentAuxTargets;
    int64_t instrumentSidechainSourceId = 0;
    juce::String instrumentSidechainSourceName;
    std::atomic<int32_t> instrumentSidechainIndex{-1}; // resolved by the graph's publisher, read by the render

    std::vector<AutomationLane> automationLanes;
    juce::SpinLock lanesLock;
    PublishedPayload<std::vector<AutomationLane>> lanesPayload;

    bool frozen = false;
    PublishedPayload<FrozenAudio> frozenAudio;
    juce::String freezeFilePath;

    BeatsEngine* beatsEngine = nullptr; // owned; drums tracks only

    // Message thread, under the engine lock. With a hosted instrument the
    // bridge is created when missing and bound to it; without one it is unbound.
    void ensureInstrumentBridge();
    // Rebinds the bridge (after disconnecting every instrument route) unless
    // it already serves this plug-in with its parameter count; false then,
    // and false without a hosted instrument.
    bool refreshInstrumentBridge();
    // Every route of the instrument's modulators off, for the sync to bind
    // again; also when a bridge they may point into is rebound.
    void resetModulationTargets();

private:
    void retireNode (std::shared_ptr<void> node);

    // Removed slots kept here while no engine bin is installed (retireSink
    // empty). Retire rule as for the payloads: freed on the message thread 2
    // completed blocks after they were retired, or with the track when no
    // block count is installed.
    std::vector<NodeRetireBin::Entry> heldNodes;
};

// Stops every voice of a drum step engine, under its voice lock.
void stopAllBeatsVoices (BeatsEngine& beats) noexcept;
