#pragma once

#include "effects/framework/InternalEffectProcessor.h"
#include "engine/EngineSerials.h"
#include "engine/VstModulationBridge.h"
#include "realtime/ModulatorEngine.h"
#include "realtime/PublishedPayload.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

// One audio effect of a track chain or of the master chain: a hosted plug-in
// or a built-in processor, with the slot's dry/wet mix and wet pan, a dry
// path delayed by the slot's latency, its modulators and scratch buffers
// sized at preparation so that processing never allocates.
//
// Threads: the sync creates, configures and prepares a slot on the message
// thread under the engine lock; `process` runs on the audio thread or on the
// one render worker that renders the slot's track. A removed slot is freed
// only through the engine's retire path.
class EffectSlot
{
public:
    // Widest buffer a slot is handed: the largest master layout.
    static constexpr int maxBufferChannels = 12;
    // Widest hosted plug-in that is still called.
    static constexpr int maxHostedChannels = 31;

    EffectSlot() = default;
    ~EffectSlot();

    EffectSlot (const EffectSlot&) = delete;
    EffectSlot& operator= (const EffectSlot&) = delete;

    // One block, in place: mix, pan, the latency-aligned dry signal and the
    // sidechain handed in through `sidechainSource`. Audio thread.
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, double bpm,
                  const TransportInfo* transport) noexcept;
    void processInternal (juce::AudioBuffer<float>& buffer, double bpm, const TransportInfo* transport) noexcept;
    void processHosted (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                        const juce::AudioBuffer<float>* sidechain) noexcept;

    // Delays every channel the line holds by `dryDelaySamples`.
    void applyDryDelay (juce::AudioBuffer<float>& buffer) noexcept;

    // Message thread, under the engine lock.
    void prepare (double sampleRate, int blockSize);
    void prepareHostedChannelBuffers (int blockSize);
    // When the sidechain routing changed: releases and prepares the plug-in again.
    void reprepareHostedPlugin (double sampleRate, int blockSize);
    // A hosted slot's bridge is created when missing and bound to its
    // plug-in; a built-in or empty slot lets its bridge go.
    void rebindModulationBridge();
    // Every route of the slot's modulators off (their settings kept), for the
    // sync to bind again: routes into a bridge must not outlive its values.
    void resetModulationTargets();

    // Render thread, around process(): the modulators add onto the
    // processor's own values of this block (a hosted plug-in's read through
    // its bridge, then written back modulated), and afterwards its own
    // values return, so modulation never builds up from block to block.
    void runModulation() noexcept;
    void endModulation() noexcept;
    void release();

    // The latency the slot's processor reports now (0 or more).
    int latencySamples() const;

    // Sizes and empties the dry line for latency `samples`; false when the
    // line could not be allocated (the slot is left as it was).
    bool alignDryDelay (int samples);

    // A slot takes part in its chain when it is not muted, no slot of the chain
    // is soloed or it is soloed itself, and it has something to run.
    bool hasProcessor() const noexcept;

    juce::AudioPluginInstance* hostedPlugin = nullptr; // owned; freed through destroyPluginInstance
    juce::PluginDescription description;
    juce::String uid = juce::Uuid().toString();
    int64_t serial = (int64_t)takeEngineSerial(); // the slot id that track commands name
    juce::String name = "Effect";
    uint32_t colour = 0xff808080;
    float mix = 1.0f; // wet amount 0..1, set by command
    float pan = 0.0f; // wet pan -1..1, set by command
    float lastSentMix = 1.0f;
    float lastSentPan = 0.0f;
    juce::AudioBuffer<float> dryDelayLine{2, 1};
    int32_t dryDelayWritePos = 0;
    int32_t dryDelaySamples = 0; // the latency the dry line applies
    float mixOverride = std::numeric_limits<float>::quiet_NaN(); // automation, this block only
    float panOverride = std::numeric_limits<float>::quiet_NaN();
    // The mix and pan (0..1) that automation gave the last block, -1 when it
    // gave none: stored by the audio thread, loaded by the rack's readings on
    // the message thread, each value whole on its own (relaxed).
    std::atomic<float> reportedMix{-1.0f};
    std::atomic<float> reportedPan{-1.0f};
    std::atomic<bool> muted{false};
    std::atomic<bool> soloed{false};
    juce::String slotText;
    int64_t sidechainSourceId = 0; // 0 none
    juce::String sidechainSourceName;
    // Resolved by the graph on its publisher's thread, read by the render:
    // track slot, 128 + device input, -1 none.
    std::atomic<int32_t> sidechainSourceIndex{-1};
    int32_t sidechainChannels = 0;     // key channels of the hosted plug-in's bus 1 in use
    int32_t mainIns = 0;
    int32_t mainOuts = 0;
    bool sidechainActive = false;
    bool isBuiltIn = false;
    juce::String builtInTypeId;
    std::unique_ptr<InternalEffectProcessor> builtInProcessor;
    juce::String builtInText;
    bool latencyReported = false;
    bool crashed = false; // only ever goes from false to true
    // Kept by the sync (message thread): what the slot's state asked for and
    // what became of it; the audio thread never reads these.
    juce::String iconFileName;
    bool loadFailed = false; // the hosted plug-in could not be created; not retried until the path changes
    juce::String loadError;
    bool modulatorsPanelOpen = false;
    bool autoMuted = false;     // set and cleared only by the shell's auto-mute of failed plug-ins
    ModulatorEngine modulators; // drives the effect's parameters
    juce::var modulatorState;
    // 0 until the sync has bound the modulators, and again once a rebind of
    // the bridge has disconnected them: the sync's next pass binds them anew.
    uint64_t modulationTargetsVersion = 0;
    std::unique_ptr<VstModulationBridge> bridge;
    juce::AudioBuffer<float> scratchA; // dry copy and the mix-zero bypass
    juce::AudioBuffer<float> scratchB; // sidechain key channels
    juce::AudioBuffer<float> scratchC; // extra channels of wide plug-ins
    const juce::AudioBuffer<float>* sidechainSource = nullptr; // this block only; consumed by process

private:
    void configureHosted (double sampleRate, int blockSize);
    void keepDryCopy (const juce::AudioBuffer<float>& buffer) noexcept;
    void runHostedWithChannels (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples) noexcept;
    void runHostedWithSidechain (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                 const juce::AudioBuffer<float>* sidechain, int numSamples) noexcept;
    bool runHosted (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
};

// Wet pan of a stereo slot: left = cos((pan + 1) pi / 4), right = sin(...);
// exact at both ends. The centre applies no pan at all (see process).
struct SlotPanGains
{
    float left = 1.0f;
    float right = 1.0f;
};
SlotPanGains slotPanGains (float pan) noexcept;

// A published effect chain: the slots in chain order, no null entries. The
// slots are owned elsewhere and outlive every payload that names them,
// because removed slots are retired, never deleted in place.
using EffectChainPayload = std::vector<EffectSlot*>;

// The first slot of the chain with this id, or null (also for no chain).
inline EffectSlot* findEffectSlot (const EffectChainPayload* chain, int64_t serial) noexcept
{
    if (chain == nullptr)
        return nullptr;

    for (auto* slot : *chain)
        if (slot != nullptr && slot->serial == serial)
            return slot;

    return nullptr;
}

// Message thread: ties an effect or MIDI-effect slot's modulators and bridge to the engine's
// block count (once), so what the render may still read of them is freed only after it moved on.
template <typename Slot> void timeSlotByEngineBlocks (Slot& slot, const std::function<uint64_t()>& blocksCompletedProvider)
{
    if (!slot.modulators.blocksCompletedProvider)
        slot.modulators.setBlocksCompletedProvider (blocksCompletedProvider);
    if (slot.bridge != nullptr && !slot.bridge->blocksCompletedProvider)
        slot.bridge->blocksCompletedProvider = blocksCompletedProvider;
}

// Message thread: the owned slots as a new chain payload, published to `target`. Each slot is
// timed by the engine's blocks first, so what the render may still read of its modulators and
// bridge is freed only once the render has moved on.
void publishEffectChainPayload (const juce::OwnedArray<EffectSlot>& slots, PublishedPayload<EffectChainPayload>& target,
                                const std::function<uint64_t()>& blocksCompletedProvider);

// Bit i set when slot i (i < 64) has a hosted plug-in that crashed. A seam for
// tests: no render or maintenance path asks for the mask as a whole.
uint64_t crashedSlotMask (const EffectChainPayload& chain) noexcept;
