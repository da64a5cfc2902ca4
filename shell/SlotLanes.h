#pragma once

#include "store/StateStore.h"
#include "sync/EffectAutomationLaneKeeper.h"

#include <vector>

// Automation follows the slots: an effect parameter's lane id carries its
// slot's position ("effect:2:mix"), so a rack edit that inserts, moves or
// removes slots brings the ids in line around the structural action. The
// caller holds the transaction, so the user sees one undo step.
namespace Virodad
{
// Whether the action changes slot positions in an effect or MIDI-effect chain.
bool movesEffectSlots (const VirodadStore::Action& action);

// Dispatches the action; lanes of a removed slot are cleared first, the
// lanes of later slots renumbered around an insert, move or removal. Only
// edits the store will take move lanes: a full chain, a move onto itself or
// a slot that is not there leave every lane where it was.
void dispatchWithSlotLanes (VirodadStore::StateStore& store, VirodadStore::EffectAutomationLaneKeeper& keeper,
                            const VirodadStore::Action& action);

// The start of the lane ids of one slot: "effect:N:", "master_effect:N:"
// (track -1) or "midi_effect:N:".
juce::String slotLanePrefix (int trackIndex, bool midiEffect, int slotIndex);

// The question asked before a replacement drops the lanes of its slot.
struct SlotReplacementWarning
{
    juce::String title, message;
};
SlotReplacementWarning slotReplacementWarning (int trackIndex, bool midiEffect, int slotIndex,
                                               const std::vector<VirodadStore::EffectAutomationLaneKeeper::LaneRef>& lanes);
} // namespace Virodad
