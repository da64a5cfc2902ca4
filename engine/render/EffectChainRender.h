#pragma once

#include "engine/EffectSlot.h"
#include "engine/render/RenderRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// A chain of effect slots run over one buffer for one segment: slot mute and
// solo, the per-block modulation step, the slot's processing, load and peak
// per slot, and the first slot that left non-finite or runaway audio. The
// track chain records its meters in the render scratch; the master chain
// has no scratch and no sidechain.
namespace Virodad
{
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
    TrackRenderScratch* meters = nullptr; // null: nothing recorded
    const StageRenderContext* stage = nullptr; // sidechain sources; null: no sidechains (the master)
    MidiOutSink* midiOut = nullptr;            // MIDI that hosted effects produce
};

// The buffer a slot's sidechain reads: a track's output of this block once
// written (else silence), silence for a device input, none without a source.
const juce::AudioBuffer<float>* sidechainSourceBuffer (const StageRenderContext* stage, const EffectSlot& slot) noexcept;

// Returns the id of the first slot whose output had to be cleared, or 0.
int64_t renderEffectSlots (const EffectChainPayload& chain, const EffectChainRun& run) noexcept;

// Slot mix and pan automation (kinds 16-19) into the slot's overrides.
void applyEffectSlotMixPanAutomation (EffectSlot& slot, int kind, float value) noexcept;

// The effect chain of one track's render, with the segment's automation.
// Returns the id of the slot that produced bad audio, or 0.
int64_t renderTrackEffectChain (const TrackRenderJob& job, const StageRenderContext& stage) noexcept;

// The transport record built-in effects receive for this segment.
TransportInfo effectTransportInfo (const BlockTransport& transport) noexcept;
} // namespace Virodad
