#include "engine/midi/MidiEffectChainRender.h"
#include "realtime/RelaxedValue.h"

#include "engine/Track.h"
#include "engine/mixing/MixingRoutines.h"
#include "engine/render/EffectChainRender.h"
#include "engine/render/InstrumentStage.h"
#include "plugins/PluginCrashGuard.h"
#include "effects/processors/MidiRouterMidiProcessor.h"

#include <algorithm>
#include <array>

namespace Virodad
{
int findActiveTrack (const EngineGraphSnapshot& graph, const juce::String& uid) noexcept
{
    return findActiveTrack (graph, uid.toRawUTF8());
}

int findActiveTrack (const EngineGraphSnapshot& graph, const char* uid) noexcept
{
    // Compared in place: the audio thread makes no string of the uid.
    if (uid == nullptr || uid[0] == 0)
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

bool addRoutedEvent (juce::MidiBuffer& destination, const RoutedOutEvent& event) noexcept
{
    // An event takes its bytes plus a sample position and a size word.
    constexpr int header = (int)(sizeof (int32_t) + sizeof (uint16_t));
    if (event.size == 0 || destination.data.size() + header + event.size > routedMidiCapacity)
        return false;
    destination.addEvent (event.bytes.data(), event.size, event.sample);
    return true;
}

bool addRoutedMessage (juce::MidiBuffer& destination, const juce::MidiMessage& message, int sample) noexcept
{
    const int size = message.getRawDataSize();
    if (size < 1 || size > 3)
        return false;
    RoutedOutEvent event;
    event.size = (uint8_t)size;
    std::copy_n (message.getRawData(), size, event.bytes.begin());
    event.sample = std::max (sample, 0);
    return addRoutedEvent (destination, event);
}

void deliverRouterOutputs (MidiRouterMidiProcessor& router, int sourceTrack, const MidiRouterOutbox& outbox,
                           juce::MidiBuffer* own) noexcept
{
    const int queued = router.getQueuedEventCount();
    for (int i = 0; i < queued; ++i)
    {
        const auto& event = router.getQueuedEvent (i);
        const auto* destination = router.getDestination (event);
        if (destination == nullptr || !destination->enabled || destination->targetId.isEmpty())
            continue;

        const auto& message = event.message;
        if (destination->type == MidiRouterState::Output::device)
        {
            if (outbox.deviceOut != nullptr)
                outbox.deviceOut->queueMidiOutEvent (destination->targetId.toRawUTF8(), message, event.samplePosition);
            continue;
        }

        if (outbox.graph == nullptr || outbox.events == nullptr || outbox.count == nullptr)
            continue;
        const int t = findActiveTrack (*outbox.graph, destination->targetId);
        const int size = message.getRawDataSize();
        if (t < 0 || t >= 128 || size < 1 || size > 3)
            continue;
        if (t == sourceTrack)
        {
            // The own track takes the copy whether the input was kept or not
            // (a consuming router replaces the input by it; a fresh router is
            // one), and in this block behind the router: through its routed
            // input the copy would pass the router again every block.
            if (own != nullptr)
                addRoutedMessage (*own, message, event.samplePosition);
            continue;
        }
        if (*outbox.count >= outbox.capacity)
            continue;

        auto& out = outbox.events[(size_t)(*outbox.count)++];
        out.target = (int16_t)t;
        out.size = (uint8_t)size;
        std::copy_n (message.getRawData(), size, out.bytes.begin());
        out.sample = std::max (event.samplePosition, 0);
    }
    router.finishDelivery();
}

void releaseMidiEffectNotes (MidiEffectSlot& slot, juce::MidiBuffer& midi, int sourceTrack,
                             const MidiRouterOutbox& outbox) noexcept
{
    if (!slot.isBuiltIn || slot.builtInProcessor == nullptr)
        return;
    auto& processor = *slot.builtInProcessor;
    processor.releaseSoundingNotes (midi, 0);
    if (auto* router = dynamic_cast<MidiRouterMidiProcessor*> (&processor))
        deliverRouterOutputs (*router, sourceTrack, outbox, &midi);
}

int applyMidiEffectSlotAutomation (const MidiChainPayload& chain, const AutomationValueList::Entry& value,
                                   bool applyPending) noexcept
{
    const int index = value.target.midiEffectSlot;
    const int nameStart = value.target.midiEffectParamNameStart;
    if (index < 0 || index >= (int)chain.entries.size() || nameStart < 0 || value.id == nullptr)
        return -1;
    auto* slot = chain.entries[(size_t)index].slot;
    if (slot == nullptr || !slot->isBuiltIn || slot->builtInProcessor == nullptr)
        return -1;

    // A state that came for this block is taken now, so it cannot
    // overwrite the automated value later in the block.
    auto& processor = *slot->builtInProcessor;
    if (applyPending)
        processor.applyPendingState();
    const auto& parameters = processor.getModulatableParameters();
    for (int p = 0; p < (int)parameters.size(); ++p)
        if (parameters[(size_t)p].value != nullptr
            && automationTargetNameEquals (*value.id, nameStart, parameters[(size_t)p].id))
        {
            Virodad::relaxedStore (parameters[(size_t)p].value,
                                   parameters[(size_t)p].mapNormalised (std::clamp (value.value, 0.0f, 1.0f)));
            return p;
        }
    return -1;
}

namespace
{
// What left the slot, for its activity monitor: raw bytes, so a long SysEx
// message is not copied into an allocated message on the audio thread.
void recordNoteActivity (MidiEffectSlot& slot, const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
        slot.recordMidiMessage (event.data, event.numBytes);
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

    // This block's automated parameters of the built-in MIDI effects; the
    // ones automated last block and not now are released.
    for (const auto& entry : chain->entries)
        if (entry.slot != nullptr && entry.slot->isBuiltIn && entry.slot->builtInProcessor != nullptr)
            beginAutomationMarks (*entry.slot->builtInProcessor);
    const auto& values = job.scratch->automationValues;
    for (int i = 0; i < values.count; ++i)
    {
        const auto& value = values.entries[(size_t)i];
        if (const int parameter = applyMidiEffectSlotAutomation (*chain, value, true); parameter >= 0)
            markAutomatedParameter (*chain->entries[(size_t)value.target.midiEffectSlot].slot->builtInProcessor,
                                    parameter, value.value);
    }
    for (const auto& entry : chain->entries)
        if (entry.slot != nullptr && entry.slot->isBuiltIn && entry.slot->builtInProcessor != nullptr)
            endAutomationMarks (*entry.slot->builtInProcessor);

    const auto info = effectTransportInfo (t);
    for (const auto& entry : chain->entries)
    {
        auto* slot = entry.slot;
        if (slot == nullptr)
            continue;

        // A slot that started or stopped taking part ends what it held here
        // and begins from rest.
        if (slot->resetRequested.exchange (false, std::memory_order_acq_rel))
        {
            releaseMidiEffectNotes (*slot, midi, job.trackIndex, outbox);
            slot->reset();
        }
        slot->decayActivity (0.9f);

        advanceModulators (slot->modulators, t, &midi, t.numSamples);

        if (entry.muted || (anySolo && !entry.soloed))
            continue;

        if (!slot->isBuiltIn)
        {
            if (slot->hostedPlugin != nullptr && !slot->crashed)
            {
                // The modulated values go to the plug-in's parameters around
                // its block, as for a hosted audio effect.
                auto* bridge = slot->bridge.get();
                if (bridge != nullptr)
                    bridge->readBaseValues();
                slot->modulators.applyToTargets();
                if (bridge != nullptr)
                    bridge->applyValues();
                slot->processHosted (midi, t.numSamples);
                slot->modulators.endBlock();
                if (bridge != nullptr && !slot->crashed)
                    bridge->applyValues();
                recordNoteActivity (*slot, midi);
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
        recordNoteActivity (*slot, midi);
        if (entry.router != nullptr)
            deliverRouterOutputs (*entry.router, job.trackIndex, outbox, &midi);
    }
}
} // namespace Virodad
