#pragma once

#include "Common/MusicalTime.h"
#include "engine/AutomationValueList.h"
#include "engine/master/SurroundPanner.h"
#include "engine/midi/MidiOutRing.h"
#include "engine/playback/LoopStateManager.h"
#include "engine/routing/EngineGraphSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

class Track;
class HostAudioProcessor;

namespace Virodad
{
struct DeviceMidiEntry;
struct TrackNoteEntry;
} // namespace Virodad

using TrackSet = Virodad::TrackSet;

// The records of one block's render. All of them live on the block render's
// stack or in engine members sized on preparation; none allocates while a
// block renders.

// The transport of one segment (or of the whole block, for planning).
struct BlockTransport
{
    int32_t numSamples = 0;
    double sampleRate = 44100.0;
    double bpm = 120.0;
    double startSeconds = 0.0, endSeconds = 0.0;
    double loopStartSeconds = 0.0, loopEndSeconds = -1.0;
    bool playing = false;
    bool offline = false;
    bool previewActive = false;
    uint32_t previewKind = 0;
    int32_t previewTrack = -1;
    TrackSet previewTrackMask;
    // The preview's range in seconds (end -1: open), the clip it plays (0:
    // none) and, for a sample preview, its payload (the block's one load).
    double previewStartSeconds = 0.0, previewEndSeconds = -1.0;
    uint64_t previewContentId = 0;
    const LoopStateManager::SamplePreviewPayload* samplePreview = nullptr;
    const LoopStateManager::MidiPreviewPayload* midiPreview = nullptr; // the preview's note sequence
    bool soloActive = false;
    TrackSet soloMask;
    bool positionJumped = false;
    bool loopWrapInSegment = false;
    int32_t loopWrapOffset = -1;
    bool flushNotes = false;
    bool keepHeldNotes = false;
    int32_t inputOffset = 0;
    double startBeat = 0.0;
    const Virodad::TempoMap* tempoMap = nullptr;
    const Virodad::MeterMap* meterMap = nullptr;
    bool moreSegmentsFollow = false;
    bool loopEnabled = false;

    // The beat of endSeconds: through the tempo map when it has tempo changes,
    // else at the segment's constant tempo.
    double endBeat() const noexcept;
};

// Which slots render this block and how; rebuilt by the planning step.
struct TrackRenderPlanEntry
{
    int32_t trackIndex = -1;
    Track* track = nullptr;
    bool hasSoundSource = false, hasSampleAudio = false, hasBeatsClips = false, hasClipAutomation = false,
         hasRenderedNoteAudio = false;
    bool monitor = false, recordArmed = false, inputStereo = true;
    int32_t inputChannelIndex = -1;
    float inputGainDb = 0.0f;
    float instrumentOutputGainDb = 0.0f, instrumentOutputPan = 0.0f;
    bool effectChainBypassed = false;
    float effectChainOutputGainDb = 0.0f;
    float volume = 1.0f, pan = 0.0f, volumeScale = 1.0f;
    float surroundAzimuthDeg = 0.0f, surroundElevationDeg = 0.0f, surroundWidthDeg = 60.0f, surroundLfeSend = 0.0f;
    int32_t outputChannelCount = 2;
    int32_t graphTrackValue = 0; // the latency-compensation delay the graph gives the track
    bool hasRoutedInput = false, hasAutomationLanes = false, hasMidiEffects = false;
    bool isSamplePreviewTrack = false;
    bool render = false, fading = false, soloFeeder = false;
    // Nothing hosted on the track: no instrument, instrument bridge, effect or MIDI effect.
    bool noHostedProcessors = false;
};

// The sizes a render scratch set, or the pool of them, was made for.
struct RenderScratchGeometry
{
    int32_t outputChannels = 0, blockSize = 0, wideChannels = 0;
    bool operator== (const RenderScratchGeometry&) const = default;
};

// What one track's render holds on to while its stage runs; indexed by the
// job's position inside its stage, not by track.
struct TrackRenderScratch : Virodad::MidiOutSink
{
    // MIDI this track sends out, moved into the engine's ring by the stage's
    // serial post-pass (a worker never writes the ring).
    std::vector<Virodad::MidiOutEvent> midiOutEvents; // 256, sized on preparation
    int32_t midiOutCount = 0, midiOutDropped = 0;
    // Takes the next of the 256 entries; a full list counts an overflow.
    bool queueMidiOutEvent (const char* deviceName, const juce::MidiMessage& message,
                            int sampleOffset) noexcept override;

    juce::MidiBuffer instrumentMidi, midiEffectMidi, instrumentMidiCopy, effectChainMidi, spareMidi;
    juce::MidiBuffer mergedMidi; // the segment's clip notes merged into instrumentMidi

    bool heldNoteFlushPending = false;
    int32_t loopWrapNoteOffSample = -1;
    bool loopWrapUsesLiveTable = false;
    uint16_t loopWrapChannelMask = 0;
    bool keepLiveTableAtWrap = false;
    uint16_t keepLiveMask = 0;

    juce::AudioBuffer<float> trackBuffer, instrumentBuffer, instrumentScratchBuffer, spareBuffer;

    // Drum rows the beats engine rendered on their own, for the mixdown.
    static constexpr int maxRowOutputs = 24;
    std::array<juce::AudioBuffer<float>, maxRowOutputs> rowOutputs;
    std::array<uint8_t, maxRowOutputs> rowWroteAudio{};

    // The hosted instrument's aux buses (first pair each), taken from the wide
    // buffer by the render and sent on by the mixdown; flags say which were
    // written this segment.
    static constexpr int maxAuxOutputs = 16;
    std::array<juce::AudioBuffer<float>, maxAuxOutputs> auxOutputs;
    std::array<uint8_t, maxAuxOutputs> auxWroteAudio{};
    // The samples the aux outputs and the wide buffer were allocated for: a
    // short segment shrinks them, and a later longer one grows them back
    // within their allocations.
    int auxPreparedSamples = 0, wideSamples = 0;
    // What the set was last sized for. A render narrows the wide buffer to the
    // instrument it serves, so its own channel count says nothing about room.
    RenderScratchGeometry geometry;

    float instrumentCpuLoad = -1.0f;

    struct SlotMeter
    {
        const void* slot = nullptr;
        int32_t slotIndex = -1;
        float peakLeft = 0.0f, peakRight = 0.0f;
        int32_t kind = 0; // 0 bypassed pass-through, 1 processed, 2 skipped
    };
    std::array<SlotMeter, 64> slotMeters{};
    int32_t slotMeterCount = 0, slotMeterOverflow = 0;

    struct SlotTiming
    {
        const void* slot = nullptr;
        int32_t slotIndex = -1;
        float load = -1.0f; // share of the segment's real time, -1 not measured
    };
    std::array<SlotTiming, 64> slotTimings{};
    int32_t slotTimingCount = 0, slotTimingOverflow = 0;

    AutomationValueList automationValues;
    bool hasTrackAutomation = false;

    // Message thread: every buffer sized for blocks of `block` samples, of
    // `outputs` channels (the wide one `wide`), keeping allocations that are
    // large enough, and MIDI room for a busy block.
    void resize (int outputs, int block, int wide);
    // Audio thread: makes the track buffer channels x numSamples without
    // allocating while it fits what preparation gave it.
    void clearForJob (int channels, int numSamples) noexcept;
};

// The render's scratch sets with the geometry they were made for.
struct RenderScratchPool
{
    std::vector<TrackRenderScratch> sets; // one per position inside a stage
    // Wide channels only ever grow: re-preparing a narrower plug-in costs nothing.
    RenderScratchGeometry geometry{0, 0, 16};
};

// Message thread, under the engine lock: the first `count` sets (at most 128)
// that were made for other sizes are resized; then the pool keeps the sizes.
void resizeRenderScratchSets (RenderScratchPool& pool, int outputs, int block, int wide, int count);

// A track's rendered segment, handed to the mixdown.
struct TrackRenderResult
{
    int32_t trackIndex = -1;
    Track* track = nullptr;
    juce::AudioBuffer<float>* trackBuffer = nullptr;
    TrackRenderScratch* scratch = nullptr;
    int32_t numSamples = 0;
    float panGainLeft = 1.0f, panGainRight = 1.0f, volumeGain = 1.0f;
    float volumeAutomationValue = -1.0f, panAutomationValue = -2.0f;
    bool previewActive = false, meteringSuspended = false;
    int32_t inputOffset = 0;
    int32_t graphTrackValue = 0;
    bool muteRampToZero = false, soloFeeder = false;

    // The surround position after automation, and what automation made of it
    // for display (-1000: not automated).
    float surroundAzimuth = 0.0f, surroundElevation = 0.0f, surroundWidth = 60.0f, surroundLfe = 0.0f;
    float surroundAzimuthValue = -1000.0f, surroundElevationValue = -1000.0f, surroundWidthValue = -1000.0f,
          surroundLfeValue = -1000.0f;
};

// One track's work for one segment.
struct TrackRenderJob
{
    int32_t trackIndex = -1;
    Track* track = nullptr;
    const TrackRenderPlanEntry* entry = nullptr;
    const BlockTransport* transport = nullptr;
    TrackRenderScratch* scratch = nullptr;

    bool valid() const noexcept
    {
        return trackIndex >= 0 && trackIndex < 128 && track != nullptr && transport != nullptr && scratch != nullptr
               && entry != nullptr;
    }
};

// Per-track state the render keeps across blocks (owned by the engine).
struct TrackRenderState
{
    // Mixdown smoothing; -1 = unset (the next segment starts at its target).
    float smoothedLeft = -1.0f, smoothedRight = -1.0f, smoothedVolume = -1.0f;
    float smoothedFade = 1.0f, smoothedMute = 1.0f;
    float instrumentLoad = 0.0f; // smoothed share of the block's real time the instrument takes
    Virodad::SurroundPanGains lastSurroundGains; // the speaker gains of the last segment

    // Instrument output gain and pan stage.
    float instrumentGainDbNow = 0.0f, instrumentPanNow = 0.0f;
    float instrumentGainRampFrom = std::numeric_limits<float>::quiet_NaN();
    float instrumentPanRampFrom = std::numeric_limits<float>::quiet_NaN();
    float instrumentGainAutomation = std::numeric_limits<float>::quiet_NaN();
    float instrumentPanAutomation = std::numeric_limits<float>::quiet_NaN();

    bool skippedThisBlock = false;
    bool liveTableInUse = false; // the track rendered since its live held-note table was last cleared
    float peakLeft = 0.0f, peakRight = 0.0f; // post-fader peak of the last segment
    int64_t nonFiniteSource = 0;             // -1 instrument stage, -2 effect chain, else a slot id
};

// One per block, on the block render's stack.
struct BlockRenderContext
{
    HostAudioProcessor* engine = nullptr;
    std::array<const Track*, 128> lastSeenSkipped{};
    TrackSet implicitSolo;
};

// One per segment, shared by every stage of it.
struct StageRenderContext
{
    const BlockTransport* transport = nullptr;
    const std::array<TrackRenderPlanEntry, 128>* plan = nullptr;
    TrackRenderScratch* scratches = nullptr;
    int scratchCount = 0;
    const juce::MidiBuffer* liveMidi = nullptr;
    int32_t liveMidiTarget = -1; // the track the live buffer plays on besides armed ones (-1 none)
    // This block's device messages and track notes (first segment only, live blocks only).
    const Virodad::DeviceMidiEntry* deviceMidi = nullptr;
    int32_t deviceMidiCount = 0;
    const Virodad::TrackNoteEntry* trackNotes = nullptr;
    int32_t trackNoteCount = 0;
    int32_t midiChannelOverride = 0;
    bool meteringSuspended = false;
    const juce::AudioBuffer<float>* deviceInput = nullptr;
    int32_t segmentOffset = 0; // the segment's first sample inside the device block
    const Virodad::EngineGraphSnapshot* graph = nullptr;
    juce::AudioBuffer<float>* routedInputs = nullptr; // 128, one per track slot
    juce::AudioBuffer<float>* masterBus = nullptr;
    juce::AudioBuffer<float>* deviceOutputs = nullptr;

    // What tracks that feed sidechains sent out this block, by slot (written
    // by their mixdown, read by later stages), and silence for the rest.
    juce::AudioBuffer<float>* trackOutputs = nullptr;
    bool* trackOutputWritten = nullptr;
    const juce::AudioBuffer<float>* silence = nullptr;

    // Device input n in both channels (32 of them), from the segment's first
    // sample, for sidechains and modulator inputs; only where present.
    const juce::AudioBuffer<float>* inputBuffers = nullptr;
    const bool* inputPresent = nullptr;

    // What the user is recording now; null when nothing is (loaded once per block).
    const Virodad::AutomationWriteMask* automationWriteMask = nullptr;

    // Raised when a slot starts reporting latency (the engine's flag).
    std::atomic<bool>* latencyRefresh = nullptr;

    // What a sidechain or modulator input of `sourceIndex` reads: a track's
    // output of this block (silence until written), 128 + n device input n
    // (silence when absent), null for a negative index.
    const juce::AudioBuffer<float>* sourceBuffer (int sourceIndex) const noexcept;
};
