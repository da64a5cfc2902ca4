#include "engine/midi/MidiEffectChainRender.h"

#include "engine/Track.h"
#include "engine/mixing/MixingRoutines.h"
#include "engine/render/EffectChainRender.h"
#include "engine/render/InstrumentStage.h"
#include "plugins/PluginCrashGuard.h"

#include <algorithm>
#include <array>

namespace Virodad
{
int findActiveTrack (const EngineGraphSnapshot& graph, const juce::String& uid) noexcept
{
    if (uid.isEmpty())
        return -1;
    const int known = std::clamp (graph.activeTrackCount, 0, (int)graph.activeTracks.size());
    for (int k = 0; k < known; ++k)
        if (graph.activeTracks[(size_t)k].uid == uid)
            return graph.activeTracks[(size_t)k].trackIndex;
    return -1;
}

bool addRoutedMidi (juce::MidiBuffer& destination, const juce::MidiBuffer& source) noexcept
{
    if (source.isEmpty())
        return true;
    if (destination.data.size() + source.data.size() > routedMidiCapacity)
        return false;
    destination.addEvents (source, 0, -1, 0);
    return true;
}

namespace
{
// A router's targets get the MIDI as it leaves the router.
void collectRouterOutput (const InternalMidiEffectProcessor& processor, const juce::MidiBuffer& midi, int sourceTrack,
                          const MidiRouterOutbox& outbox) noexcept
{
    if (outbox.midi == nullptr || outbox.targets == nullptr || outbox.graph == nullptr)
        return;

    constexpr int maxTargets = 128;
    std::array<juce::String, maxTargets> ids;
    const int count = std::min (processor.getOutputTargets (ids.data(), maxTargets), maxTargets);
    bool any = false;
    for (int i = 0; i < count; ++i)
        if (const int t = findActiveTrack (*outbox.graph, ids[(size_t)i]); t >= 0 && t < 128 && t != sourceTrack)
        {
            outbox.targets->set (t);
            any = true;
        }
    if (any)
        addRoutedMidi (*outbox.midi, midi);
}

// What left the slot, for its activity monitor.
void recordSlotOutput (MidiEffectSlot& slot, const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
        slot.recordMidiBytes (event.data, event.numBytes);
}
} // namespace

void renderMidiEffectChain (const TrackRenderJob& job, const MidiRouterOutbox& outbox) noexcept
{
    const auto* chain = job.track->midiChain.readForAudio();
    if (chain == nullptr || chain->entries.empty())
        return;

    const auto& t = *job.transport;
    auto& midi = job.scratch->instrumentMidi;

    bool anySolo = false;
    for (const auto& entry : chain->entries)
        anySolo = anySolo || entry.soloed;

    const auto info = effectTransportInfo (t);
    for (const auto& entry : chain->entries)
    {
        auto* slot = entry.slot;
        if (slot == nullptr)
            continue;

        // A slot that started or stopped sounding begins from rest.
        if (slot->resetRequested.exchange (false))
            slot->reset();
        slot->decayActivity (0.9f);

        advanceModulators (slot->modulators, t, &midi, t.numSamples);
        if (entry.muted || (anySolo && !entry.soloed))
            continue;

        if (!slot->isBuiltIn)
        {
            if (slot->hostedPlugin != nullptr && !slot->crashed)
            {
                slot->processHosted (midi, t.numSamples);
                recordSlotOutput (*slot, midi);
            }
            continue;
        }
        if (slot->builtInProcessor == nullptr)
            continue;

        auto& processor = *slot->builtInProcessor;
        processor.applyPendingState();
        processor.setTransportInfo (info);
        slot->modulators.applyToTargets();
        processor.processMidi (midi, t.bpm, t.startBeat, t.numSamples);
        slot->modulators.endBlock();
        recordSlotOutput (*slot, midi);
        collectRouterOutput (processor, midi, job.trackIndex, outbox);
    }
}
} // namespace Virodad
