#pragma once

#include "store/StateStore.h"
#include "sync/EffectAutomationLaneKeeper.h"

// Automation follows the slots: an effect parameter's lane id carries its
// slot's position ("effect:2:mix"), so a rack edit that inserts, moves or
// removes slots brings the ids in line around the structural action. The
// caller holds the transaction, so the user sees one undo step.
namespace Virodad
{
// Whether the action changes slot positions in an effect or MIDI-effect chain.
bool movesEffectSlots (const VirodadStore::Action& action);

// Dispatches the action; lanes of a removed slot are cleared first, the
// lanes of later slots renumbered after an insert, move or removal.
void dispatchWithSlotLanes (VirodadStore::StateStore& store, VirodadStore::EffectAutomationLaneKeeper& keeper,
                            const VirodadStore::Action& action);
} // namespace Virodad
