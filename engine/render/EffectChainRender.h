#pragma once

#include "engine/EffectSlot.h"
#include "engine/metering/EngineMeterBank.h"
#include "engine/render/RenderRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>

// A chain of effect slots run over one buffer for one segment: slot mute and
// solo, the per-block modulation step, the slot's processing, load and peak
// per slot, and the first slot that left non-finite or runaway audio. The
// track chain records its meters in the render scratch; the master chain
// has no scratch and no sidechain.
namespace Virodad
{
// What a chain run leaves in its buffer: checked when a processed slot's
// output was cleared if non-finite and nothing but silence was written after
// it; that output's peak over `samples` when peakValid. The track's render
// then needs neither pass again.
struct ChainOutput
{
    bool checked = false;
    bool peakValid = false;
    int samples = 0;
    float peakLeft = 0.0f, peakRight = 0.0f;
};

struct EffectChainRun
{
    juce::AudioBuffer<float>* buffer = nullptr;
    juce::MidiBuffer* slotMidi = nullptr;
    const juce::MidiBuffer* trackMidi = nullptr; // copied into slotMidi per slot unless keepSlotMidi
    bool keepSlotMidi = false;
    double bpm = 120.0;
    double sampleRate = 44100.0;
    const TransportInfo* transportInfo = nullptr;
    bool loopWrapInSegment = false;
    int loopWrapOffset = -1;
    TrackRenderScratch* meters = nullptr; // null: nothing recorded in a scratch
    EngineMeterBank* meterBank = nullptr; // the master chain meters straight into the bank under track -1
    const StageRenderContext* stage = nullptr; // sidechain sources; null: no sidechains (the master)
    MidiOutSink* midiOut = nullptr;            // MIDI that hosted effects produce
    ChainOutput* output = nullptr;             // null: not wanted
};

// The buffer a slot's sidechain reads: a track's output of this block once
// written (else silence), silence for a device input, none without a source.
const juce::AudioBuffer<float>* sidechainSourceBuffer (const StageRenderContext* stage, const EffectSlot& slot) noexcept;

// Returns the id of the first slot whose output had to be cleared, or 0.
int64_t renderEffectSlots (const EffectChainPayload& chain, const EffectChainRun& run) noexcept;

// The first 64 slots that reported latency after their last render, one bit each.
uint64_t slotsReportingLatency (const EffectChainPayload& chain) noexcept;

// After a render: each slot notes whether it reports latency now; true when one
// of the first 64 started to since `before` was taken, so the plan is refreshed.
bool slotsStartedReportingLatency (const EffectChainPayload& chain, uint64_t before) noexcept;

// Slot mix and pan automation (kinds 16-19) into the slot's overrides.
void applyEffectSlotMixPanAutomation (EffectSlot& slot, int kind, float value) noexcept;

// One automation value for a slot: mix or pan, a hosted parameter (set
// without counting as the user's gesture) or a built-in parameter by id.
// A built-in slot takes its pending state first when applyPending is set.
// Returns the index of the built-in parameter it set, or -1.
int applyEffectSlotAutomation (EffectSlot& slot, const AutomationValueList::Entry& entry,
                               bool applyPending = true) noexcept;

// The per-block automation marks of built-in processors: parameters that
// automation set this block hold their value as a modulation value, those it
// set last block and not this one are released (-1).
// Audio and MIDI effect processors both carry the marks.
template <typename Processor> void beginAutomationMarks (Processor& processor) noexcept
{
    processor.modulatedNow.clear();
}

template <typename Processor> void markAutomatedParameter (Processor& processor, int parameter, float value) noexcept
{
    if (parameter < 0 || parameter >= maxModulatableParameters)
        return;
    processor.modulatedNow.set (parameter);
    processor.modulationValues.store ((size_t)parameter, std::clamp (value, 0.0f, 1.0f));
}

template <typename Processor> void endAutomationMarks (Processor& processor) noexcept
{
    for (int p = 0; p < maxModulatableParameters; ++p)
        if (processor.modulatedLastBlock.test (p) && !processor.modulatedNow.test (p))
            processor.modulationValues.store ((size_t)p, -1.0f);
    processor.modulatedLastBlock = processor.modulatedNow;
}

// Transport stop: no parameter stays held by automation. The caller holds the
// engine lock, so no render sees a half-cleared set.
template <typename Processor> void resetAutomationMarks (Processor& processor) noexcept
{
    processor.modulationValues.fill (-1.0f);
    processor.modulatedNow.clear();
    processor.modulatedLastBlock.clear();
}

// Slot meters and timings of a rendered track into the engine's slot meters.
void publishSlotMeters (EngineMeterBank& bank, int track, const TrackRenderScratch& scratch) noexcept;

// The key a slot's meters are stored under: its id, else its address.
uint64_t slotMeterKey (const void* slot) noexcept;

// The effect chain of one track's render, with the segment's automation.
// Returns the id of the slot that produced bad audio, or 0.
int64_t renderEffectChain (const TrackRenderJob& job, const StageRenderContext& stage,
                                ChainOutput* output = nullptr) noexcept;

// The transport record built-in effects receive for this segment.
TransportInfo effectTransportInfo (const BlockTransport& transport) noexcept;
} // namespace Virodad
