#include "shell/RackRuntimeReadings.h"

#include "shell/SlotKeyInput.h"

#include <atomic>
#include <cmath>
#include <set>

namespace Virodad
{
namespace
{
// The audio thread may be writing a later block into the bank's other
// buffers; every reading here is a relaxed atomic load, never a plain float
// read, and a non-finite one shows as silence.
float readLevel (const float& stored)
{
    const float v = std::atomic_ref<float> (const_cast<float&> (stored)).load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : 0.0f;
}

void fillSlots (Rack::RackRuntime& rt, const std::array<SlotMeterRecord, MeterSnapshot::maxSlots>& slots, int count)
{
    rt.effectSlots.resize ((size_t) juce::jlimit (0, MeterSnapshot::maxSlots, count));
    for (size_t n = 0; n < rt.effectSlots.size(); ++n)
    {
        rt.effectSlots[n].levelLeft = readLevel (slots[n].value0);
        rt.effectSlots[n].levelRight = readLevel (slots[n].value1);
    }
}
float finiteOr (float v, float fallback) { return std::isfinite (v) ? v : fallback; }

// The built-in processor of each shown slot with its live gain and dynamics
// meter (atomics the processor stores after each block), every slot's
// automated mix and pan, and the modulators (with a hosted plug-in's bridge)
// its strip drives, for the editors' live feeds. The chain changes only under
// its lock, in short sections (the sync swaps and deletes slots on this
// thread, so the handles stay valid until it next runs), so waiting for it
// here is brief.
void fillProcessors (Rack::RackRuntime& rt, juce::OwnedArray<EffectSlot>& chain, juce::SpinLock& lock)
{
    const juce::SpinLock::ScopedLockType held (lock);
    for (int n = 0; n < (int) rt.effectSlots.size() && n < chain.size(); ++n)
    {
        auto* slot = chain[n];
        if (slot == nullptr)
            continue;
        auto& out = rt.effectSlots[(size_t) n];
        out.modulatorEngine = &slot->modulators;
        out.modulatedMix = finiteOr (slot->reportedMix.load (std::memory_order_relaxed), -1.0f);
        out.modulatedPan = finiteOr (slot->reportedPan.load (std::memory_order_relaxed), -1.0f);
        if (!slot->isBuiltIn)
        {
            out.modulationBridge = slot->bridge.get();
            out.hostedSidechainInput = hostedSlotTakesKeyInput (*slot);
            continue;
        }
        if (slot->builtInProcessor == nullptr)
            continue;
        auto* processor = slot->builtInProcessor.get();
        out.processor = processor;
        out.currentGain = finiteOr (processor->getCurrentGain(), 1.0f);
        const auto meter = processor->getDynamicsMeter();
        out.dynamicsInputDb = finiteOr (meter.inputDb, -60.0f);
        out.dynamicsOutputDb = finiteOr (meter.outputDb, -60.0f);
        out.dynamicsExtra.value = finiteOr (meter.reductionDb, 0.0f);
        out.dynamicsExtra.flag = meter.valid;
    }
}

float unitReading (float v, float lowest = 0.0f)
{
    return std::isfinite (v) ? juce::jlimit (lowest, 1.0f, v) : 0.0f;
}

void copyActivity (Rack::MidiActivity& out, const MidiEffectSlot& slot)
{
    for (size_t n = 0; n < 128; ++n)
    {
        out.notes[0][n] = unitReading (slot.noteLevel[n].load (std::memory_order_relaxed));
        out.notes[1][n] = unitReading (slot.noteVelocity[n].load (std::memory_order_relaxed));
        out.notes[2][n] = unitReading (slot.notePressure[n].load (std::memory_order_relaxed));
        out.notes[3][n] = (float) slot.noteChannel[n].load (std::memory_order_relaxed);
    }
    for (size_t c = 0; c < 16; ++c)
    {
        out.channels[0][c] = unitReading (slot.pitchBend[c].load (std::memory_order_relaxed), -1.0f);
        out.channels[1][c] = unitReading (slot.modWheel[c].load (std::memory_order_relaxed));
        out.channels[2][c] = unitReading (slot.portamentoTime[c].load (std::memory_order_relaxed));
        out.channels[3][c] = (float) slot.portamentoSwitch[c].load (std::memory_order_relaxed);
    }
}
} // namespace

void RackRuntimeReadings::fillMidiSlots (Rack::RackRuntime& rt, Track& track, const VirodadStore::TrackState& stored)
{
    rt.midiSlots.resize (stored.midiEffects.size());
    for (size_t i = 0; i < stored.midiEffects.size(); ++i)
        rt.midiSlots[i].modulatorsOpen = stored.midiEffects[i].modulatorsPanelOpen;
    // One try: the sync holds the lock only while it changes the chain, and a
    // busy lock skips this refresh's MIDI values and cursor upkeep.
    if (!track.midiChainLock.tryEnter())
        return;
    const juce::String prefix = "track:" + juce::String (stored.trackId) + ":midi:";
    std::set<juce::String> seen;
    for (int i = 0; i < (int) stored.midiEffects.size() && i < track.midiEffectSlots.size(); ++i)
    {
        auto* slot = track.midiEffectSlots[i];
        if (slot == nullptr)
            continue;
        auto& out = rt.midiSlots[(size_t) i];
        out.loadFailed = slot->loadFailed;
        copyActivity (out.activity, *slot);
        out.engineHandles.processor = slot->builtInProcessor.get();
        out.engineHandles.modulatorEngine = &slot->modulators;
        out.engineHandles.modulationBridge = slot->bridge.get();
        const auto& uid = stored.midiEffects[(size_t) i].uid;
        const auto key = prefix + (uid.isNotEmpty() ? uid : slot->uid);
        seen.insert (key);
        out.monitorEvents = slot->readMonitorEvents (monitorCursors[key]); // a new cursor starts at 0
    }
    track.midiChainLock.exit();
    for (auto it = monitorCursors.begin(); it != monitorCursors.end();)
        it = it->first.startsWith (prefix) && seen.count (it->first) == 0 ? monitorCursors.erase (it) : std::next (it);
}

Rack::RackRuntime RackRuntimeReadings::trackRuntime (int trackIndex)
{
    Rack::RackRuntime rt;
    if (trackIndex < 0 || trackIndex >= MeterSnapshot::maxTracks || engine.getTrack (trackIndex) == nullptr)
        return rt;
    const auto& snapshot = engine.meterBank.newest();
    fillSlots (rt, snapshot.slots[(size_t) trackIndex], effectSlotCount ? effectSlotCount (trackIndex) : 0);
    auto* track = engine.getTrack (trackIndex);
    fillProcessors (rt, track->effectSlots, track->effectChainLock);
    // The instrument's meter stands in front of the effects: the track's first peak pair.
    rt.instrumentLevels.peakLeft = readLevel (snapshot.tracks[(size_t) trackIndex].peakPair0[0]);
    rt.instrumentLevels.peakRight = readLevel (snapshot.tracks[(size_t) trackIndex].peakPair0[1]);
    // The built-in engine the instrument panel edits and the modulators its
    // strip drives; the sync swaps both on this thread.
    rt.instrumentModulatedGain = finiteOr (track->reportedInstrumentGain.load (std::memory_order_relaxed), -1.0f);
    rt.instrumentModulatedPan = finiteOr (track->reportedInstrumentPan.load (std::memory_order_relaxed), -1.0f);
    rt.instrumentHandles.modulatorEngine = &track->modulators;
    rt.instrumentHandles.modulationBridge = track->instrumentBridge.get();
    if (auto* instrument = track->builtInInstrument)
    {
        rt.instrumentHandles.processor = instrument;
        rt.instrumentHandles.processorIdentity = (juce::int64) instrument->getInstanceSerial();
    }
    if (const auto* stored = storedTrack ? storedTrack (trackIndex) : nullptr)
    {
        fillMidiSlots (rt, *engine.getTrack (trackIndex), *stored);
        rt.instrumentModulatorsOpen = stored->instrumentModulatorsPanelOpen;
    }
    return rt;
}

Rack::RackRuntime RackRuntimeReadings::masterRuntime()
{
    Rack::RackRuntime rt;
    fillSlots (rt, engine.meterBank.newest().masterSlots, masterSlotCount ? masterSlotCount() : 0);
    fillProcessors (rt, engine.masterEffectSlots, engine.masterChainLock);
    return rt;
}
} // namespace Virodad
