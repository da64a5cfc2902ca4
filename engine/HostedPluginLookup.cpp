/*
 * Tests the track index first, then the instrument flag, then the slot, and returns null as soon
 * as a step finds nothing.
 */
#include "engine/HostedPluginLookup.h"

#include "engine/EffectSlot.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"

juce::AudioProcessor* resolveHostedProcessor (const HostAudioProcessor& engine, int trackIndex, bool instrument,
                                              int slot)
{
    // `instrument` is ignored here: (-1, true, 0) still gives the plug-in of master slot 0.
    if (trackIndex < 0)
    {
        if (slot < 0 || slot >= engine.masterEffectSlots.size())
            return nullptr;
        auto* effectSlot = engine.masterEffectSlots[slot];
        return effectSlot != nullptr ? effectSlot->hostedPlugin : nullptr;
    }
    auto* track = engine.getTrack (trackIndex);
    if (track == nullptr)
        return nullptr;
    // `slot` is not looked at for an instrument, so it may hold any value.
    if (instrument)
        return track->hostedInstrument;
    if (slot < 0 || slot >= track->effectSlots.size())
        return nullptr;
    auto* effectSlot = track->effectSlots[slot];
    return effectSlot != nullptr ? effectSlot->hostedPlugin : nullptr;
}
