#include "shell/RackRuntimeReadings.h"

#include "Common/EffectTypeIds.h"
#include "rack/SlotGateMeter.h"
#include "shell/SlotKeyInput.h"

#include <algorithm>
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

// A muted slot, or one left out by another slot's solo, runs no dynamics:
// its meter would show what it last heard.
std::vector<bool> activeSlots (const std::vector<VirodadStore::EffectSlotState>* stored, size_t count)
{
    std::vector<bool> active (count, true);
    if (stored == nullptr)
        return active;
    const bool anySolo = std::any_of (stored->begin(), stored->end(), [] (const auto& s) { return s.solo; });
    for (size_t n = 0; n < count && n < stored->size(); ++n)
        active[n] = !(*stored)[n].mute && (!anySolo || (*stored)[n].solo);
    return active;
}

// A hosted slot whose plug-in is not there although its state names one:
// the load failed, or the engine last tried another path.
bool pluginMissing (const VirodadStore::EffectSlotState& stored, const EffectSlot& slot)
{
    return !stored.isInternal && stored.pluginPath.isNotEmpty() && slot.hostedPlugin == nullptr
           && (slot.loadFailed || slot.description.fileOrIdentifier != stored.pluginPath);
}
} // namespace

bool RackRuntimeReadings::effectWindowOpen (int trackIndex, const juce::String& uid) const
{
    if (editorWindows == nullptr || uid.isEmpty())
        return false;
    const auto found = editorWindows->effectWindows.find ({trackIndex, uid});
    return found != editorWindows->effectWindows.end() && found->second.window != nullptr;
}

// The built-in processor of each shown slot with its live gain and dynamics
// meter (atomics the processor stores after each block), every slot's
// automated mix and pan, its load state and open window, and the modulators
// (with a hosted plug-in's bridge) its strip drives, for the editors' live
// feeds. The chain changes only under its lock, in short sections (the sync
// swaps and deletes slots on this thread, so the handles stay valid until it
// next runs), so waiting for it here is brief.
void RackRuntimeReadings::fillEffectSlots (Rack::RackRuntime& rt, juce::OwnedArray<EffectSlot>& chain,
                                           juce::SpinLock& lock,
                                           const std::vector<VirodadStore::EffectSlotState>* stored,
                                           int trackIndex) const
{
    const auto active = activeSlots (stored, rt.effectSlots.size());
    // The stored panel flags stand for slots the engine does not hold (yet).
    for (size_t n = 0; stored != nullptr && n < rt.effectSlots.size() && n < stored->size(); ++n)
        rt.effectSlots[n].modulatorsOpen = (*stored)[n].modulatorsPanelOpen;
    const juce::SpinLock::ScopedLockType held (lock);
    for (int n = 0; n < (int) rt.effectSlots.size() && n < chain.size(); ++n)
    {
        auto* slot = chain[n];
        if (slot == nullptr)
            continue;
        auto& out = rt.effectSlots[(size_t) n];
        out.modulatorsOpen = slot->modulatorsPanelOpen;
        out.modulatorEngine = &slot->modulators;
        out.modulatedMix = finiteOr (slot->reportedMix.load (std::memory_order_relaxed), -1.0f);
        out.modulatedPan = finiteOr (slot->reportedPan.load (std::memory_order_relaxed), -1.0f);
        out.loadError = slot->loadError;
        out.editorOpen = effectWindowOpen (trackIndex, slot->uid);
        if (stored != nullptr && n < (int) stored->size())
            out.loadFailed = pluginMissing ((*stored)[(size_t) n], *slot);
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
        // The tuner's panel shows what the slot last measured, muted or not.
        const auto tuner = processor->getTunerReading();
        out.tunerReading = {finiteOr (tuner.frequencyHz, 0.0f), finiteOr (tuner.cents, 0.0f),
                            finiteOr (tuner.confidence, 0.0f)};
        out.tunerNote = tuner.note;
        out.tunerValid = tuner.valid;
        // The EQ curves' and the multiband's analyser, muted or not: a frame
        // counts once the analyser has one (an EQ curve with its analyser off
        // has none). Asking keeps the analyser running while the rack shows it.
        const auto& type = slot->builtInTypeId;
        if (type == EffectTypeIds::EqCurve3 || type == EffectTypeIds::EqCurve || type == EffectTypeIds::Multiband)
        {
            out.spectrumSampleRate = processor->getSampleRate();
            out.hasSpectrum = processor->hasSpectrum() && processor->copySpectrum (out.spectrum.data());
        }
        if (!active[(size_t) n])
            continue;
        out.currentGain = finiteOr (processor->getCurrentGain(), 1.0f);
        const auto meter = processor->getDynamicsMeter();
        out.dynamicsInputDb = finiteOr (meter.inputDb, -60.0f);
        out.dynamicsOutputDb = finiteOr (meter.outputDb, -60.0f);
        out.dynamicsExtra.value = finiteOr (meter.reductionDb, 0.0f);
        out.dynamicsExtra.flag = meter.valid;
        Rack::storeGateMeter (out, processor->getGateMeter());
    }
}

namespace
{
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

// Notes held from a keyboard light the MIDI slots they pass through: a slot
// shows the held notes whose source stands at or before it, the loudest with
// its channel, over what the slot itself reported.
void mergeHeldNotes (const HostAudioProcessor& engine, Rack::RackRuntime& rt, int trackIndex)
{
    for (size_t i = 0; i < rt.midiSlots.size(); ++i)
    {
        auto& notes = rt.midiSlots[i].activity.notes;
        std::array<int32_t, 128> channels{};
        for (size_t n = 0; n < 128; ++n)
            channels[n] = (int32_t) notes[3][n];
        engine.getHeldNotes (trackIndex, (int) i, notes[1].data(), channels.data(), notes[0].data());
        for (size_t n = 0; n < 128; ++n)
            notes[3][n] = (float) channels[n];
    }
}
} // namespace

void RackRuntimeReadings::fillMidiSlots (Rack::RackRuntime& rt, Track& track, const VirodadStore::TrackState& stored,
                                         int trackIndex)
{
    rt.midiSlots.resize (stored.midiEffects.size());
    // The stored panel flags stand for slots the engine does not hold (yet)
    // and for a refresh that finds the chain busy.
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
        out.modulatorsOpen = slot->modulatorsPanelOpen;
        out.loadFailed = slot->loadFailed;
        out.hostedReady = !slot->isBuiltIn && slot->hostedPlugin != nullptr && slot->hasEditor;
        if (editorWindows != nullptr)
        {
            const auto window = editorWindows->midiEffectWindows.find ({trackIndex, slot->uid});
            out.hostedFlag = window != editorWindows->midiEffectWindows.end() && window->second != nullptr;
        }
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
    // An engine track the state no longer lists (a removal the sync has not
    // applied yet) reads nothing: its meters and handles are a stale track's.
    const auto* stored = storedTrack ? storedTrack (trackIndex) : nullptr;
    if (trackIndex < 0 || trackIndex >= MeterSnapshot::maxTracks || engine.getTrack (trackIndex) == nullptr
        || stored == nullptr)
        return rt;
    const EngineMeterBank::NewestRead read (engine.meterBank);
    const auto& snapshot = read.snapshot;
    fillSlots (rt, snapshot.slots[(size_t) trackIndex], effectSlotCount ? effectSlotCount (trackIndex) : 0);
    auto* track = engine.getTrack (trackIndex);
    fillEffectSlots (rt, track->effectSlots, track->effectChainLock, stored != nullptr ? &stored->effects : nullptr,
                     trackIndex);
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
    fillMidiSlots (rt, *track, *stored, trackIndex);
    mergeHeldNotes (engine, rt, trackIndex);
    fillInstrument (rt, *track, *stored, trackIndex);
    rt.instrumentModulatorsOpen = stored->instrumentModulatorsPanelOpen;
    return rt;
}

// What only the engine and the shell's windows know of the track's
// instrument: whether it loaded, its error, its own name, its extra outputs
// and whether its editor shows. The sync writes these fields on this thread.
void RackRuntimeReadings::fillInstrument (Rack::RackRuntime& rt, const Track& track,
                                          const VirodadStore::TrackState& stored, int trackIndex) const
{
    rt.hasInstrument = track.hostedInstrument != nullptr || track.builtInInstrument != nullptr;
    rt.instrumentLoadFailed = stored.internalInstrumentId.isEmpty() && stored.instrumentPluginPath.isNotEmpty()
                              && track.hostedInstrument == nullptr
                              && (track.instrumentLoadFailed || track.loadedInstrumentPath != stored.instrumentPluginPath);
    rt.instrumentText = track.instrumentLoadError;
    if (track.builtInInstrument != nullptr)
        rt.instrumentDisplayName = track.instrumentName;
    rt.outputGroupCount = track.hostedInstrument != nullptr ? juce::jlimit (0, 16, track.auxBusCount.load (std::memory_order_relaxed)) : 0;
    if (editorWindows != nullptr)
    {
        const auto window = editorWindows->instrumentWindows.find (trackIndex);
        rt.instrumentEditorOpen = window != editorWindows->instrumentWindows.end() && window->second != nullptr
                                  && window->second->isShowing();
    }
}

Rack::RackRuntime RackRuntimeReadings::masterRuntime()
{
    Rack::RackRuntime rt;
    {
        const EngineMeterBank::NewestRead read (engine.meterBank);
        fillSlots (rt, read.snapshot.masterSlots, masterSlotCount ? masterSlotCount() : 0);
    }
    fillEffectSlots (rt, engine.masterEffectSlots, engine.masterChainLock,
                     storedMasterEffects ? storedMasterEffects() : nullptr, -1);
    return rt;
}
} // namespace Virodad
