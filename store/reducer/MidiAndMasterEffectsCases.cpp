/*
 * Edits two kinds of effect chain: the MIDI effects of a track and the master effects of the
 * project. reduceMidiAndMasterEffects picks the case by the type of the action and returns the
 * state as it is for any other action. Track edits run through editTrack, master edits through
 * editMasterChain, which also marks the project dirty. Where a case has to leave the state
 * untouched, it checks the index, the chain limit or the stored value before it starts an edit.
 */
#include "store/Action.h"
#include "store/Reducer.h"
#include "store/reducer/BuiltInEffectSlots.h"
#include "store/reducer/ReducerCases.h"
#include "store/reducer/SlotChainEdits.h"
#include "store/reducer/VarsEquivalent.h"

#include "Common/DeviceDisplayNames.h"
#include "Common/MidiRouterState.h"
#include "Common/PluginDisplayName.h"

namespace VirodadStore
{
namespace
{
using MidiChain = std::vector<MidiEffectSlotState>;
using MasterChain = std::vector<EffectSlotState>;

// ---- MIDI effects: single-track cases -------------------------------------

const MidiChain* midiChainOf (const AppState& state, int trackIndex)
{
    // The pointer leads into the given state, so it must not be used after that state is gone, and
    // it shows nothing of an edit made to a copy.
    return isValidTrackIndex (state, trackIndex) ? &state.tracks[(std::size_t)trackIndex].midiEffects : nullptr;
}

const MidiEffectSlotState* findMidiSlot (const AppState& state, int trackIndex, int slotIndex)
{
    const auto* chain = midiChainOf (state, trackIndex);
    return chain != nullptr && isValidSlotIndex (*chain, slotIndex) ? &(*chain)[(std::size_t)slotIndex] : nullptr;
}

// Runs the edit on the addressed slot when there is one; the track is put back either way.
template <typename Edit> AppState editMidiSlot (const AppState& state, int trackIndex, int slotIndex, Edit edit)
{
    // A bad slot index still goes through editTrack. Cases that must hand back the very same state
    // for one call findMidiSlot first.
    return editTrack (state, trackIndex,
                      [&] (TrackState& t)
                      {
                          if (isValidSlotIndex (t.midiEffects, slotIndex))
                              edit (t.midiEffects[(std::size_t)slotIndex]);
                      });
}

bool midiChainFull (const MidiChain& chain)
{
    return (int)chain.size() >= maxMidiEffectSlots;
}

// A new router sends everything on to its own track.
juce::var newRouterStateFor (const TrackState& track)
{
    MidiRouterState router;
    router.consumeInput = true;
    // Without a uid there is no target to address, so the router of such a track starts with no
    // outputs.
    if (track.trackUid.isNotEmpty())
    {
        MidiRouterState::Output toOwnTrack;
        toOwnTrack.targetId = track.trackUid;
        toOwnTrack.targetName = "This track";
        router.outputs.push_back (std::move (toOwnTrack));
    }
    return router.toVar();
}

AppState addMidiEffect (const AppState& state, const AddMidiEffectAction& a)
{
    const auto* chain = midiChainOf (state, a.trackIndex);
    // A null chain also means a bad track index, so this check has to come before the track is
    // indexed below.
    if (chain == nullptr || midiChainFull (*chain))
        return state;

    const auto& track = state.tracks[(std::size_t)a.trackIndex];
    MidiEffectSlotState slot;
    slot.uid = newSlotUid();
    slot.internalPluginId = a.internalPluginId;
    // An id without a known name shows in capitals: "foo_bar" would appear as "FOO_BAR".
    slot.name =
        Virodad::DeviceDisplayNames::midiEffectName (a.internalPluginId).value_or (a.internalPluginId.toUpperCase());
    // A router takes the state built for its track, and the action's initialState is ignored.
    slot.state = a.internalPluginId == "midi_router" ? newRouterStateFor (track) : a.initialState;

    // The edit moves the slot away, so it can deliver it only once. The same holds for the other
    // inserting cases.
    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t) { insertOrAppend (t.midiEffects, std::move (slot), a.insertIndex); });
}

AppState loadMidiEffect (const AppState& state, const LoadMidiEffectAction& a)
{
    const auto* chain = midiChainOf (state, a.trackIndex);
    // A slot without a plugin path would have nothing to load, so an empty path adds none.
    if (chain == nullptr || a.pluginPath.isEmpty() || midiChainFull (*chain))
        return state;

    MidiEffectSlotState slot;
    slot.uid = newSlotUid();
    slot.pluginPath = a.pluginPath;
    slot.pluginUniqueId = a.pluginUniqueId;
    slot.name = a.displayName.isNotEmpty() ? a.displayName : displayNameFromPluginPath (a.pluginPath);

    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t) { insertOrAppend (t.midiEffects, std::move (slot), a.insertIndex); });
}

AppState removeMidiEffect (const AppState& state, const RemoveMidiEffectAction& a)
{
    // The erase below needs a valid position; an iterator outside the chain would be undefined
    // behaviour.
    if (findMidiSlot (state, a.trackIndex, a.slotIndex) == nullptr)
        return state;
    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t) { t.midiEffects.erase (t.midiEffects.begin() + a.slotIndex); });
}

AppState moveMidiEffect (const AppState& state, const MoveMidiEffectAction& a)
{
    const auto* chain = midiChainOf (state, a.trackIndex);
    // Both indices are checked against the current size, so moveSlot only runs for a move that
    // isSlotMove accepts.
    if (chain == nullptr || !isSlotMove ((int)chain->size(), a.fromIndex, a.toIndex))
        return state;
    return editTrack (state, a.trackIndex, [&] (TrackState& t) { moveSlot (t.midiEffects, a.fromIndex, a.toIndex); });
}

AppState pasteMidiEffectSlots (const AppState& state, const PasteMidiEffectSlotsAction& a)
{
    // How many slots are pasted is not checked here, which is why the chain limit goes along to
    // pasteSlots.
    return editTrack (state, a.trackIndex,
                      [&] (TrackState& t) { pasteSlots (t.midiEffects, a.slots, a.insertIndex, maxMidiEffectSlots); });
}

AppState setMidiEffectState (const AppState& state, const SetMidiEffectStateAction& a)
{
    const auto* slot = findMidiSlot (state, a.trackIndex, a.slotIndex);
    // Sending the stored value again returns the state as it is, so repeated reports of one value
    // cause no edit.
    if (slot == nullptr || varsEquivalent (slot->state, a.newState))
        return state;
    return editMidiSlot (state, a.trackIndex, a.slotIndex, [&] (MidiEffectSlotState& s) { s.state = a.newState; });
}

AppState setMidiEffectModulatorState (const AppState& state, const SetMidiEffectModulatorStateAction& a)
{
    const auto* slot = findMidiSlot (state, a.trackIndex, a.slotIndex);
    // Modulators are compared and stored apart from the effect's own state, so a change to one
    // never touches the other.
    if (slot == nullptr || varsEquivalent (slot->modulatorSlots, a.newState))
        return state;
    return editMidiSlot (state, a.trackIndex, a.slotIndex,
                         [&] (MidiEffectSlotState& s) { s.modulatorSlots = a.newState; });
}

// ---- Master chain: whole-state cases ----------------------------------------

// Runs the edit on a copy of the master chain; returns the state unchanged
// when the edit reports that it changed nothing. The master chain is saved
// with the project, so a change to it is an unsaved change like any other.
template <typename Edit> AppState editMasterChain (const AppState& state, Edit edit)
{
    // The edit works on a full copy, which is thrown away when it returns false. It must therefore
    // return true whenever it changed the chain, or the change is lost.
    auto next = state;
    if (!edit (next.project.masterEffects))
        return state;
    next.isDirty = true;
    return next;
}

// Runs the edit on the addressed master slot; an invalid index leaves the state unchanged.
template <typename Edit> AppState editMasterSlot (const AppState& state, int slotIndex, Edit edit)
{
    if (!isValidSlotIndex (state.project.masterEffects, slotIndex))
        return state;
    return editMasterChain (state,
                            [&] (MasterChain& chain)
                            {
                                // Counts as a change even if the edit writes the value already
                                // there, so a case that wants to avoid a needless dirty flag must
                                // compare beforehand.
                                edit (chain[(std::size_t)slotIndex]);
                                return true;
                            });
}

juce::String numberedMasterName (int position)
{
    // The position counts from 1, so callers pass the slot's index plus one.
    return "Master FX " + juce::String (position);
}

AppState loadMasterEffect (const AppState& state, const LoadMasterEffectAction& a)
{
    if (a.slotIndex < 0)
        return state;

    // Padding up to a far index would let one action grow the chain without
    // bound: an index past the end goes no further than the chain limit.
    const int n = (int)state.project.masterEffects.size();
    // A full chain takes no more: a load past its end must not land on its last slot.
    if (a.slotIndex >= n && n >= maxEffectSlotsPerChain)
        return state;
    // An index inside the chain addresses the existing slot. One past the end is kept, but lowered
    // to the last slot the limit permits.
    const int slotIndex = a.slotIndex < n ? a.slotIndex : std::min (a.slotIndex, maxEffectSlotsPerChain - 1);

    return editMasterChain (state,
                            [&] (MasterChain& chain)
                            {
                                // Fills the gap up to the wanted index. With 2 slots, index 5 and
                                // a limit above 5, this adds "Master FX 3" to "Master FX 6", and
                                // the last of them receives the plugin.
                                while ((int)chain.size() <= slotIndex)
                                {
                                    EffectSlotState slot;
                                    slot.uid = newSlotUid();
                                    slot.name = numberedMasterName ((int)chain.size() + 1);
                                    chain.push_back (std::move (slot));
                                }
                                // Taken only after the loop, since push_back may reallocate the
                                // vector and leave an earlier reference dangling.
                                auto& slot = chain[(std::size_t)slotIndex];
                                // Only the path and the unique id are replaced. A slot that was
                                // already there keeps its uid, name, colour and the rest of its
                                // settings.
                                slot.pluginPath = a.pluginPath;
                                slot.pluginUniqueId = a.pluginUniqueId;
                                return true;
                            });
}

juce::String addedMasterSlotName (const AddMasterEffectAction& a, const juce::String& typeId, int existingSlots)
{
    // A given name wins, then the device name of an internal effect, then a number.
    if (a.name.isNotEmpty())
        return a.name;

    if (a.isInternal && typeId.isNotEmpty())
    {
        // The cabinet goes by the display name of "ir". Only the lookup uses that id: if it finds
        // nothing, the fallback is still "CABINET".
        const auto lookUpId = typeId == "cabinet" ? juce::String ("ir") : typeId;
        return Virodad::DeviceDisplayNames::effectName (lookUpId).value_or (typeId.toUpperCase());
    }
    return numberedMasterName (existingSlots + 1);
}

juce::Colour addedMasterSlotColour (const AddMasterEffectAction& a, const juce::String& typeId, int existingSlots)
{
    // This grey means that no colour was chosen. An action that carries exactly this value gets a
    // colour picked below instead.
    static const juce::Colour keepColour (0xff808080);
    if (a.color != keepColour)
        return a.color;

    // Only internal effects have a colour of their own type; a type without one falls through to
    // the accent colour.
    if (a.isInternal)
        if (const auto typeColour = knownEffectSlotColour (typeId))
            return *typeColour;
    // Depends on the number of slots before the new one is added, so effects added one after
    // another pass different positions.
    return accentBlendColour (existingSlots);
}

AppState addMasterEffect (const AppState& state, const AddMasterEffectAction& a)
{
    const int n = (int)state.project.masterEffects.size();
    if (n >= maxEffectSlotsPerChain)
        return state;

    // Name and colour are derived from this stored id and not from the raw one in the action, so
    // they match what the slot holds.
    const auto typeId = storedEffectTypeId (a.internalPluginId);
    EffectSlotState slot;
    slot.uid = newSlotUid();
    slot.isInternal = a.isInternal;
    slot.internalPluginId = typeId;
    slot.pluginPath = a.pluginPath;
    slot.internalState = a.initialState;
    // The number n + 1 counts the slots and ignores insertIndex: with 3 slots, a nameless external
    // effect inserted at the front is still called "Master FX 4".
    slot.name = addedMasterSlotName (a, typeId, n);
    slot.color = addedMasterSlotColour (a, typeId, n);

    return editMasterChain (state,
                            [&] (MasterChain& chain)
                            {
                                insertOrAppend (chain, std::move (slot), a.insertIndex);
                                return true;
                            });
}

AppState removeMasterEffect (const AppState& state, const RemoveMasterEffectAction& a)
{
    // Has to come before the edit: the erase needs a valid position, and the edit always reports a
    // change.
    if (!isValidSlotIndex (state.project.masterEffects, a.slotIndex))
        return state;
    return editMasterChain (state,
                            [&] (MasterChain& chain)
                            {
                                chain.erase (chain.begin() + a.slotIndex);
                                return true;
                            });
}

AppState pasteMasterEffectSlots (const AppState& state, const PasteMasterEffectSlotsAction& a)
{
    return editMasterChain (state,
                            [&] (MasterChain& chain)
                            {
                                const auto before = chain.size();
                                pasteSlots (chain, a.slots, a.insertIndex, maxEffectSlotsPerChain);
                                // An unchanged size counts as no edit, so a paste that adds
                                // nothing does not mark the project dirty.
                                return chain.size() != before;
                            });
}

AppState moveMasterEffect (const AppState& state, const MoveMasterEffectAction& a)
{
    // A move that isSlotMove rejects must stop here, since the edit below reports a change
    // whatever moveSlot did.
    if (!isSlotMove ((int)state.project.masterEffects.size(), a.fromIndex, a.toIndex))
        return state;
    return editMasterChain (state,
                            [&] (MasterChain& chain)
                            {
                                moveSlot (chain, a.fromIndex, a.toIndex);
                                return true;
                            });
}

// The state of a master slot is stored whatever kind of slot it is.
AppState setMasterInternalEffectState (const AppState& state, const SetMasterInternalEffectStateAction& a)
{
    const auto& chain = state.project.masterEffects;
    // The index is tested first, so the comparison never reads outside the chain. An equal state
    // stops here, before the project would be marked dirty.
    if (!isValidSlotIndex (chain, a.slotIndex) ||
        varsEquivalent (chain[(std::size_t)a.slotIndex].internalState, a.newState))
        return state;
    return editMasterSlot (state, a.slotIndex, [&] (EffectSlotState& s) { s.internalState = a.newState; });
}

AppState setMasterEffectModulatorState (const AppState& state, const SetMasterEffectModulatorStateAction& a)
{
    const auto& chain = state.project.masterEffects;
    // The same order as above: index first, then comparison with the stored modulators.
    if (!isValidSlotIndex (chain, a.slotIndex) ||
        varsEquivalent (chain[(std::size_t)a.slotIndex].modulatorSlots, a.newState))
        return state;
    return editMasterSlot (state, a.slotIndex, [&] (EffectSlotState& s) { s.modulatorSlots = a.newState; });
}

// Collapse flags apply only to the matching kind of slot.
AppState setMasterCollapsed (const AppState& state, int slotIndex, bool wantsInternal, bool collapsed)
{
    const auto& chain = state.project.masterEffects;
    // A flag meant for a plugin does nothing on an internal slot, and the other way round.
    if (!isValidSlotIndex (chain, slotIndex) || chain[(std::size_t)slotIndex].isInternal != wantsInternal)
        return state;
    return editMasterSlot (state, slotIndex,
                           [&] (EffectSlotState& s)
                           {
                               // The check above has made sure that wantsInternal equals the
                               // slot's isInternal, so the flag written belongs to this kind of
                               // slot.
                               if (wantsInternal)
                                   s.internalCollapsed = collapsed;
                               else
                                   s.vstCollapsed = collapsed;
                           });
}
} // namespace

AppState reduceMidiAndMasterEffects (const AppState& state, const Action& action)
{
    // An action holds one alternative at a time, so at most one of these tests succeeds and their
    // order does not affect the result.
    if (const auto* a = std::get_if<AddMidiEffectAction> (&action))
        return addMidiEffect (state, *a);
    if (const auto* a = std::get_if<LoadMidiEffectAction> (&action))
        return loadMidiEffect (state, *a);
    if (const auto* a = std::get_if<RemoveMidiEffectAction> (&action))
        return removeMidiEffect (state, *a);
    if (const auto* a = std::get_if<MoveMidiEffectAction> (&action))
        return moveMidiEffect (state, *a);
    if (const auto* a = std::get_if<PasteMidiEffectSlotsAction> (&action))
        return pasteMidiEffectSlots (state, *a);
    if (const auto* a = std::get_if<SetMidiEffectStateAction> (&action))
        return setMidiEffectState (state, *a);
    // Bypass, solo, collapse and colour are written without comparing them with the stored value
    // first.
    if (const auto* a = std::get_if<SetMidiEffectBypassAction> (&action))
        return editMidiSlot (state, a->trackIndex, a->slotIndex,
                             [a] (MidiEffectSlotState& s) { s.bypass = a->bypass; });
    if (const auto* a = std::get_if<SetMidiEffectSoloAction> (&action))
        return editMidiSlot (state, a->trackIndex, a->slotIndex, [a] (MidiEffectSlotState& s) { s.solo = a->solo; });
    if (const auto* a = std::get_if<SetMidiEffectCollapsedAction> (&action))
        return editMidiSlot (state, a->trackIndex, a->slotIndex,
                             [a] (MidiEffectSlotState& s) { s.collapsed = a->collapsed; });
    if (const auto* a = std::get_if<SetMidiEffectColorAction> (&action))
        return editMidiSlot (state, a->trackIndex, a->slotIndex, [a] (MidiEffectSlotState& s) { s.color = a->color; });
    if (const auto* a = std::get_if<SetMidiEffectModulatorStateAction> (&action))
        return setMidiEffectModulatorState (state, *a);

    // From here on the cases change the master chain, and a valid edit sets the dirty flag.
    if (const auto* a = std::get_if<LoadMasterEffectAction> (&action))
        return loadMasterEffect (state, *a);
    if (const auto* a = std::get_if<AddMasterEffectAction> (&action))
        return addMasterEffect (state, *a);
    if (const auto* a = std::get_if<RemoveMasterEffectAction> (&action))
        return removeMasterEffect (state, *a);
    if (const auto* a = std::get_if<PasteMasterEffectSlotsAction> (&action))
        return pasteMasterEffectSlots (state, *a);
    if (const auto* a = std::get_if<MoveMasterEffectAction> (&action))
        return moveMasterEffect (state, *a);
    if (const auto* a = std::get_if<SetMasterEffectPropertiesAction> (&action))
        return editMasterSlot (state, a->slotIndex,
                               [a] (EffectSlotState& s)
                               { applyEffectSlotProperties (s, a->name, a->color, a->mixLevel, a->pan); });
    // Mute and solo mark the project dirty even when the flag already had this value.
    if (const auto* a = std::get_if<SetMasterEffectMuteAction> (&action))
        return editMasterSlot (state, a->slotIndex, [a] (EffectSlotState& s) { s.mute = a->mute; });
    if (const auto* a = std::get_if<SetMasterEffectSoloAction> (&action))
        return editMasterSlot (state, a->slotIndex, [a] (EffectSlotState& s) { s.solo = a->solo; });
    if (const auto* a = std::get_if<SetMasterInternalEffectStateAction> (&action))
        return setMasterInternalEffectState (state, *a);
    if (const auto* a = std::get_if<SetMasterEffectModulatorStateAction> (&action))
        return setMasterEffectModulatorState (state, *a);
    // The bool tells which kind of slot the action is meant for; both collapse actions share one
    // function.
    if (const auto* a = std::get_if<SetMasterInternalEffectCollapsedAction> (&action))
        return setMasterCollapsed (state, a->slotIndex, true, a->collapsed);
    if (const auto* a = std::get_if<SetMasterVSTEffectCollapsedAction> (&action))
        return setMasterCollapsed (state, a->slotIndex, false, a->collapsed);
    return state;
}
} // namespace VirodadStore
