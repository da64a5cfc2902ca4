#pragma once

#include "engine/HostAudioProcessor.h"
#include "store/AppState.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
// Where an effect detail view's slot is now. A view keeps its slot by chain
// (track index, -1 the master) and slot name, so every edit looks it up again:
// the slot may have moved within its chain, to another track or to the master.
struct EffectSlotPlace
{
    int trackIndex = -1;
    int slotIndex = -1;
    bool found() const noexcept { return slotIndex >= 0; }
};

// The remembered chain first, then the master, then every state track in order.
EffectSlotPlace findEffectDetailSlot (HostAudioProcessor& engine, const VirodadStore::AppState& state,
                                      int trackIndex, const juce::String& slotName);

// The built-in engine slot at a place, or null.
EffectSlot* builtInEffectSlotAt (HostAudioProcessor& engine, const EffectSlotPlace& place);
// The state's record of the slot at a place, or null.
const VirodadStore::EffectSlotState* stateEffectSlotAt (const VirodadStore::AppState& state,
                                                        const EffectSlotPlace& place);

// One curve EQ of a chain, as the "EQ" tab's slot selector lists it.
struct EqSlotChoice
{
    juce::String slotName;
    juce::String label; // "FX 2: EQ"
};
std::vector<EqSlotChoice> listEqSlots (HostAudioProcessor& engine, int trackIndex);

// What a recorder panel names as its source: "Master", the track's name (or
// "Track 2" when it has none), empty for an index outside the state.
juce::String recorderSourceName (const VirodadStore::AppState& state, int trackIndex);

// A slot's name for a window title: a generic name ("Effect", "Audio
// effect", "Master FX", "Master effect", with or without a trailing number)
// gives way to the fallback, the plug-in's name; any other stays as it is.
juce::String slotDisplayName (const juce::String& slotName, const juce::String& fallback);

// A slot that never had a name gets one before a window is keyed by it: a
// master slot the name of its stored twin, else a fresh unique one.
template <typename Slot> void nameUnnamedSlot (Slot& slot, const juce::String& storedName)
{
    if (slot.uid.isEmpty())
        slot.uid = storedName.isNotEmpty() ? storedName : juce::Uuid().toString();
}

// "Track 2 FX 1: EQ" or "Master FX 1: EQ".
juce::String effectDetailTitle (const EffectSlotPlace& place, const juce::String& effectName);
} // namespace Virodad
