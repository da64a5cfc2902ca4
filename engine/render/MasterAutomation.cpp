#include "engine/HostAudioProcessor.h"

#include "engine/render/ChainAutomationOverrides.h"
#include "engine/render/EffectChainRender.h"
#include "engine/midi/QueueMidiOut.h"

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
    Virodad::clearAutomationOverrideMarks (chain);

    // Slot mix and pan, hosted parameters and built-in parameters by id.
    const int count = std::min (list.count, AutomationValueList::capacity);
    for (int i = 0; i < count; ++i)
    {
        const auto& entry = list.entries[(size_t)i];
        if (entry.target.masterEffectSlot < 0)
            continue;
        if (entry.target.masterEffectParamNameStart < 0)
        {
            Virodad::applyMasterEffectAutomation (chain, entry, false);
            continue;
        }

        const auto* parameter = Virodad::applyMasterEffectAutomation (chain, entry, true);
        auto* slot = entry.target.masterEffectSlot < (int)chain.size() ? chain[(size_t)entry.target.masterEffectSlot]
                                                                        : nullptr;
        if (parameter == nullptr || slot == nullptr || !slot->isBuiltIn || slot->builtInProcessor == nullptr)
            continue;
        const auto& parameters = slot->builtInProcessor->getModulatableParameters();
        const int searched = std::min ((int)parameters.size(), maxModulatableParameters);
        for (int j = 0; j < searched; ++j)
            if (parameters[(size_t)j].id == parameter->id)
            {
                Virodad::markAutomatedParameter (*slot->builtInProcessor, j, entry.value);
                break;
            }
    }

    Virodad::releaseUnautomatedOverrides (chain);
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
            Virodad::queueMidiOut (engine.midiOutRing, entry.targetDevice.data(),
                                   juce::MidiMessage::noteOff (entry.channel, entry.note), std::max (offset, 0));
        }

        entry = PendingDrumNoteOff{};
        pendingCount = std::max (pendingCount - 1, 0);
    }
}
