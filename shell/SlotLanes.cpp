#include "shell/SlotLanes.h"

namespace Virodad
{
namespace
{
using namespace VirodadStore;

enum class Chain
{
    effects,
    midiEffects
};

struct SlotEdit
{
    enum class Kind
    {
        none,
        insert,
        move,
        remove
    } kind = Kind::none;
    Chain chain = Chain::effects;
    int track = -1; // -1: the master
    int index = 0, toIndex = 0, count = 1;
};

SlotEdit describe (const Action& action)
{
    using K = SlotEdit::Kind;
    if (const auto* a = std::get_if<AddEffectAction> (&action))
        return {K::insert, Chain::effects, a->trackIndex, a->insertIndex};
    if (const auto* a = std::get_if<AddInternalEffectAction> (&action))
        return {K::insert, Chain::effects, a->trackIndex, a->insertIndex};
    if (const auto* a = std::get_if<PasteEffectSlotsAction> (&action))
        return {K::insert, Chain::effects, a->trackIndex, a->insertIndex, 0, (int) a->slots.size()};
    if (const auto* a = std::get_if<MoveEffectAction> (&action))
        return {K::move, Chain::effects, a->trackIndex, a->fromIndex, a->toIndex};
    if (const auto* a = std::get_if<RemoveEffectAction> (&action))
        return {K::remove, Chain::effects, a->trackIndex, a->slotIndex};
    if (const auto* a = std::get_if<AddMasterEffectAction> (&action))
        return {K::insert, Chain::effects, -1, a->insertIndex};
    if (const auto* a = std::get_if<PasteMasterEffectSlotsAction> (&action))
        return {K::insert, Chain::effects, -1, a->insertIndex, 0, (int) a->slots.size()};
    if (const auto* a = std::get_if<MoveMasterEffectAction> (&action))
        return {K::move, Chain::effects, -1, a->fromIndex, a->toIndex};
    if (const auto* a = std::get_if<RemoveMasterEffectAction> (&action))
        return {K::remove, Chain::effects, -1, a->slotIndex};
    if (const auto* a = std::get_if<AddMidiEffectAction> (&action))
        return {K::insert, Chain::midiEffects, a->trackIndex, a->insertIndex};
    if (const auto* a = std::get_if<LoadMidiEffectAction> (&action))
        return {K::insert, Chain::midiEffects, a->trackIndex, a->insertIndex};
    if (const auto* a = std::get_if<PasteMidiEffectSlotsAction> (&action))
        return {K::insert, Chain::midiEffects, a->trackIndex, a->insertIndex, 0, (int) a->slots.size()};
    if (const auto* a = std::get_if<MoveMidiEffectAction> (&action))
        return {K::move, Chain::midiEffects, a->trackIndex, a->fromIndex, a->toIndex};
    if (const auto* a = std::get_if<RemoveMidiEffectAction> (&action))
        return {K::remove, Chain::midiEffects, a->trackIndex, a->slotIndex};
    return {};
}

int chainLength (const AppState& s, const SlotEdit& e)
{
    if (e.track < 0)
        return e.chain == Chain::effects ? (int) s.project.masterEffects.size() : 0;
    if (e.track >= (int) s.tracks.size())
        return 0;
    const auto& t = s.tracks[(size_t) e.track];
    return e.chain == Chain::effects ? (int) t.effects.size() : (int) t.midiEffects.size();
}
} // namespace

bool movesEffectSlots (const Action& action) { return describe (action).kind != SlotEdit::Kind::none; }

void dispatchWithSlotLanes (StateStore& store, EffectAutomationLaneKeeper& keeper, const Action& action)
{
    using K = SlotEdit::Kind;
    const auto e = describe (action);
    const bool midi = e.chain == Chain::midiEffects;
    const int length = chainLength (store.getState(), e);
    switch (e.kind)
    {
        case K::none:
            break;
        case K::insert:
            // An append (-1) or a position past the end moves no later slot.
            if (e.index >= 0 && e.index < length)
                midi ? keeper.shiftMidiEffectLanesOnInsert (e.track, e.index, e.count)
                     : keeper.shiftEffectLanesOnInsert (e.track, e.index, e.count);
            break;
        case K::move:
            if (e.index >= 0 && e.index < length && e.toIndex >= 0 && e.toIndex < length)
                midi ? keeper.moveMidiEffectLanes (e.track, e.index, e.toIndex)
                     : keeper.moveEffectLanes (e.track, e.index, e.toIndex);
            break;
        case K::remove:
        {
            if (e.index < 0 || e.index >= length)
                break;
            // The removed slot's automation goes with it.
            const auto prefix = juce::String (midi ? "midi_effect:" : e.track < 0 ? "master_effect:" : "effect:")
                                + juce::String (e.index) + ":";
            const auto ofSlot = [prefix] (const AutomationLane& lane) { return lane.parameterId.startsWith (prefix); };
            if (const auto lanes = keeper.collectLanes (e.track, ofSlot); !lanes.empty())
                keeper.clearLanes (e.track, lanes, ofSlot);
            break;
        }
    }
    const auto before = chainLength (store.getState(), e);
    store.dispatch (action);
    if (e.kind == K::remove && chainLength (store.getState(), e) < before)
        midi ? keeper.shiftMidiEffectLanesOnRemove (e.track, e.index) : keeper.shiftEffectLanesOnRemove (e.track, e.index);
}
} // namespace Virodad
