/*
 * Finds an effect slot again from its chain and name, then reads it from either the engine or the
 * stored state. A lookup yields a place, and the two accessors turn that place into a slot,
 * checking the bounds again because engine and state are separate chains. The remaining functions
 * build the labels that windows and selectors show. Track index -1 stands for the master
 * throughout.
 */
#include "shell/ops/EffectDetailSlots.h"

#include "rack/RackPresenter.h"

#include "shell/PluginEditorGuards.h"

namespace Virodad
{
using namespace VirodadStore;

EffectSlotPlace findEffectDetailSlot (HostAudioProcessor& engine, const AppState& state, int trackIndex,
                                      const juce::String& slotName)
{
    if (slotName.isEmpty())
        return {};
    auto lookIn = [&] (int track) { return EffectSlotPlace{track, findEffectSlotIndexByName (engine, track, slotName)}; };
    if (auto here = lookIn (trackIndex); here.found())
        return here;
    // The master is skipped when it was the remembered chain, and the loop below skips the
    // remembered track, so no chain is searched twice.
    if (trackIndex != -1)
        if (auto master = lookIn (-1); master.found())
            return master;
    for (int t = 0; t < (int) state.tracks.size(); ++t)
        if (t != trackIndex)
            if (auto there = lookIn (t); there.found())
                return there;
    return {};
}

namespace
{
const juce::OwnedArray<EffectSlot>* engineChain (HostAudioProcessor& engine, int trackIndex)
{
    if (trackIndex == -1)
        return &engine.masterEffectSlots;
    if (auto* track = engine.getTrack (trackIndex))
        return &track->effectSlots;
    return nullptr;
}
} // namespace

EffectSlot* builtInEffectSlotAt (HostAudioProcessor& engine, const EffectSlotPlace& place)
{
    // found() rules out a negative slot index here; the size check below covers a place past the
    // chain's end.
    const auto* chain = place.found() ? engineChain (engine, place.trackIndex) : nullptr;
    if (chain == nullptr || place.slotIndex >= chain->size())
        return nullptr;
    auto* slot = (*chain)[place.slotIndex];
    // A hosted plug-in gives null, and so does a built-in slot that has no processor.
    return slot != nullptr && slot->isBuiltIn && slot->builtInProcessor != nullptr ? slot : nullptr;
}

const EffectSlotState* stateEffectSlotAt (const AppState& state, const EffectSlotPlace& place)
{
    if (!place.found())
        return nullptr;
    const std::vector<EffectSlotState>* chain = nullptr;
    if (place.trackIndex == -1)
        chain = &state.project.masterEffects;
    else if (place.trackIndex >= 0 && place.trackIndex < (int) state.tracks.size())
        chain = &state.tracks[(size_t) place.trackIndex].effects;
    if (chain == nullptr || place.slotIndex >= (int) chain->size())
        return nullptr;
    // The pointer goes into the state's own vector, so it must not be kept once that chain changes
    // or the state is gone.
    return &(*chain)[(size_t) place.slotIndex];
}

std::vector<EqSlotChoice> listEqSlots (HostAudioProcessor& engine, int trackIndex)
{
    std::vector<EqSlotChoice> out;
    const auto* chain = engineChain (engine, trackIndex);
    if (chain == nullptr)
        return out;
    for (int k = 0; k < chain->size(); ++k)
    {
        const auto* slot = (*chain)[k];
        // The uid is what a choice hands back to name its slot, so a slot without one is left out.
        if (slot == nullptr || !slot->isBuiltIn || slot->builtInTypeId != "eqcurve" || slot->uid.isEmpty())
            continue;
        // The number is the slot's position in the whole chain, not among the EQs: EQs at indexes
        // 0 and 3 read "FX 1" and "FX 4".
        auto label = "FX " + juce::String (k + 1);
        if (slot->name.isNotEmpty())
            label << ": " << slot->name;
        out.push_back ({slot->uid, label});
    }
    return out;
}

juce::String slotDisplayName (const juce::String& slotName, const juce::String& fallback)
{
    // Without a fallback even a blank or generic name is returned as it is.
    if (fallback.isEmpty())
        return slotName;
    return slotName.trim().isEmpty() || Rack::isGenericEffectName (slotName) ? fallback : slotName;
}

juce::String effectDetailTitle (const EffectSlotPlace& place, const juce::String& effectName)
{
    // Indexes count from 0 and titles from 1, so track 1, slot 0 and "EQ" give "Track 2 FX 1: EQ".
    const auto slot = juce::String (place.slotIndex + 1);
    const auto head = place.trackIndex == -1 ? "Master FX " + slot
                                             : "Track " + juce::String (place.trackIndex + 1) + " FX " + slot;
    return head + ": " + effectName;
}

juce::String recorderSourceName (const VirodadStore::AppState& state, int trackIndex)
{
    if (trackIndex == -1)
        return "Master";
    if (trackIndex < 0 || trackIndex >= (int) state.tracks.size())
        return {};
    const auto& name = state.tracks[(size_t) trackIndex].name;
    return name.isNotEmpty() ? name : "Track " + juce::String (trackIndex + 1);
}
} // namespace Virodad
