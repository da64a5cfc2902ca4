#pragma once

#include "Common/AutomationLane.h"
#include "Common/MusicalTime.h"
#include "Common/PianoRollInteractionSettings.h"
#include "effects/dsp/PitchToMidiConverter.h"
#include "engine/AutomationValueList.h"
#include "engine/EffectSlot.h"
#include "engine/EngineStateSnapshot.h"
#include "engine/OutputDeclicker.h"
#include "engine/Track.h"
#include "engine/TrackCommand.h"
#include "engine/TrackCommandBlock.h"
#include "engine/export/ExportSession.h"
#include "engine/master/MasterOutputRenderer.h"
#include "engine/metering/EngineMeterBank.h"
#include "engine/metering/OutputTaps.h"
#include "engine/metering/TrackAnalysisTap.h"
#include "engine/metering/TrackStereoWidthTable.h"
#include "engine/midi/LiveMidiInput.h"
#include "engine/playback/LoopStateManager.h"
#include "engine/playback/PreviewTrackSlot.h"
#include "engine/recording/AudioRecordingLane.h"
#include "engine/render/RenderRecords.h"
#include "engine/routing/EngineGraphSnapshot.h"
#include "engine/transport/BlockSegmentPlan.h"
#include "realtime/NodeRetireBin.h"
#include "realtime/PublishedPayload.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class RenderWorkerPool;
namespace Virodad
{
struct MidiRouterOutbox;
class DeferredMixAdds;
enum class ExportFold : int32_t;
} // namespace Virodad

// The audio engine: one object per process, attached to the audio device
// through a juce::AudioProcessorPlayer, and its own play head. It owns 128
// track slots and the master chain, takes commands and payloads from the
// message thread and renders every block on the audio thread.
//
// Threads: the message thread constructs, prepares, releases, publishes and
// destroys; the audio thread runs processBlock, which takes the engine lock
// only by try-lock and never allocates, frees or waits.
class HostAudioProcessor : public juce::AudioProcessor, public juce::AudioPlayHead
{
public:
    static constexpr int maxTracks = 128;
    static constexpr uint64_t masterTrackId = 1;

    HostAudioProcessor();
    ~HostAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "HostProcessor"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // The play head every hosted plug-in receives; audio and worker threads.
    juce::Optional<juce::AudioPlayHead::PositionInfo> getPosition() const override;

    //==============================================================================
    // Renders one block into the device buffer (inputs on entry, outputs on
    // return). Called with the engine lock held, by processBlock and by the
    // offline export. Virtual so tests can stand a signal in for the tracks.
    // A block larger than the prepared one renders in prepared-size pieces.
    virtual void renderBlock (juce::AudioBuffer<float>& buffer);

    // The track in slot 0..127, null for any other index.
    Track* getTrack (int index) const noexcept;
    // Message thread: the playback notes (in seconds) of the current track,
    // or one process-wide empty list when that slot holds no track.
    const juce::MidiMessageSequence& getSelectedTrackNotes() const;

    // Held by the audio callback for a whole block (try-lock only); every
    // other holder (preparation, plug-in swaps, project load, offline
    // export) takes it blocking.
    juce::CriticalSection& getEngineLock() noexcept { return engineLock; }

    //==============================================================================
    // The selected track: setInstrument acts on it and live MIDI (typed
    // notes, the control server) plays on it. Clamped to 0..127; stored on the
    // message thread, loaded by the block render.
    void setCurrentTrack (int index) noexcept;
    // Prepares the instance (null: none) outside the engine lock, swaps it
    // into the current track under the lock, then releases the previous one
    // through the one deleter. Message thread.
    void setInstrument (std::unique_ptr<juce::AudioPluginInstance> instance);
    // The same for a given track (0..127); nothing for any other index.
    void setTrackInstrument (int trackIndex, std::unique_ptr<juce::AudioPluginInstance> instance);
    std::atomic<int32_t> currentTrackIndex{0};

    // Set by the shell while its main window exists: a new hosted instrument
    // stays silent until the shell opens its editor (or 5 s have passed).
    std::atomic<bool> expectInstrumentEditor{false};

    //==============================================================================
    // Hosted plug-in preparation (engine/hosting/; message thread, or inside
    // the engine's own preparation under the engine lock). Crashed plug-ins
    // are never prepared, configured or released again.
    void prepareInstrumentPlugin (Track& track);
    void prepareEffectSlotPlugin (EffectSlot* slot);
    // Every master slot: a hosted plug-in through prepareEffectSlotPlugin, a
    // built-in one (or a crashed plug-in's dry copy) for the rate and block.
    void prepareMasterEffectPlugins();
    // prepareTrackPlugins for each of the 128 slots.
    void prepareAllTrackPlugins();
    void captureInstrumentAuxBusGeometry (juce::AudioProcessor* instrument, Track& track);
    // True when the instrument's aux buses changed and it was prepared again.
    bool refreshInstrumentAuxOutputBuses (int trackIndex);
    void reapplyInstrumentAuxOutputBuses();
    void reapplyHostedSidechainConfigs();
    // The channels of a render scratch set's output.
    static constexpr int renderScratchChannels = 2;

    //==============================================================================
    // Plug-in latency, reset and scratch capacity (engine/hosting/; message thread).
    // Registers the latency listener with every hosted plug-in and republishes
    // the graph when a track's or the master's latency differs from the plan;
    // while an export holds the engine it only marks the refresh pending.
    void refreshLatencyPlanIfChanged();
    // A track's latency as the plan sees it: 0 when frozen, else the hosted
    // instrument's latency plus, unless the chain is bypassed, the chain's.
    static int32_t trackLatencySamples (const Track& track);
    // As the plan's track latency, but also for a frozen track.
    static int32_t trackPluginLatencySamples (const Track& track);
    // Reads and clears the flag of a graph republication skipped during an export.
    bool takeDeferredGraphRebuild() noexcept;
    void resetAllPlugins();
    // Grows every render scratch set's wide instrument buffer (never shrinks).
    void ensureRenderScratchWideCapacity (int channels);
    std::atomic<bool> deferredLatencyRefresh{false};

    //==============================================================================
    // Track commands. The drain runs once per block under the engine lock.
    void applyTrackCommand (const Virodad::TrackCommand& command) noexcept;
    void drainTrackCommands() noexcept;

    Virodad::TrackCommandBlock trackCommands;

    // Bit i set while the track in slot i monitors its input. Hand-off: the
    // audio thread writes with atomic OR / AND, anyone reads. Plain values:
    // nothing to retire.
    std::array<std::atomic<uint64_t>, 2> monitorMask{};

    //==============================================================================
    // Previews (engine/playback/Previews.cpp): material auditioned without
    // touching the project. The preview track slot changes only under the
    // engine lock (see PreviewTrackSlot). The MIDI preview player is guarded
    // by its spin lock, held for a few assignments; the block render
    // try-locks it. The preview track mask goes through four odd/even
    // sequenced slots; a mask stays in force until stopPreviewPlayback (or the
    // render ending the MIDI preview) marks it consumed. Plain values: nothing
    // to retire.
    struct PreviewMidiEvent
    {
        double beat = 0.0;
        juce::MidiMessage message;
    };
    // Takes the track over; it plays a C major triad for `durationSeconds`
    // on the master, replacing any earlier preview track.
    void startTrackPresetPreview (std::unique_ptr<Track> track, double durationSeconds);
    void startPreviewPlayback (std::vector<PreviewMidiEvent> events, double loopLengthBeats);
    // The MIDI preview's play position in beats, -1 while none plays.
    double getMidiPreviewPosition() const;
    void setPreviewTrackMask (const std::vector<int>& trackIndices);
    // Audio thread: the newest mask not yet consumed; false when none applies.
    bool readPreviewTrackMask (TrackSet& mask) const noexcept;
    // Audio thread, live blocks: the MIDI preview's due events into the
    // block's MIDI at the engine tempo (looping over its length, ending
    // itself after its last event or when the transport plays). Returns
    // true when the transport's playing ended it in this block.
    bool advanceMidiPreview (juce::MidiBuffer& blockMidi, int numSamples, double sampleRate,
                             bool transportPlaying) noexcept;
    // Audio thread, live blocks, around advanceMidiPreview: the preview's
    // notes reach the live-MIDI target and the armed tracks; once it is
    // stopped (the voice-reset flag) or ended by playback, those tracks end
    // their held notes, which the preview's own note-offs never will.
    void endStoppedPreviewVoices (bool endedByPlayback) noexcept;
    void notePreviewListeners (int liveMidiTarget) noexcept;
    // Audio thread, live blocks: the track-preset preview into the master.
    void renderTrackPresetPreview (int numSamples, double bpm, double beat) noexcept;
    // Under the engine lock the preview track leaves the engine; it is
    // destroyed after the lock, its built-in instrument's voices ended first.
    void releasePreviewTrack();

    // The track whose instrument plays previews and auditions: a sample,
    // beats or clip preview and the live notes of the piano roll and the rack
    // (-1 none; the render clamps it to 0..127), and whether a sample preview
    // loops. Single atomics stored on the message thread before the preview
    // or note starts; the block render only loads them. Nothing to retire.
    std::atomic<int32_t> auditionTrack{-1};
    // One exchange of the audition track, nothing else.
    void setAuditionTrack (int trackIndex) noexcept { auditionTrack.exchange ((int32_t)trackIndex); }
    std::atomic<bool> previewLooping{false};

    Virodad::PreviewTrackSlot previewTrack;
    struct MidiPreviewPlayer
    {
        mutable juce::SpinLock lock;
        std::vector<PreviewMidiEvent> events;
        size_t nextIndex = 0;
        double positionBeats = 0.0;
        double lengthBeats = -1.0;
        bool active = false;
        TrackSet listeners; // audio thread only: tracks given its notes since their voices last ended
    };
    MidiPreviewPlayer midiPreview;
    struct PreviewMaskSlot
    {
        std::atomic<uint64_t> sequence{0};
        std::array<std::atomic<uint64_t>, 2> words{};
    };
    std::array<PreviewMaskSlot, 4> previewMaskSlots;
    std::atomic<uint64_t> previewMaskWritten{0};
    std::atomic<uint64_t> previewMaskConsumed{0};

    // The visual mixer's picture of every track's output, fed by the mixdown,
    // and the widths it narrows tracks to (their hand-offs are in their headers).
    TrackAnalysisTap analysisTap;
    TrackStereoWidthTable stereoWidths;

    //==============================================================================
    // Live MIDI (engine/midi/). Hand-off: the live buffer, the device queue
    // and the track-note queue each have their own lock, which the block
    // render only try-locks once per live block; what it cannot take waits
    // for a later block. The audio thread frees nothing it takes: see
    // MidiHandOverQueue. The held-note list is message-thread only.
    void queueLiveMidi (const juce::MidiMessage& message);
    void queueDeviceMidi (const juce::MidiMessage& message, const juce::String& deviceName);
    // Records the held note and queues the message for the track; a note-off
    // whose note-on is still queued cancels both.
    void sendTrackNote (int trackIndex, int source, const juce::MidiMessage& message);
    // Arrays of 128, passed zeroed by the caller (see HeldNoteList::read).
    void getHeldNotes (int trackIndex, int highestSource, float* velocities, int32_t* channels,
                       float* velocitiesAll) const;
    // The track's next render ends the notes it holds; other indices do nothing.
    void stopTrackNotes (int trackIndex);
    // Audio thread: one message into the track's record ring. Without an
    // anchor the entry says it has none (its other anchor fields keep what the
    // slot held); a timestamp of 0 says the message carried no arrival time.
    static void writeTimestampedMidiRecord (Track& track, const uint8_t* bytes, int count, double beat,
                                            double deviceTimestampSeconds,
                                            const Track::MidiInputAnchor* anchor) noexcept;
    // Audio thread, once per live segment after its stages: the recordable
    // live and device MIDI of record-armed tracks into their record rings.
    void captureRecordedMidi (const BlockTransport& transport, const std::array<TrackRenderPlanEntry, 128>& plan,
                              const Virodad::DeviceMidiEntry* deviceMessages, int deviceMessageCount,
                              const juce::MidiBuffer* liveMidi) noexcept;
    // The MIDI capture switch (message thread): on while a take records MIDI,
    // so the render fills the record rings of armed tracks.
    void setMidiCaptureEnabled (bool on) noexcept { midiCaptureEnabled.store (on, std::memory_order_release); }
    bool isMidiCaptureEnabled() const noexcept { return midiCaptureEnabled.load (std::memory_order_acquire); }
    std::atomic<bool> midiCaptureEnabled{false};
    // Audio thread, live blocks: the three queues into this block.
    void takeLiveMidiForBlock (juce::MidiBuffer& blockMidi) noexcept;

    juce::CriticalSection liveMidiLock;
    juce::MidiBuffer liveMidiBuffer; // under liveMidiLock; every event at sample 0
    Virodad::MidiHandOverQueue<Virodad::DeviceMidiEntry> deviceMidiQueue;
    Virodad::MidiHandOverQueue<Virodad::TrackNoteEntry> trackNoteQueue;
    Virodad::HeldNoteList heldNotes;

    //==============================================================================
    // Payload publication and deferred retirement (message thread).
    void publishMasterEffectChain();
    void retireNode (std::shared_ptr<void> node);
    void armNodeRetireDrain();

    // A slot removed from the master chain goes to the retire bin, never
    // straight to delete: a render may still be using it. The caller's
    // pointer is empty afterwards.
    void retireEffectSlot (std::unique_ptr<EffectSlot>& slot);
    void setNodeRetireDrainSuspended (bool suspended);
    // Drains run so far (message thread; read by tests).
    int getNodeRetireDrainRunCount() const noexcept { return nodeRetireDrainRuns; }

    // Completed rendered blocks; stamps every retired payload and node.
    std::atomic<uint64_t> blocksCompleted{0};

    // Returns blocksCompleted; given to every payload slot and retire bin.
    const std::function<uint64_t()> blocksCompletedProvider;

    //==============================================================================
    // Musical time (message thread). publishMusicalTime skips maps equal to
    // the last published ones; otherwise it updates the tempo and meter
    // atomics and the message-thread copies, then publishes both maps.
    void publishMusicalTime (Virodad::TempoMap tempoMap, Virodad::MeterMap meterMap);
    void setTempo (double bpm);
    void setTimeSignatureNumerator (int32_t numerator);
    void setTimeSignatureDenominator (int32_t denominator);

    // Re-derives every track's note timing under the current tempo map.
    void rebuildAllPlaybackNotes();

    // The last published maps (message thread).
    const Virodad::TempoMap& getTempoMap() const noexcept { return tempoMapCopy; }
    double beatsToSeconds (double beat) const noexcept { return tempoMapCopy.beatToSeconds (beat); }
    const Virodad::MeterMap& getMeterMap() const noexcept { return meterMapCopy; }

    // Hand-off: publishMusicalTime publishes immutable maps; the render loads
    // the audio view once per block. Retire rule: the replaced maps are freed
    // on the message thread by the next publication once 2 more blocks have
    // completed (PublishedPayload; the retire drain does not visit this slot).
    PublishedPayload<const Virodad::MusicalTimeMaps> musicalTime;

    // Set by both time-signature setters; the metronome render clears it and
    // restarts its click counting.
    std::atomic<bool> meterChanged{false};

    //==============================================================================
    // The track in that slot zeroes its delay line before its next delay
    // step, so nothing delayed from before is heard; other indices are ignored.
    void requestTrackDelayLineClear (int trackIndex) noexcept;

    // The sample position of a live event that arrived at `eventSeconds` (wall clock), less the
    // latency; `fellBack` tells whether the snapshot could not be used (BlockSegmentPlan.cpp).
    static double liveEventSampleOffset (const Virodad::TransportSnapshotFields* snapshot, double eventSeconds,
                                         double fallbackPosition, double latencySamples, bool& fellBack) noexcept;

    // Song export (engine/export/SongExport.cpp): renders the song or a range offline into one
    // WAV, FLAC or MP3 file; blocks the calling thread, never the message or audio thread.
    // `pluginsPrepared` and `engineRetires` are a headless render's (as ExportSession::Options).
    using ExportFold = Virodad::ExportFold;
    bool exportSongToWavFile (const juce::File& file, std::function<bool (double)> progress, juce::String& errorMessage,
                              double startSeconds, double endSeconds, int32_t bitDepth, double sampleRate, bool flac,
                              bool mp3, int32_t mp3BitRate, int32_t soloTrackIndex, bool dither, ExportFold fold,
                              bool realtime, bool pluginsPrepared = false, bool engineRetires = false);
    // Range length: 0 when start >= end, plus the 2-second tail when asked.
    double getExportLengthSeconds (double startSeconds, double endSeconds, bool withTail);

    //==============================================================================
    Virodad::EngineStateSnapshot readStateSnapshot() const noexcept;

    bool isIdleSkipEnabled() const noexcept { return idleSkipEnabled; }
    // The rate and block the engine was last prepared at, for any thread: an export's thread prepares
    // the engine while the window runs, and juce's getSampleRate()/getBlockSize() are plain fields that
    // prepare writes, read only by the thread that prepares.
    double getEngineSampleRate() const noexcept { return currentSampleRate; }
    int getEngineBlockSize() const noexcept { return currentBlockSize; }
    // The open device's input and output latency in samples (0 without one),
    // stored by the shell at each device change; read by takes and the mixer.
    std::atomic<int> deviceInputLatencySamples{0};
    std::atomic<int> deviceOutputLatencySamples{0};

    // Master effect chain: slots owned here, guarded by masterChainLock on the
    // message thread. Hand-off: publishMasterEffectChain publishes the
    // pointers; the render and the command drain read masterChain's audio
    // view. Retire rule: the replaced list is freed 2 completed blocks later
    // on the message thread (PublishedPayload; the engine's own slots are
    // compacted by their next publish); removed slots go to retireNode.
    juce::OwnedArray<EffectSlot> masterEffectSlots;
    juce::SpinLock masterChainLock;
    PublishedPayload<EffectChainPayload> masterChain;

    // Transport values. Hand-off: the transport mutators store them on the
    // message thread, the callback and the play head load them; single
    // atomics, so nothing to retire.
    std::atomic<bool> playing{false};
    std::atomic<bool> recording{false};
    std::atomic<int64_t> positionSamples{0};
    void setRecordingActive (bool active) noexcept { recording.store (active); }
    // The tempo is the first point of the published tempo map (or the value
    // given to setTempo); numerator and denominator are the meter at bar 0,
    // used before any maps are published and by the metronome.
    std::atomic<double> tempo{120.0};
    std::atomic<int32_t> timeSigNumerator{4};
    std::atomic<int32_t> timeSigDenominator{4};
    std::atomic<double> tuningReference{440.0};

    OutputDeclicker outputDeclicker;

    // Offline export: while exportInProgress, prepareToPlay is deferred; while
    // liveCallbackSuspended, the callback outputs silence and drains nothing.
    std::atomic<bool> exportInProgress{false};
    std::atomic<bool> liveCallbackSuspended{false};
    std::atomic<bool> offlineRendering{false};
    // Project load: while set, the callback outputs silence and drains
    // nothing, so a load may build tracks with the engine lock released in
    // between. Clearing it arms the retire drain. Message or load thread.
    std::atomic<bool> projectLoadInProgress{false};
    void setProjectLoadInProgress (bool loading);
    // Every track reset and detached under the engine lock, the graph
    // republished, the detached instruments freed after the lock. Message thread.
    void resetAllTracks();
    // Set by a device change on the message thread while an export runs, taken by the export's end on
    // its own thread: the rate and size are written before it is set.
    std::atomic<bool> deferredPreparePending{false};
    double deferredSampleRate = 0.0;
    int deferredBlockSize = 0;

    // Render worker count setting: -1 automatic, 0 none, at most 32.
    std::atomic<int> renderWorkerCountSetting{-1}; // the settings set it; each block reads it
    // Workers of an offline render beside its own thread, or -1 to follow the
    // setting above. Written on the message thread before a render starts.
    int offlineRenderWorkers = -1;

    //==============================================================================
    // Engine graph: routes, render stages, sidechains, master bus and latency
    // plan. Hand-off: publishEngineGraph builds a new immutable snapshot on the
    // message thread under the graph lock and publishes it into engineGraph;
    // the render loads its audio view once per block (null: none yet).
    // Retire rule: a replaced snapshot is freed on the message thread 2
    // completed blocks later (PublishedPayload).
    using EngineRouting = Virodad::EngineRouting;
    using RenderStage = Virodad::EngineRouting::RenderStage;
    using EngineGraphSnapshot = Virodad::EngineGraphSnapshot;
    using LatencyPlan = Virodad::LatencyPlan;

    void publishEngineGraph();
    void rebuildEngineGraph() { publishEngineGraph(); }
    // The whole routing build from the 128 track slots (null = empty), their
    // published chains and the engine's input channel table; `routing.master`
    // must be set first. Message thread.
    static void buildRouting (EngineRouting& routing, const std::array<Track*, maxTracks>& tracks,
                              const HostAudioProcessor& engine);

    // A copy of the current graph's plan; all zeros before the first graph.
    LatencyPlan getLatencyPlan() const;

    PublishedPayload<EngineGraphSnapshot> engineGraph;
    uint64_t graphGeneration = 0;          // under the graph lock
    std::atomic<bool> graphChanged{false}; // set by every publication; the render clears it
    std::atomic<uint32_t> deviceInputsInUse{0};
    Virodad::EngineRouting::InputTable inputChannelTable; // message thread

    // The bus of the metronome, test tone and previews, delayed by the longest
    // path plus the master chain's latency. Sized under the engine lock; the
    // render honours the clear request before its next use of the line.
    int32_t alignedBusDelayLength = 0;
    juce::AudioBuffer<float> alignedBusDelayLine{2, 2};
    int32_t alignedBusWritePos = 0;
    std::atomic<bool> alignedBusClearRequested{false};

    // Once per block after the tracks (audio thread): clicks the metronome
    // into the render's aligned bus; `endPosition` is where the transport
    // stands after the block. outputAlignedBus delays and outputs the bus.
    void renderMetronomeIntoAlignedBus (const BlockTransport& transport, const Virodad::BlockSegmentPlan& plan,
                                        int64_t endPosition) noexcept;

    //==============================================================================
    // Metronome and count-in clicks (engine/metronome/). The settings are
    // atomics the message thread stores and the render loads once per block.
    // The click memories belong to the render; play and stop only raise
    // metronomeResetRequested, which the next metronome render consumes.
    void renderMetronome (const BlockTransport& transport, juce::AudioBuffer<float>& bus, int32_t beatsPerBar,
                          int64_t endPosition) noexcept;
    void renderMetronomeWithMaps (const BlockTransport& transport, juce::AudioBuffer<float>& bus,
                                  int64_t samplesPlayedBefore, int64_t endPosition) noexcept;

    std::atomic<bool> metronomeEnabled{false};
    std::atomic<float> metronomeVolume{0.5f};
    std::atomic<bool> accentFirstBeat{true};
    std::atomic<bool> metronomeResetRequested{false};
    int64_t lastClickPosition = -1000000;      // transport position of the last click; render only
    int64_t samplesPlayed = 0;                 // samples rendered while playing; render only
    int64_t lastClickSamplesPlayed = -1000000; // samplesPlayed at the last click; render only

    //==============================================================================
    // Block segments: the render cuts each block at loop wraps, stops and tempo
    // points. The transport snapshot is written by every live block and read
    // lock-free by other threads (sequence counter; nothing to retire).
    using BlockSegmentRequest = Virodad::BlockSegmentRequest;
    using BlockSegment = Virodad::BlockSegment;
    using BlockSegmentPlan = Virodad::BlockSegmentPlan;
    using TransportSnapshot = Virodad::TransportSnapshot;

    TransportSnapshot transportSnapshot;

    //==============================================================================
    // Transport (message thread, inside a sanctioned transport-mutation scope).
    // Hand-off: the mutators store atomics that the block render and the play
    // head load; the render writes the position, playing and stoppedAtEnd
    // back. The doubles below the atomics are written only here and read by
    // the render. Plain values, nothing to retire.
    enum StopMode : int32_t
    {
        stopTwoStage = 0,
        stopReturnToStart = 1,
        stopStayWhereStopped = 2,
        stopReturnToPlayStart = 3
    };

    void play();
    void stop();
    void setPlayPositionSeconds (double seconds);
    double getSongLengthSeconds() const;
    // One track of the song rendered offline into a 32-bit float stereo WAV
    // file (engine/export/TrackFreeze.cpp); blocks the calling worker thread.
    bool renderTrackFreezeToWavFile (int trackIndex, const juce::File& file,
                                     const std::function<bool (double)>& progress, juce::String& errorMessage,
                                     double& lengthSeconds);

    // Ends the MIDI preview; with `raiseVoiceReset` the next block resets the
    // voices, and the flag's previous value is returned.
    bool stopPreviewPlayback (bool raiseVoiceReset);
    std::atomic<bool> previewVoiceReset{false}; // consumed by the next block
    // Silences every instrument: built-in ones at once under the engine lock,
    // hosted ones at their next block.
    void silenceAllInstruments();

    std::atomic<bool> stoppedAtEnd{false}; // the render stopped at the song end
    // Counts the times the render reached the song end, stopping or looping
    // back; only the render writes it, readers compare it with a value they kept.
    std::atomic<uint32_t> songEndPasses{0};
    std::atomic<bool> playStarted{false};      // consumed by the next block
    std::atomic<int64_t> pendingSeek{-1};      // -1 none; consumed by the render
    std::atomic<double> lastStopSeconds{-1.0}; // -1 while playing
    std::atomic<bool> transportDiscontinuity{false};
    std::atomic<double> songEnd{0.0};
    std::atomic<bool> songEndValid{false};
    double songEndBeat = -1.0;   // explicit song end from the project; -1 none
    double playCursorBeat = 0.0; // the project's play cursor
    int32_t stopMode = stopTwoStage;
    std::atomic<double> playStartSeconds{-1.0};                                       // -1 before the first play
    std::array<std::atomic<int64_t>, 3> renderMarkers{{{-1000000}, {0}, {-1000000}}}; // kept by the block render
    LoopStateManager loopState;
    // The user's piano-roll interaction preferences, which the piano rolls
    // read; written by the shell. Message thread only.
    Virodad::PianoRollInteractionSettings pianoRollInteraction;

    // Project switches stored by the state-to-engine sync (message thread)
    // and loaded by the render and the metronome. Single atomics or plain
    // values the render does not read: nothing to retire.
    // The metronome switches are declared with the metronome render above.
    std::atomic<bool> loopEnabled{false};
    double songStartBeat = 0.0;

    // The engine's own request for a new graph (raised, for example, by a
    // device input table change during an export); returned and cleared.
    bool takeGraphDirtyFlag() noexcept { return graphDirtyRequested.exchange (false); }
    std::atomic<bool> graphDirtyRequested{false};

    // The export session's own transport, used by the play head while offlineRendering.
    std::atomic<bool> offlinePlaying{false};
    std::atomic<int64_t> offlinePositionSamples{0};

    //==============================================================================
    // Master bus: layout, bus buffer and output renderer. applyMasterLayout
    // reshapes the bus and the renderer under the engine lock (the renderer's
    // first switch from stereo before it, since binaural preparation
    // allocates), then republishes the graph that carries the bus description.
    void applyMasterLayout (int layoutId);

    // The first device output the master bus (and the aligned bus) goes to;
    // 0 when negative or not below the device's channel count. Hand-off: one
    // atomic int written by the mixer, read once per block; nothing to retire.
    std::atomic<int32_t> masterOutputChannel{0};

    int masterLayoutId = 0;       // 0..4, under the engine lock
    int masterLayoutChannels = 2; // the layout's channel count
    juce::AudioBuffer<float> masterBus{2, 1};
    MasterOutputRenderer masterOutput;
    // Raised by a layout change: the master gain jumps to its target at the next block.
    std::atomic<bool> masterVolumeChanged{false};
    // Per track: whether its surround gains of the last block may be ramped from.
    std::array<bool, maxTracks> surroundGainsValid{};

    // The stereo widths of `stereoWidths`; the mixdown ramps to a new width across one segment.
    void setTrackStereoWidth (int trackIndex, float width) noexcept;
    // 1.0 for an index outside 0..127.
    float getTrackStereoWidth (int trackIndex) const noexcept;

    //==============================================================================
    // Meters and taps. The audio thread writes them (see EngineMeterBank,
    // OutputTap and MonitorTap for their hand-offs); views read them lock-free.
    EngineMeterBank meterBank;
    OutputTap outputTap;
    MonitorTap monitorTap;

    // Audio thread, after the master chain: meters the master bus and feeds the output tap.
    void meterAndTapMaster (int numSamples) noexcept;
    // Audio thread, once the output is final.
    void pushMonitorTap (const juce::AudioBuffer<float>& buffer) noexcept { monitorTap.push (buffer); }

    int readOutputTap (int64_t& position, float* left, float* right, int capacity) const noexcept
    {
        return outputTap.read (position, left, right, capacity);
    }
    std::pair<float, float> getMasterMeterLevels() const noexcept { return meterBank.getMasterMeterLevels(); }
    std::pair<float, float> getMasterRmsSlow() const noexcept { return meterBank.getMasterRmsSlow(); }
    std::pair<float, float> getMasterRmsFast() const noexcept { return meterBank.getMasterRmsFast(); }
    std::pair<float, float> getTrackMeterLevels (int t) const noexcept { return meterBank.getTrackMeterLevels (t); }
    std::pair<float, float> getTrackRmsSlow (int t) const noexcept { return meterBank.getTrackRmsSlow (t); }
    std::pair<float, float> getTrackRmsFast (int t) const noexcept { return meterBank.getTrackRmsFast (t); }
    std::pair<float, float> getTrackSecondaryPeaks (int t) const noexcept
    {
        return meterBank.getTrackSecondaryPeaks (t);
    }
    // The strip meters' second readings: RMS over a 300 ms window, VU with its 65 ms needle time constant.
    std::pair<float, float> getMasterRmsLevels() const noexcept { return meterBank.getMasterRmsSlow(); }
    std::pair<float, float> getMasterVuLevels() const noexcept { return meterBank.getMasterRmsFast(); }
    std::pair<float, float> getTrackRmsLevels (int t) const noexcept { return meterBank.getTrackRmsSlow (t); }
    std::pair<float, float> getTrackVuLevels (int t) const noexcept { return meterBank.getTrackRmsFast (t); }
    // Changes whenever MIDI reaches the track; only changes mean anything.
    int32_t getTrackMidiActivity (int t) const noexcept { return meterBank.getTrackMidiActivity (t); }
    // The master bus's per-speaker peaks (linear); returns how many it wrote, at most `capacity`.
    int getMasterChannelLevels (float* destination, int capacity) const noexcept
    {
        return meterBank.readMasterChannelPeaks (destination, capacity);
    }
    // The output renderer fell back from the chosen surround output (discrete) or binaural rendering.
    bool isDiscreteFallbackActive() const noexcept { return masterOutput.isDiscreteFallback(); }
    bool isBinauralFallbackActive() const noexcept { return masterOutput.isBinauralUnavailable(); }
    // The surround monitor mode (Virodad::MasterOutputMode); message thread, read by the next block.
    void setMasterOutputMode (int mode) { masterOutput.setMode (juce::jlimit (0, 2, mode)); }
    int getMasterOutputMode() const noexcept { return masterOutput.getMode(); }

    //==============================================================================
    // The render (audio thread, under the engine lock; workers for track jobs).

    // Stores the normalised setting and starts workers when the resolved
    // parallelism is above 1 (message thread).
    void setRenderWorkerCount (int setting);
    static int sanitizeRenderWorkerCount (int setting) noexcept;
    // An offline render with this many workers (0..32) beside the thread that
    // renders, however few: unlike a live setting, one worker already shares
    // the stages. Negative: follow the setting. Starts the workers (message thread).
    void setOfflineRenderWorkerCount (int workers);
    // -1 (any negative) automatic: min(processors - 1, 4), at least 1; else the setting.
    static int resolveRenderParallelism (int setting) noexcept;

    // Master volume, linear 0..1.5; master pan -1..1 (message thread). The
    // first block after a volume change jumps to it; automation and other
    // changes move by at most 1.0 per 5 ms.
    void setMasterVolume (float linear);
    void setMasterPan (float pan);
    std::atomic<float> masterVolume{1.0f};
    std::atomic<float> masterPan{0.0f};
    std::atomic<float> automatedMasterVolume{-1.0f}; // -1 while not automated

    // Start-up options, written once on the message thread before the device
    // opens and only read afterwards, so plain atomics are the whole hand-off.
    // The gain factor (0 at or below -100 dB) trims every track's signal on
    // its way into the effect chain. Exit-after-play is read by the shell,
    // which quits once the render has counted a pass through the song end.
    void setPreEffectGainDb (float db) noexcept;
    std::atomic<float> preEffectGainDb{0.0f};
    std::atomic<float> preEffectGainLinear{1.0f};
    std::atomic<bool> exitAfterPlay{false};
    std::atomic<int> forcedMidiChannel{0}; // 0: the incoming channel stays, 1..16 replaces it
    // Live MIDI as the engine takes it in: the forced channel applied to a
    // channel message (writer side, never on the audio thread).
    juce::MidiMessage withForcedChannel (const juce::MidiMessage& message) const;

    // Raised by the render when an effect slot starts reporting latency (or
    // the master chain's state changes); the message thread's latency
    // refresh exchanges it to false and rebuilds the latency plan. A plain
    // flag: nothing to retire.
    std::atomic<bool> latencyRefreshRequested{false};

    // Render counters read by the views and the tests.
    std::atomic<int64_t> idleSkippedTracks{0};
    // Live blocks the stopped engine slept through (tracks and master chain not rendered).
    std::atomic<int64_t> idleSleptBlocks{0};
    std::array<std::atomic<int32_t>, maxTracks> trackNonFiniteCount{};
    std::atomic<int32_t> masterNonFiniteCount{0};
    std::atomic<int64_t> brokenStageCount{0}; // stages skipped because the graph was not in order
    int64_t masterNonFiniteSource = 0;

    // The set of tracks that stay audible while tracks are soloed: soloed
    // tracks, everything they feed, and everything that feeds a soloed bus.
    TrackSet computeSoloAudibleSet (const EngineRouting* routing) const noexcept;

    // Clears the routed input buffers of the set's tracks before a segment.
    static void clearBusInputs (const TrackSet& set, juce::AudioBuffer<float>* routedInputs, int numSamples) noexcept;

    void planTrackRenders (BlockRenderContext& context, const BlockTransport& transport,
                           const EngineGraphSnapshot* graph) noexcept;
    TrackRenderResult renderTrack (BlockRenderContext& context, const TrackRenderJob& job,
                                   const StageRenderContext& stage) noexcept;
    // prepareScratch false leaves the scratch's clearing and the bus input's
    // copy to prepareTrackScratch on the thread that renders the job, so
    // the buffer is written first where it is used.
    TrackRenderJob makeTrackRenderJob (int trackIndex, TrackRenderScratch& scratch, const BlockTransport& transport,
                                       const juce::AudioBuffer<float>* routedInputs,
                                       bool prepareScratch = true) noexcept;
    void prepareTrackScratch (const TrackRenderJob& job, const juce::AudioBuffer<float>* routedInputs) noexcept;
    void renderStageSerial (BlockRenderContext& context, const int* trackIndices, int count,
                            const StageRenderContext& stage) noexcept;
    // A rendered track's own finish (fader, delay compensation, width, its
    // meters and display values): it touches only that track's state, so it
    // runs on the thread that rendered the track, right after the render.
    void finishTrackOutput (const TrackRenderResult& result, const StageRenderContext& stage) noexcept;
    // The shared part, in stage order on the stage owner's thread: the MIDI
    // it sent, its extra outputs and its routes into the sums.
    // deferred: where the plain adds of the track buffer are gathered (null: added now).
    void mixdownTrack (const TrackRenderResult& result, const StageRenderContext& stage,
                       Virodad::DeferredMixAdds* deferred = nullptr) noexcept;

    // Message thread, under the engine lock: prepares the track's hosted and
    // built-in instrument, its beats engine and its effect slots for the
    // current rate and block size (hosted plug-ins with 4 x the block size),
    // and hooks the instrument's and beats engine's routing changes to
    // publishEngineGraph.
    void prepareTrackPlugins (int trackIndex);
    void prepareMidiEffectSlots (Track& track);
    // releaseResources of every master slot's hosted plug-in that has not crashed (engine lock held).
    void releaseMasterEffectPlugins();

    // Message thread: the track in slot `from` moves to `to`, those between
    // shift one place towards `from`; every per-track record of the engine
    // moves with its track. Nothing for equal or invalid slots.
    void moveTrack (int from, int to, bool republish);

    // MIDI leaving the engine. drainMidiOutRing (message thread) sends events
    // without a device name to midiOutput in one buffer and named ones to
    // midiOutCallback, up to maxEvents per call.
    Virodad::MidiOutRing midiOutRing;
    std::function<void (const juce::MidiBuffer&)> midiOutput;
    std::function<void (const juce::String&, const juce::MidiBuffer&)> midiOutCallback;
    void drainMidiOutRing (int maxEvents);
    // Audio thread, the ring's one writer: false (and counted as dropped) when
    // 4096 events are unread.
    bool pushMidiOutEvent (const Virodad::MidiOutEvent& event) noexcept;
    // A track's queued MIDI into the ring in order, its overflow counted as
    // dropped; the scratch's list is empty afterwards.
    void flushScratchMidiOut (TrackRenderScratch& scratch) noexcept;

    // Per-track render state and counters, by slot.
    const TrackRenderState& getTrackRenderState (int index) const noexcept;
    const std::array<TrackRenderPlanEntry, maxTracks>& getRenderPlan() const noexcept;
    RenderWorkerPool& getRenderWorkerPool() noexcept;
    int64_t getLateStages() const noexcept;
    int64_t getStallRounds() const noexcept;
    // Where slot t's render scratch keeps its track audio (read only): a
    // prepare for a smaller block leaves it where it was.
    const float* getRenderScratchAudio (int t) const noexcept;

    //==============================================================================
    // Master automation and beats device notes (block render; the master
    // lanes are published with the engine-wide publications below).
    // Every lane with points, valued at the beat, into the list (no allocation).
    static void evaluateAutomationLanes (const std::vector<AutomationLane>& lanes, double beat,
                                         AutomationValueList& list) noexcept;
    // Master slot mix and pan values onto the published master chain.
    static void applyMasterAutomationValues (const AutomationValueList& list, const EffectChainPayload& chain) noexcept;
    // Sum of the slot latencies over the slots that are not muted and, when any
    // slot is soloed, are soloed (message thread; a null chain counts 0).
    static int effectChainLatency (const EffectChainPayload* chain) noexcept;
    // The master chain's slots over the master bus: the track slot loop with
    // its meters in the engine's bank under the master (-1), no sidechain and
    // hosted effects' MIDI into the MIDI-out ring. The first bad slot's id, or 0.
    int64_t renderMasterEffectSlots (const EffectChainPayload& chain, juce::AudioBuffer<float>& master,
                                     juce::MidiBuffer& slotMidi, const juce::MidiBuffer* trackMidi, bool keepSlotMidi,
                                     double bpm, double sampleRate, const TransportInfo& transportInfo,
                                     bool loopWrapInSegment, int loopWrapOffset) noexcept;
    // Under the engine lock, before a beats engine goes away: note-offs for
    // the notes it still holds on MIDI output devices and other tracks.
    void releaseBeatsDeviceNotes (BeatsEngine* beats) noexcept;
    // Under the engine lock (no block renders meanwhile): a short message for
    // the track of that uid at `sampleOffset` of its next block's routed
    // input. An unknown or empty uid drops it; never allocates.
    void queueRoutedMessageToTrack (const char* trackUid, const juce::MidiMessage& message, int sampleOffset) noexcept;

    //==============================================================================
    // MIDI routing and non-finite source lookups (engine/mixing/).

    // Every track the source track's MIDI routers reach, directly or through
    // the routers of the tracks they reach; never the source itself. Any
    // thread that may read the published MIDI-effect chains; no allocation.
    TrackSet midiRoutedTracks (int sourceTrack, const EngineGraphSnapshot& graph) const noexcept;

    struct NonFiniteSourceInfo
    {
        int kind = 0; // 0 none, 1 instrument stage, 2 an effect slot, 3 the effect chain as a whole
        int64_t sourceId = 0;
        int slotIndex = -1; // -1 when the slot is gone
        juce::String slotName;
    };

    // What last produced non-finite audio on the track, or on the master (message thread).
    NonFiniteSourceInfo nonFiniteSourceInfo (int trackIndex) const;
    NonFiniteSourceInfo masterNonFiniteSourceInfo() const;

    //==============================================================================
    // Engine-wide publications (message thread; engine/publication/).
    // Hand-off: the lanes and the write mask are immutable payloads that the
    // render loads once per block. Retire rule: a replaced payload is freed on
    // the message thread 2 completed blocks later (PublishedPayload). The
    // listen mask and the trims are single 32-bit stores read once per block.
    void publishMasterAutomationLanes();
    void publishAutomationWriteMask (std::vector<Virodad::AutomationWriteMask::Entry> entries);
    void publishInputChannelTable (juce::StringArray names, juce::Array<int> channels);
    void publishInputListenMask (uint32_t mask);
    void publishInputTrimDb (int inputIndex, float db);

    static constexpr int maxInputTrims = 32;
    std::vector<AutomationLane> masterAutomationLanes; // the engine's own lanes, message thread
    PublishedPayload<const std::vector<AutomationLane>> masterAutomation;
    PublishedPayload<const Virodad::AutomationWriteMask> automationWriteMask;
    std::atomic<uint32_t> inputListenMask{0};
    std::array<std::atomic<float>, maxInputTrims> inputTrimDb{};
    // Set by a table change during an offline export; the session republishes the graph.
    std::atomic<bool> graphRepublishAfterExport{false};

    //==============================================================================
    // Control setters (message thread): each stores atomics the next block reads.
    void startCountIn() noexcept;
    void stopCountIn() noexcept;
    void startTestTone() noexcept;
    void stopTestTone() noexcept;
    // Raises the voice-reset flag (returning its previous value) and the position-jump flag.
    // Asks the next live block to end every track's voices and to resync as
    // after a jump; the voice-reset flag's previous value is returned.
    bool requestPlaybackReset() noexcept;
    // Render side of the voice-reset flag: every track ends its held notes in
    // its next render.
    void takeVoiceReset() noexcept;
    bool hasMasterAutomation (const juce::String& parameterId) const;
    // Message thread: the first of the engine's own master lanes with this id,
    // or null; the master's counterpart of Track::findAutomationLane.
    AutomationLane* findMasterAutomationLane (const juce::String& parameterId);
    // Whether a row's automation holds points for the id: -1 the master, 0..127
    // a track; any other row, an empty id or a missing track answers false.
    bool hasAutomation (int trackIndex, const juce::String& parameterId) const;

    std::atomic<bool> countInActive{false};
    std::atomic<int64_t> countInElapsedSamples{0};
    std::atomic<int64_t> countInLastClickSamples{-1000000}; // -1000000: none
    std::atomic<bool> testToneEnabled{false};
    // Notes followed from the pitch of the first input channel join the live
    // MIDI while this flag and the converter's own are both set. Both start
    // cleared and nothing in the program sets them yet.
    std::atomic<bool> pitchToMidiActive{false};
    PitchToMidiConverter pitchToMidi;
    std::atomic<double> testTonePhase{0.0};
    std::atomic<double> testToneFrequency{440.0};
    std::atomic<bool> voiceResetRequested{false};   // consumed by the next block
    std::atomic<bool> positionJumpRequested{false}; // consumed by the next block

    //==============================================================================
    // Audio recording (engine/recording/). Hand-off: the message thread clears
    // recordingActive (or a lane's armed flag) and then waits for
    // captureInProgress (or the lane's captureInFlight) to clear before it
    // re-shapes, frees or closes anything; the audio thread raises the
    // in-flight flag before it looks at the armed flags again. The capture
    // buffers are allocated when a lane is armed, so capture never allocates.
    static constexpr int maxCaptureLanes = 16;
    int startAudioRecording (const std::vector<CaptureLaneRequest>& requests, bool onlyWhilePlaying,
                             double maxTakeSeconds, bool streamTakesToDisk);
    bool stopAudioRecording();
    bool disarmCaptureLanes (int timeoutMs);

    juce::AudioBuffer<float> getCaptureLaneTake (int lane) const;
    int getCaptureLaneNumChannels (int lane) const noexcept;
    int getCaptureLaneLength (int lane) const noexcept;
    void copyCaptureLaneRange (juce::AudioBuffer<float>& dest, int destStart, int srcStart, int numSamples,
                               int lane) const;
    juce::File getCaptureLaneTakeFile (int lane) const;
    void clearCaptureLaneTakeFile (int lane);
    juce::File getCaptureLaneStreamFile (int lane) const;
    int getCaptureLaneTrackIndex (int lane) const noexcept;
    bool isCaptureLaneTruncated (int lane) const noexcept;
    // Samples of the lane's last take that did not fit its capacity (logged at stop).
    int64_t getCaptureLaneDroppedSamples (int lane) const noexcept;

    // Audio thread, once per live block after the input trims.
    void feedCaptureLanes (const juce::AudioBuffer<float>& inputs, bool transportPlaying) noexcept;

    std::atomic<bool> recordingActive{false};
    std::atomic<bool> captureInProgress{false};
    std::atomic<bool> captureOnlyWhilePlaying{true};
    std::array<AudioRecordingLane, maxCaptureLanes> captureLanes;
    int32_t captureLaneCount = 0;

    //==============================================================================
    // Offline render sessions (engine/export/). Called under the engine lock
    // by the session on its own thread while the live callback is suspended.
    // `plugins` false: every instrument and slot is already prepared at this rate and block and has
    // not played since; only the engine's own buffers and threads are prepared.
    void prepareForOfflineRender (double sampleRate, int blockSize, bool plugins = true)
    {
        prepareLocked (sampleRate, blockSize, plugins);
    }
    // Clears the render's per-block memories, smoothing and buffers and resets every instrument and slot.
    void resetForOfflineRender();
    // Runs a preparation deferred during an export, once, with the last format asked for.
    void applyDeferredPrepare();
    std::shared_ptr<std::atomic<bool>> getAliveToken() const { return aliveToken; }
    // The MIDI a hosted instrument (and every hosted MIDI effect of its
    // track) is reset with when the track's resetRequested flag is raised.
    // Hand-off: stored under the engine lock (message thread), read by the
    // render under the same lock; a copy, nothing to retire. Until set, the
    // reset is all-notes-off, all-sound-off and reset-controllers on 16 channels.
    void setInstrumentResetMidi (const juce::MidiBuffer& data);

    // Hand-off: set and cleared by the session under the engine lock; the
    // track render reads it. The target belongs to the session's caller.
    std::atomic<const Virodad::FreezeTarget*> freezeTarget{nullptr};
    // The target when it names this track and has a buffer (the track then renders live).
    const Virodad::FreezeTarget* freezeTargetFor (int trackIndex) const noexcept;
    // Copies the track's post-chain signal of this segment into the target at the segment's song position.
    static void captureFreeze (const TrackRenderJob& job, const Virodad::FreezeTarget& target) noexcept;

private:
    struct RenderState;
    friend class RenderWorkerPool;

    void prepareRenderState (double sampleRate, int maximumBlockSize, bool plugins = true);
    void skipTrackRender (BlockRenderContext& context, int trackIndex, const BlockTransport& transport) noexcept;
    bool isTrackOutputAudible (int trackIndex) noexcept;
    bool canSkipIdleTrack (const TrackRenderJob& job) const noexcept;
    void renderStage (BlockRenderContext& context, const int* trackIndices, int count, const StageRenderContext& stage,
                      int parallelism) noexcept;
    // With `graphAsleep` the master chain is not run (the stopped engine's sleep).
    // One block no larger than the render buffers were prepared for.
    void renderPreparedBlock (juce::AudioBuffer<float>& buffer);
    void renderMasterSection (const BlockTransport& transport, bool graphAsleep = false) noexcept;
    // The stopped engine's sleep (engine/render/IdleSleep.cpp), render thread.
    // A reason to render in full that the block's flags give, read before the
    // block consumes them.
    bool idleWakeFlags (bool playingNow) const noexcept;
    // Something the last plan holds may sound without input or notes, or
    // cannot be judged (a hosted plug-in): the engine stays awake.
    bool idleBlockedByTracks() const noexcept;
    // After a block: counts quiet samples and decides whether the next block sleeps.
    void updateIdleSleep (const juce::AudioBuffer<float>& device, int numSamples, double sampleRate, const void* graph,
                          bool slept, bool wakeReason) noexcept;
    // A sleeping block: true every so often, when the tracks are planned again.
    bool idleRecheckDue (int numSamples, double sampleRate) noexcept;
    // A track's output at or above this counts as sound for the sleep.
    static float idleThreshold() noexcept;
    void applyMasterPanAndGain (const BlockTransport& transport, float volume, float pan) noexcept;
    void renderStages (BlockRenderContext& context, const EngineGraphSnapshot& graph,
                       const StageRenderContext& stage) noexcept;
    void tellPlaybackStopped (const BlockTransport& transport) noexcept;
    void releaseRoutedNotesOfSkippedTracks (const EngineGraphSnapshot& graph) noexcept;
    void fillInputBuffers (const juce::AudioBuffer<float>& buffer, int n, bool offline) noexcept;
    void shiftInputBuffers (int by, int remaining) noexcept;
    void mixEffectSlotOutput (const EffectSlot& fx, const juce::AudioBuffer<float>& audio,
                              const TrackRenderResult& result, float muteFrom, float muteTo,
                              const StageRenderContext& stage) noexcept;
    void mixSurroundRoute (juce::AudioBuffer<float>& master, const juce::AudioBuffer<float>& source, int n, int offset,
                           float level, const Virodad::SurroundPanGains& from,
                           const Virodad::SurroundPanGains& to) noexcept;
    void trimAndMeterInputs (juce::AudioBuffer<float>& buffer, int channels, int n, bool offline) noexcept;
    void buildMonitorBus (const juce::AudioBuffer<float>& buffer, int channels, int n, bool offline) noexcept;
    void mixMonitorBus (int n) noexcept;
    void addTestTone (int n, double rate) noexcept;
    void outputAlignedBus (juce::AudioBuffer<float>& device, int firstChannel, int32_t delay, bool playing,
                           int n) noexcept;
    void deliverRouterOutboxes (const TrackSet& sources, const TrackSet& rendered) noexcept;
    static const EngineRouting::ExtraSource* findExtraSource (const EngineRouting& routing, int kind, int trackIndex,
                                                              int outputIndex) noexcept;
    void mixExtraSource (const EngineRouting::ExtraSource& source, const juce::AudioBuffer<float>& audio,
                         TrackRenderScratch* scratch, int numSamples, float muteFrom, float muteTo,
                         const StageRenderContext& stage) noexcept;

    std::unique_ptr<RenderState> render;

    // A live block in preview mode: what its transport and its runs carry,
    // and where its run ends (seconds from the preview start, -1 none).
    struct PreviewBlockPlan
    {
        bool mode = false;
        uint32_t kind = 0;
        double startSeconds = 0.0, endSeconds = -1.0;
        bool loop = false;
        double boundarySeconds = -1.0;
        int64_t loopEndSamples = -1; // remembered for the next block
        const LoopStateManager::SamplePreviewPayload* sample = nullptr;
        const LoopStateManager::MidiPreviewPayload* midi = nullptr;
        int32_t track = -1;
        uint64_t contentId = 0;
    };
    PreviewBlockPlan planPreviewBlock (int64_t startPosition, double rate, bool playing) const noexcept;
    void fillPreviewTransport (BlockTransport& transport, const PreviewBlockPlan& preview) const noexcept;

    // Registered with every hosted plug-in; a latency change only triggers
    // the updater, which refreshes the plan on the message thread. Removed
    // from every plug-in the engine still holds when it is destroyed.
    struct LatencyRefreshUpdater;
    struct LatencyChangeListener;
    std::unique_ptr<LatencyRefreshUpdater> latencyUpdater; // outlives the listener that triggers it
    std::unique_ptr<LatencyChangeListener> latencyListener;
    void forEachHostedPlugin (const std::function<void (juce::AudioProcessor&)>& visit);

    // Track resets (engine/midi/TrackMidiReset.cpp), audio thread.
    void serveTrackResetRequests (const BlockTransport& transport) noexcept;
    bool resetHostedInstrument (Track& track, bool useStoredResetData) noexcept;
    void fillResetMidi (juce::MidiBuffer& buffer, bool useStoredResetData) const noexcept;
    void releaseRemovedMidiEffects (const EngineGraphSnapshot* graph) noexcept;
    Virodad::MidiRouterOutbox routerOutboxOf (int trackIndex, TrackRenderScratch& scratch,
                                              const EngineGraphSnapshot* graph) noexcept;
    juce::MidiBuffer& releasedMidiOf (int trackIndex) noexcept;
    juce::MidiBuffer instrumentResetMidi; // under the engine lock
    bool instrumentResetMidiSet = false;

    void prepareLocked (double sampleRate, int maximumBlockSize, bool plugins = true);
    void runNodeRetireDrain();
    void publishStateSnapshot() noexcept;
    bool anythingWaitsForRetirement() const noexcept;
    void rescaleLoopForTempoChange (double ratio);
    void publishMeterIfSingle (int32_t numerator, int32_t denominator);

    bool idleSkipEnabled = true;

    // Retired nodes (removed slots, replaced processors). Hand-off: the
    // message thread retires nodes here only after nothing the audio thread
    // can reach names them. Retire rule: freed on the message thread by the
    // periodic drain once blocksCompleted has moved on by 2 (NodeRetireBin).
    NodeRetireBin nodeRetireBin;
    bool nodeRetireDrainArmed = false;                 // message thread only
    int nodeRetireDrainRuns = 0;                       // message thread only
    std::atomic<bool> nodeRetireDrainSuspended{false}; // set by the project-load thread

    std::array<std::unique_ptr<Track>, maxTracks> tracks;

    // Copies of the maps last published to musicalTime (message thread).
    Virodad::TempoMap tempoMapCopy;
    Virodad::MeterMap meterMapCopy;

    // Set by a prepare (message or export thread), read by the render and the views.
    std::atomic<double> currentSampleRate{44100.0};
    std::atomic<int> currentBlockSize{512};

    // Silencing messages built on preparation: per channel all notes off, all
    // sound off and reset all controllers; the second also with a note-off for
    // every note.
    juce::MidiBuffer silenceControllersMidi;
    juce::MidiBuffer silenceAllNotesMidi;

    bool playedPreviousBlock = false; // audio thread

    Virodad::EngineStateSnapshotRing stateSnapshots;

    juce::CriticalSection engineLock;

    // Captured by delayed callbacks; false once the engine is being destroyed.
    std::shared_ptr<std::atomic<bool>> aliveToken;

    // Engine graph: held for a whole build and publication; never taken by the audio thread.
    juce::CriticalSection graphLock;
    void alignTrackDelays (const LatencyPlan& plan);
    void alignEffectSlotDelayLines();
    void prepareMasterBus (double sampleRate, int maximumBlockSize);
};

// The single producer of the engine's track commands (message thread): the
// newest value per kind and target wins once the ring has overflowed into
// the parameter slots; false when the command was dropped.
bool enqueueTrackCommand (HostAudioProcessor& engine, const Virodad::TrackCommand& command);
