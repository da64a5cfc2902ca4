#include "engine/HostAudioProcessor.h"

#include "engine/render/EffectChainRender.h"

#include <algorithm>

void HostAudioProcessor::evaluateAutomationLanes (const std::vector<AutomationLane>& lanes, double beat,
                                                  AutomationValueList& list) noexcept
{
    for (const auto& lane : lanes)
        if (!lane.points.empty())
            list.add (lane.parameterId, lane.valueAtBeat (beat));
}

void HostAudioProcessor::applyMasterAutomationValues (const AutomationValueList& list,
                                                      const EffectChainPayload& chain) noexcept
{
    for (auto* slot : chain)
        if (slot != nullptr && slot->isBuiltIn && slot->builtInProcessor != nullptr)
            Virodad::beginAutomationMarks (*slot->builtInProcessor);

    // Slot mix and pan, hosted parameters and built-in parameters by id.
    const int count = std::min (list.count, AutomationValueList::capacity);
    for (int i = 0; i < count; ++i)
    {
        const auto& entry = list.entries[(size_t)i];
        const int index = entry.target.masterEffectSlot;
        if (index < 0 || index >= (int)chain.size())
            continue;
        if (auto* slot = chain[(size_t)index])
            if (const int parameter = Virodad::applyEffectSlotAutomation (*slot, entry); parameter >= 0)
                Virodad::markAutomatedParameter (*slot->builtInProcessor, parameter, entry.value);
    }

    for (auto* slot : chain)
        if (slot != nullptr && slot->isBuiltIn && slot->builtInProcessor != nullptr)
            Virodad::endAutomationMarks (*slot->builtInProcessor);
}

void BeatsEngine::releasePendingDeviceNotes (int offset, HostAudioProcessor& engine) noexcept
{
    if (pendingCount == 0)
        return;

    for (auto& entry : pendingNotes)
    {
        if (!entry.active)
            continue;

        // Only a device never hears the end of the note otherwise: other
        // targets are tracks of this engine, which stop their own voices.
        if (entry.hasTarget && entry.targetKind == 1 && entry.targetDevice[0] != 0 &&
            (unsigned)(entry.channel - 1) < 16u && (unsigned)entry.note < 128u)
        {
            Virodad::MidiOutEvent event;
            if (Virodad::fillMidiOutEvent (event, entry.targetDevice.data(),
                                           juce::MidiMessage::noteOff (entry.channel, entry.note),
                                           std::max (offset, 0)))
                engine.midiOutRing.push (event);
        }

        entry = PendingDrumNoteOff{};
        pendingCount = std::max (pendingCount - 1, 0);
    }
}
