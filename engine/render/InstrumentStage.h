#pragma once

#include "realtime/ModulatorEngine.h"
#include "engine/render/RenderRecords.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The instrument and output stages of one track's render: automation into
// the instrument, the instrument render (built-in or hosted), the instrument
// output gain and pan with per-block ramps, the monitored device input, and
// the track render result with its volume and equal-power pan gains.
namespace Virodad
{
// Kinds 14 and 15 (instrument output gain and pan) into the track's render
// state; controller kinds become MIDI; "instrument:" parameters set the
// track's built-in instrument's value by id (shown as modulated) or its
// hosted instrument's parameter by index.
void applyInstrumentAutomation (const AutomationValueList& values, int midiChannel, TrackRenderScratch& scratch,
                                TrackRenderState& state, Track* track = nullptr) noexcept;

// Copies the hosted instrument's aux buses out of its wide output into the
// scratch's aux outputs and flags them written.
void copyInstrumentAuxOutputs (const Track& track, const juce::AudioBuffer<float>& wide, TrackRenderScratch& scratch,
                               int numSamples) noexcept;

// Renders the instrument into the scratch's instrument buffer and adds it
// to the track buffer; returns whether the hosted instrument failed inside
// its call (it is then marked crashed and never called again). A built-in
// instrument that takes a modulator input (a vocoder's carrier) is handed
// `modulatorInput` for this call.
bool renderInstrument (const TrackRenderJob& job, TrackRenderState& state,
                       const juce::AudioBuffer<float>* modulatorInput = nullptr) noexcept;

// Instrument output gain and pan, ramped from the values of the last block.
void applyInstrumentGainAndPan (const TrackRenderJob& job, TrackRenderState& state, bool instrumentRendered) noexcept;

// Adds the device input to the track buffer with a gain; a valid channel
// index reads that input (and the next for a stereo input).
void addDeviceInput (juce::AudioBuffer<float>& trackBuffer, const juce::AudioBuffer<float>& deviceInput,
                     int numSamples, int channelIndex, bool stereo, float gain) noexcept;

// The result the mixdown smooths and applies.
TrackRenderResult buildTrackRenderResult (const TrackRenderJob& job, bool meteringSuspended) noexcept;

// Stores the segment's tempo, beat and playing state in a modulator bank
// and advances it by numSamples (scanning midi when given).
void advanceModulators (ModulatorEngine& modulators, const BlockTransport& transport, const juce::MidiBuffer* midi,
                        int numSamples) noexcept;

// The hosted plug-in's block inside the crash guard; false when it failed.
bool renderHostedPluginGuarded (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer,
                                juce::MidiBuffer& midi) noexcept;
} // namespace Virodad
