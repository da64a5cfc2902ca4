/*
 * Keeps automation lanes with their effect slot when an action inserts, moves or removes slots. A
 * lane names its slot by number inside its parameter id, so a shifted chain would leave it
 * pointing at a neighbour. dispatchWithSlotLanes() reduces the action to a SlotEdit, checks it
 * against the chain's present length, has the lane keeper adjust the lanes and passes the action
 * to the store. Inserts and moves adjust the lanes before the dispatch; a removal clears the
 * slot's own lanes before it and closes the gap after it.
 */
#include "shell/SlotLanes.h"

#include "store/reducer/SlotChainEdits.h"

#include <algorithm>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// One common form for the slot actions of tracks, the master and MIDI chains. describe() fills it
// by position, so the order of the fields matters. Only moves set toIndex and only pastes set
// count.
struct SlotEdit
{
    enum class Kind
    {
        none,
        insert,
        move,
        remove
    } kind = Kind::none;
    bool midi = false;
    int track = -1; // -1: the master
    int index = 0, toIndex = 0, count = 1;
};

// An action without a branch here comes out as Kind::none and is dispatched with no lane work, so
// a new action that shifts slots needs its own branch. Pasting three effects at index 2 of track 0
// gives insert, false, 0, 2, 0, 3.
SlotEdit describe (const Action& action)
{
    using K = SlotEdit::Kind;
    if (const auto* a = std::get_if<AddEffectAction> (&action))
        return {K::insert, false, a->trackIndex, a->insertIndex};
    if (const auto* a = std::get_if<AddInternalEffectAction> (&action))
        return {K::insert, false, a->trackIndex, a->insertIndex};
    if (const auto* a = std::get_if<PasteEffectSlotsAction> (&action))
        return {K::insert, false, a->trackIndex, a->insertIndex, 0, (int) a->slots.size()};
    if (const auto* a = std::get_if<MoveEffectAction> (&action))
        return {K::move, false, a->trackIndex, a->fromIndex, a->toIndex};
    if (const auto* a = std::get_if<RemoveEffectAction> (&action))
        return {K::remove, false, a->trackIndex, a->slotIndex};
    if (const auto* a = std::get_if<AddMasterEffectAction> (&action))
        return {K::insert, false, -1, a->insertIndex};
    if (const auto* a = std::get_if<PasteMasterEffectSlotsAction> (&action))
        return {K::insert, false, -1, a->insertIndex, 0, (int) a->slots.size()};
    if (const auto* a = std::get_if<MoveMasterEffectAction> (&action))
        return {K::move, false, -1, a->fromIndex, a->toIndex};
    if (const auto* a = std::get_if<RemoveMasterEffectAction> (&action))
        return {K::remove, false, -1, a->slotIndex};
    if (const auto* a = std::get_if<AddMidiEffectAction> (&action))
        return {K::insert, true, a->trackIndex, a->insertIndex};
    if (const auto* a = std::get_if<LoadMidiEffectAction> (&action))
        return {K::insert, true, a->trackIndex, a->insertIndex};
    if (const auto* a = std::get_if<PasteMidiEffectSlotsAction> (&action))
        return {K::insert, true, a->trackIndex, a->insertIndex, 0, (int) a->slots.size()};
    if (const auto* a = std::get_if<MoveMidiEffectAction> (&action))
        return {K::move, true, a->trackIndex, a->fromIndex, a->toIndex};
    if (const auto* a = std::get_if<RemoveMidiEffectAction> (&action))
        return {K::remove, true, a->trackIndex, a->slotIndex};
    return {};
}

// -1 when the chain is not there (a track index outside the list, MIDI effects of the master).
int chainLength (const AppState& s, const SlotEdit& e)
{
    // Exactly -1 stands for the master; -2 and below name no chain.
    if (e.track < 0)
        return e.midi || e.track != -1 ? -1 : (int) s.project.masterEffects.size();
    if (e.track >= (int) s.tracks.size())
        return -1;
    const auto& t = s.tracks[(size_t) e.track];
    return e.midi ? (int) t.midiEffects.size() : (int) t.effects.size();
}

// How many slots the store will put in before a later slot, as its reducers
// decide: an index outside the chain appends, a full chain takes nothing.
int slotsInsertedBefore (const SlotEdit& e, int length)
{
    // An appended slot has none behind it, so no lane has to shift.
    if (e.index < 0 || e.index >= length)
        return 0;
    const int limit = e.midi ? maxMidiEffectSlots : maxEffectSlotsPerChain;
    // A paste may fit only in part: if the limit were 8, pasting 5 slots into a chain of 6 would
    // count 2. The inner max keeps the upper bound from going below 0, which std::clamp does not
    // allow.
    return std::clamp (e.count, 0, std::max (0, limit - length));
}
} // namespace

bool movesEffectSlots (const Action& action) { return describe (action).kind != SlotEdit::Kind::none; }

juce::String slotLanePrefix (int trackIndex, bool midiEffect, int slotIndex)
{
    // The closing colon keeps slot 1 apart from slot 10: "effect:10:" does not start with
    // "effect:1:".
    return juce::String (midiEffect ? "midi_effect:" : trackIndex < 0 ? "master_effect:" : "effect:")
           + juce::String (slotIndex) + ":";
}

void dispatchWithSlotLanes (StateStore& store, EffectAutomationLaneKeeper& keeper, const Action& action)
{
    using K = SlotEdit::Kind;
    const auto e = describe (action);
    // Taken before anything changes, because the removal compares against it after the dispatch.
    const int length = chainLength (store.getState(), e);
    // With no slots to follow or no such chain, the lanes stay untouched, but the store still gets
    // the action.
    if (e.kind == K::none || length < 0)
    {
        store.dispatch (action);
        return;
    }
    switch (e.kind)
    {
        case K::none:
            break;
        case K::insert:
            // The lanes make room before the new slot arrives, so that it does not take over the
            // automation of the slot it pushes back.
            if (const int added = slotsInsertedBefore (e, length); added > 0)
                e.midi ? keeper.shiftMidiEffectLanesOnInsert (e.track, e.index, added)
                       : keeper.shiftEffectLanesOnInsert (e.track, e.index, added);
            break;
        case K::move:
            // toIndex names the gap the slot goes to (the length for the end).
            if (isSlotMove (length, e.index, e.toIndex))
                e.midi ? keeper.moveMidiEffectLanes (e.track, e.index, e.toIndex)
                       : keeper.moveEffectLanes (e.track, e.index, e.toIndex);
            break;
        case K::remove:
        {
            // An index outside the chain names no slot, so there are no lanes to clear.
            if (e.index < 0 || e.index >= length)
                break;
            // The removed slot's automation goes with it.
            const auto prefix = slotLanePrefix (e.track, e.midi, e.index);
            // The same test gathers the lanes and clears them, so both steps agree on which ones
            // belong to the slot.
            const auto ofSlot = [prefix] (const AutomationLane& lane) { return lane.parameterId.startsWith (prefix); };
            if (const auto lanes = keeper.collectLanes (e.track, ofSlot); !lanes.empty())
                keeper.clearLanes (e.track, lanes, ofSlot);
            break;
        }
    }
    store.dispatch (action);
    // The state is read again, and the gap closes only if the chain really got shorter; otherwise
    // the lanes behind would move off slots that are still in place. Removing slot 1 of 4 takes
    // the length from 4 to 3, and the lanes of slots 2 and 3 have to follow to 1 and 2.
    if (e.kind == K::remove && chainLength (store.getState(), e) < length)
        e.midi ? keeper.shiftMidiEffectLanesOnRemove (e.track, e.index)
               : keeper.shiftEffectLanesOnRemove (e.track, e.index);
}

SlotReplacementWarning slotReplacementWarning (int trackIndex, bool midiEffect, int slotIndex,
                                               const std::vector<EffectAutomationLaneKeeper::LaneRef>& lanes)
{
    const juce::String what = midiEffect ? "MIDI effect" : trackIndex < 0 ? "master effect" : "effect";
    // Slots count from 0 in the code and from 1 in the text, so index 2 reads "slot 3".
    return {"Replace " + what,
            "These automations target the current " + what + " (slot " + juce::String (slotIndex + 1)
                + ") and will be removed:\n\n" + EffectAutomationLaneKeeper::describeLanes (lanes)
                + "\nContinue with replacement?"};
}
} // namespace Virodad
