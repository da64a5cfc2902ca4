#pragma once

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/framework/InternalMidiEffectProcessor.h"
#include "realtime/ModulatorEngine.h"
#include "engine/VstModulationBridge.h"
#include "instruments/InternalInstrumentProcessor.h"

#include <functional>

namespace Virodad::Rack
{
// What a modulator of one device may reach in a later effect slot of its track.
struct DownstreamEffectSlotTargets
{
    InternalEffectProcessor* effect = nullptr;
    VstModulationBridge* bridge = nullptr;
};
} // namespace Virodad::Rack

namespace VirodadStore
{
// The parameters one device's modulators may bind to; any member may be empty.
struct ModulatorBindingContext
{
    InternalEffectProcessor* effect = nullptr;
    InternalInstrumentProcessor* instrument = nullptr;
    InternalMidiEffectProcessor* midiEffect = nullptr;
    VstModulationBridge* bridge = nullptr;
    float* postVolume = nullptr; // the instrument's output gain in dB
    float* postPan = nullptr;    // the instrument's output pan
    std::function<Virodad::Rack::DownstreamEffectSlotTargets (int slotPosition)> downstream;
};

// Copies a device's stored modulators ("modulatorSlots") into its modulator
// engine and binds their connections to live parameter values: at most 8 per
// modulator, unresolved connections dropped, slots the value does not name
// reset. Message thread (or the load thread under the engine lock). The slot
// settings are written in place (the MIDI-source counter moves atomically so
// the render notices); the routes are built on a private table and published
// whole, so a block never sees half a binding.
void bindModulatorSlots (ModulatorEngine& engine, const juce::var& modulatorSlots,
                         const ModulatorBindingContext& context);

// Binds again when the device's stored modulators differ from the state's,
// the device was replaced or it was never bound; `stored` takes the state's.
void rebindDeviceModulators (ModulatorEngine& engine, juce::var& stored, const juce::var& modulatorSlots,
                             const ModulatorBindingContext& context, bool deviceReplaced,
                             const std::function<uint64_t()>& blocksCompleted);
} // namespace VirodadStore
