/*
 * Carries out the routing graph's connect and disconnect edits as store actions. Each handler
 * turns the intent's track id into an index, leaves quietly if the track is gone, lets
 * RoutingEditRules judge most new connections, and dispatches an action with its undo info. Stored
 * lists and router states are never changed in place: a copy is edited and sent back whole, or the
 * action names the single target. Edits that may need several actions run inside one scoped
 * transaction.
 */
#include "mixer/presenter/MixerPresenter.h"

#include "mixer/TrackDisplayName.h"
#include "Common/BeatsMidiOutTarget.h"
#include "Common/DrumRoutingNames.h"
#include "store/Action.h"
#include "store/StateStore.h"

#include <algorithm>

// Routing edits become store actions; the snapshot follows at its next validation.
namespace Virodad
{
using namespace Mixer;
namespace S = VirodadStore;

namespace
{
// A function pointer carries no default arguments, so each call has to pass all three.
constexpr auto undoInfo = S::makeActionUndoInfo;

// The router's state as a fresh object with an "outputs" array, never the stored one.
juce::var routerStateCopy (const juce::var& state)
{
    // An array reads as an object to juce::var: ask for the object itself.
    auto copy = state.getDynamicObject() != nullptr ? state.clone() : juce::var (new juce::DynamicObject());
    // Callers use the array pointer without a null check, so this guarantee has to hold for a
    // missing or malformed "outputs" too.
    if (!copy.getProperty (Virodad::RoutingKeys::outputs(), {}).isArray())
        copy.getDynamicObject()->setProperty (Virodad::RoutingKeys::outputs(), juce::Array<juce::var>());
    return copy;
}

// Both ends are included: -1000 and -999999 pass, -999 and -1 do not.
bool isLiveInputSource (juce::int64 id) { return id >= -999999 && id <= -1000; }

void disconnectOutput (S::StateStore& store, juce::int64 sourceTrackId, juce::int64 targetId)
{
    const auto& state = store.getState();
    const int index = state.findTrackIndex (sourceTrackId);
    if (index < 0)
        return;
    // A copy, because an empty list stands for the master and is spelled out as target 0 for the
    // search below. Disconnecting 0 from an empty list thus finds it, counts one target and ends
    // in the -1 (None) branch; disconnecting 5 from {5, 0} removes just 5.
    auto targets = state.tracks[(size_t)index].effectOutputBusTargets;
    if (targets.empty())
        targets.push_back (0);
    if (std::find (targets.begin(), targets.end(), targetId) == targets.end())
        return;
    // The last output is set to None rather than removed, which would mean the master.
    if (targets.size() >= 2)
        store.dispatch (
            S::RemoveEffectOutputBusTargetAction{index, targetId, undoInfo ("Remove effect output bus target", true, false)});
    else
        store.dispatch (S::AddEffectOutputBusTargetAction{index, -1, undoInfo ("Add effect output bus target", true, false)});
}

void disconnectAux (S::StateStore& store, juce::int64 sourceTrackId, int auxIndex, juce::int64 targetId)
{
    const auto& state = store.getState();
    const int index = state.findTrackIndex (sourceTrackId);
    if (index < 0 || auxIndex < 0)
        return;
    const auto& aux = state.tracks[(size_t)index].instrumentAuxOutputTargets;
    // The list may be shorter than the instrument's outputs; an index past its end has no routes
    // to remove.
    if (auxIndex >= (int)aux.size())
        return;
    auto targets = aux[(size_t)auxIndex];
    // Takes out every copy of the target: {3, 7, 3} without 3 leaves {7}. Unlike the main output,
    // an aux output may end with an empty list.
    const auto end = std::remove (targets.begin(), targets.end(), targetId);
    // Nothing matched, so no action is dispatched for an unchanged list.
    if (end == targets.end())
        return;
    targets.erase (end, targets.end());
    store.dispatch (S::SetInstrumentAuxOutputTargetsAction{index, auxIndex, targets,
                                                           undoInfo ("Set instrument aux output targets", true, false)});
}
} // namespace

// Returns void so that a handler can report and leave in one return statement.
void MixerPresenter::reportRoutingRejection (RoutingEditRules::Rejection rejection) const
{
    status (RoutingEditRules::rejectionMessage (rejection));
}

// A bypassed router is passed over, so connecting a MIDI route on a track that has only bypassed
// ones adds a new router. With a bypassed router in slot 0 and an active one in slot 2 the answer
// is 2.
int MixerPresenter::findActiveMidiRouterSlot (const S::TrackState& t)
{
    for (size_t i = 0; i < t.midiEffects.size(); ++i)
        if (t.midiEffects[i].internalPluginId == "midi_router" && !t.midiEffects[i].bypass)
            return (int)i;
    return -1;
}

void MixerPresenter::onConnectAudioRoute (const RoutingConnectAudioRouteIntent& i)
{
    const int index = state().findTrackIndex (i.sourceTrackId);
    if (index < 0)
        return; // a track gone meanwhile: nothing to say about it
    // The rule is asked before any dispatch, so a refusal leaves the store untouched.
    const auto rule = RoutingEditRules::checkMainOutputTarget (state(), i.sourceTrackId, i.targetId);
    if (!rule.allowed)
        return reportRoutingRejection (rule.rejection);
    store().dispatch (
        S::AddEffectOutputBusTargetAction{index, i.targetId, undoInfo ("Add effect output bus target", true, false)});
}

void MixerPresenter::onDisconnectAudioRoute (const RoutingDisconnectAudioRouteIntent& i)
{
    disconnectOutput (store(), i.sourceTrackId, i.targetId);
}

void MixerPresenter::onConnectMidiRoute (const RoutingConnectMidiRouteIntent& i)
{
    // One of the two ids must be set. If both are, the track wins and the device is ignored.
    if (i.targetTrackUid.isEmpty() && i.outputDeviceId.isEmpty())
        return;
    const int index = state().findTrackIndex (i.sourceTrackId);
    if (index < 0)
        return;
    juce::String targetName;
    if (i.targetTrackUid.isNotEmpty())
    {
        // Also refuses a route that closes a loop of MIDI routes, keys or audio.
        const auto rule = RoutingEditRules::canConnectMidi (state(), i.sourceTrackId, i.targetTrackUid);
        if (!rule.allowed)
            return reportRoutingRejection (rule.rejection);
        if (const auto* target = state().findTrackByUid (i.targetTrackUid))
            targetName = trackDisplayName (*target);
    }
    // Joins adding a router and writing its state into one step. Opened after the rule check, so a
    // refused route starts no transaction.
    S::StateStore::ScopedTransaction group (store(), "Connect MIDI route");
    int slot = findActiveMidiRouterSlot (state().tracks[(size_t)index]);
    if (slot < 0)
    {
        store().dispatch (S::AddMidiEffectAction{index, "midi_router", -1, {}, undoInfo ("Add MIDI effect", true, false)});
        // The state is read again after the dispatch to learn where the router landed; if none
        // turned up, there is no slot to write to.
        slot = findActiveMidiRouterSlot (state().tracks[(size_t)index]);
        if (slot < 0)
            return;
    }
    const bool toTrack = i.targetTrackUid.isNotEmpty();
    const auto id = toTrack ? i.targetTrackUid : i.outputDeviceId;
    auto routerState = routerStateCopy (state().tracks[(size_t)index].midiEffects[(size_t)slot].state);
    // A var shares its array by reference count, so this pointer reaches the array inside
    // routerState and edits through it are part of what is dispatched. The store's own array is
    // not touched, since routerState is a deep clone.
    auto* outputs = routerState.getProperty (Virodad::RoutingKeys::outputs(), {}).getArray();
    // Type 0 is a track and 1 a device, and both must match along with the id. A missing type
    // counts as 0 and a missing enabled flag as true. An existing but disabled entry is switched
    // on again instead of being added twice.
    for (auto& o : *outputs)
        if ((int)o.getProperty ("type", 0) == (toTrack ? 0 : 1) && o.getProperty (Virodad::RoutingKeys::targetId(), {}).toString() == id)
        {
            if ((bool)o.getProperty (Virodad::RoutingKeys::enabled(), true))
                return;
            // The object cannot be null here: the match needed a non-empty id, which only an
            // object entry can supply.
            o.getDynamicObject()->setProperty (Virodad::RoutingKeys::enabled(), true);
            store().dispatch (S::SetMidiEffectStateAction{index, slot, routerState, undoInfo ("Update MIDI effect", true, true)});
            return;
        }
    // Owned by nobody until the var below takes it, so no return may come in between.
    auto* wanted = new juce::DynamicObject();
    wanted->setProperty (Virodad::RoutingKeys::enabled(), true);
    wanted->setProperty ("type", toTrack ? 0 : 1);
    wanted->setProperty (Virodad::RoutingKeys::targetId(), id);
    wanted->setProperty ("targetName",
                         toTrack ? targetName : (i.outputDeviceName.isNotEmpty() ? i.outputDeviceName : i.outputDeviceId));
    wanted->setProperty ("remapChannel", 0);
    outputs->add (juce::var (wanted));
    store().dispatch (S::SetMidiEffectStateAction{index, slot, routerState, undoInfo ("Update MIDI effect", true, true)});
}

void MixerPresenter::onDisconnectMidiRoute (const RoutingDisconnectMidiRouteIntent& i)
{
    const int index = state().findTrackIndex (i.sourceTrackId);
    if (index < 0)
        return;
    const auto& t = state().tracks[(size_t)index];
    // The slot index comes from the intent and may be stale by now, so the slot must still exist
    // and hold a router. A bypassed router is accepted here, unlike in findActiveMidiRouterSlot.
    if (i.routerSlotIndex < 0 || i.routerSlotIndex >= (int)t.midiEffects.size()
        || t.midiEffects[(size_t)i.routerSlotIndex].internalPluginId != "midi_router")
        return;
    auto routerState = routerStateCopy (t.midiEffects[(size_t)i.routerSlotIndex].state);
    auto* outputs = routerState.getProperty (Virodad::RoutingKeys::outputs(), {}).getArray();
    const int before = outputs->size();
    // Compares the target id only, so matching entries go whatever their type and whether enabled
    // or not.
    outputs->removeIf ([&i] (const juce::var& o) { return o.getProperty (Virodad::RoutingKeys::targetId(), {}).toString() == i.routerTargetId; });
    if (outputs->size() != before)
        store().dispatch (
            S::SetMidiEffectStateAction{index, i.routerSlotIndex, routerState, undoInfo ("Update MIDI effect", true, true)});
}

void MixerPresenter::onDisconnectBeatsMidiOut (const RoutingDisconnectBeatsMidiOutIntent& i)
{
    const int index = state().findTrackIndex (i.trackId);
    if (index < 0)
        return;
    const auto& t = state().tracks[(size_t)index];
    // Dispatches only for a drums track whose target is set, so a repeated request does nothing.
    if (t.type != S::TrackState::Type::Drums || !readBeatsMidiOutTarget (t.beatsEngineState).isSet())
        return;
    store().dispatch (S::SetBeatsEngineStateAction{index, clearBeatsMidiOutTarget (t.beatsEngineState),
                                                   undoInfo ("Update drums engine", true, true)});
}

void MixerPresenter::onSetSidechainSource (const RoutingSetSidechainSourceIntent& i)
{
    const int index = state().findTrackIndex (i.trackId);
    if (index < 0)
        return;
    // Source 0 clears the key and live inputs are not tracks, so both skip the track checks. Of
    // the other negative ids, -5 for instance is refused as a missing node.
    if (i.sidechainSourceId != 0 && !isLiveInputSource (i.sidechainSourceId))
    {
        if (i.sidechainSourceId == i.trackId)
            return reportRoutingRejection (RoutingEditRules::Rejection::selfRoute);
        if (i.sidechainSourceId < 0)
            return reportRoutingRejection (RoutingEditRules::Rejection::nodeMissing);
        // Also refuses a key that would close a loop.
        const auto rule = RoutingEditRules::canSetSidechain (state(), i.trackId, i.sidechainSourceId);
        if (!rule.allowed)
            return reportRoutingRejection (rule.rejection);
    }
    // A negative slot is the instrument's modulator input, as in the -1 entry of the sidechain
    // target list. An index past the last effect falls through both branches and changes nothing.
    if (i.slotIndex < 0)
        store().dispatch (S::SetInstrumentSidechainSourceAction{index, i.sidechainSourceId, i.sidechainInputName,
                                                                undoInfo ("Set instrument modulator source", true, false)});
    else if (i.slotIndex < (int)state().tracks[(size_t)index].effects.size())
        store().dispatch (S::SetEffectSidechainSourceAction{index, i.slotIndex, i.sidechainSourceId, i.sidechainInputName,
                                                            undoInfo ("Set effect sidechain source", true, false)});
}

void MixerPresenter::onDisconnectAuxRoute (const RoutingDisconnectAuxRouteIntent& i)
{
    disconnectAux (store(), i.sourceTrackId, i.auxOutputIndex, i.targetId);
}

void MixerPresenter::onConnectAuxRoute (const RoutingConnectAuxRouteIntent& i)
{
    const int index = state().findTrackIndex (i.sourceTrackId);
    // A negative index is the rule's to refuse (with a message); past the last
    // extra output there is nothing to route.
    if (index < 0 || i.auxOutputIndex > 15)
        return;
    const auto rule = RoutingEditRules::checkAuxOutputTarget (state(), i.sourceTrackId, i.auxOutputIndex, i.targetId);
    if (!rule.allowed)
        return reportRoutingRejection (rule.rejection);
    const auto& aux = state().tracks[(size_t)index].instrumentAuxOutputTargets;
    // The stored list may not reach this output yet, in which case it starts out empty.
    auto targets = i.auxOutputIndex < (int)aux.size() ? aux[(size_t)i.auxOutputIndex] : std::vector<juce::int64>{};
    if (std::find (targets.begin(), targets.end(), i.targetId) != targets.end())
        return reportRoutingRejection (RoutingEditRules::Rejection::alreadyConnected);
    // The action carries the full list, so the old targets have to be in it: adding 7 to {3} sends
    // {3, 7}.
    targets.push_back (i.targetId);
    store().dispatch (S::SetInstrumentAuxOutputTargetsAction{index, i.auxOutputIndex, targets,
                                                             undoInfo ("Set instrument aux output targets", true, false)});
}

void MixerPresenter::onDisconnectOutputs (const RoutingDisconnectOutputsIntent& i)
{
    // Keeps the removal of several aux routes and the main one together as a single transaction.
    S::StateStore::ScopedTransaction group (store(), "Remove route");
    // Each call reads the store afresh, so it sees the removals before it; an output not routed to
    // the target is skipped.
    for (int aux : i.auxOutputIndices)
        disconnectAux (store(), i.sourceTrackId, aux, i.targetId);
    if (i.includeMainOutput)
        disconnectOutput (store(), i.sourceTrackId, i.targetId);
}
} // namespace Virodad
