/*
 * Turns automation lanes into values at one beat and applies them to the master effect chain, and
 * passes a drum engine's outstanding note-offs to MIDI outputs. Lane evaluation fills a value
 * list, and a separate call walks such a list against a chain. That walk sits between clearing the
 * override marks and releasing overrides, so the order of the three steps matters.
 */
#include "engine/HostAudioProcessor.h"

#include "engine/render/ChainAutomationOverrides.h"
#include "engine/render/EffectChainRender.h"
#include "engine/midi/QueueMidiOut.h"

#include <algorithm>

void HostAudioProcessor::evaluateAutomationLanes (const std::vector<AutomationLane>& lanes, double beat,
                                                  AutomationValueList& list) noexcept
{
    // A lane without points adds no entry. The list is not emptied here, so values from an earlier
    // pass stay in it unless the caller clears them.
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
        // A negative slot means the entry targets something other than a master effect.
        if (entry.target.masterEffectSlot < 0)
            continue;
        if (entry.target.masterEffectParamNameStart < 0)
        {
            Virodad::applyMasterEffectAutomation (chain, entry, false);
            continue;
        }

        const auto* parameter = Virodad::applyMasterEffectAutomation (chain, entry, true);
        // A slot index past the chain gives null: with 4 slots, index 5 is skipped below.
        auto* slot = entry.target.masterEffectSlot < (int)chain.size() ? chain[(size_t)entry.target.masterEffectSlot]
                                                                        : nullptr;
        if (parameter == nullptr || slot == nullptr || !slot->isBuiltIn || slot->builtInProcessor == nullptr)
            continue;
        const auto& parameters = slot->builtInProcessor->getModulatableParameters();
        const int searched = std::min ((int)parameters.size(), maxModulatableParameters);
        // Marking needs the parameter's position, not its id: a match at position 3 marks index 3.
        // Positions from maxModulatableParameters up are not searched.
        for (int j = 0; j < searched; ++j)
            if (parameters[(size_t)j].id == parameter->id)
            {
                Virodad::markAutomatedParameter (*slot->builtInProcessor, j, entry.value);
                break;
            }
    }

    // Must follow the loop, once this block's marks are complete.
    Virodad::releaseUnautomatedOverrides (chain);
}

void BeatsEngine::releasePendingDeviceNotes (int offset, HostAudioProcessor& engine) noexcept
{
    // A device hears its note-offs through the engine's ring, a track through
    // its routed input: a drum engine that goes away cannot end them later,
    // and the target instrument would hold its note.
    struct EngineOut final : DeviceMidiOut
    {
        explicit EngineOut (HostAudioProcessor& e) : engine (e) {}
        HostAudioProcessor& engine;
        void send (const char* device, const juce::MidiMessage& message, int sample) noexcept override
        {
            Virodad::queueMidiOut (engine.midiOutRing, device, message, sample);
        }
        void sendToTrack (const char* uid, const juce::MidiMessage& message, int sample) noexcept override
        {
            engine.queueRoutedMessageToTrack (uid, message, sample);
        }
    } out{engine};
    // The adapter lives on this stack frame, so it is valid only during this call.
    releasePendingNotes (offset, out);
}
