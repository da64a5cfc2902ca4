/*
 * Answers the control commands on a track's two effect chains by turning loosely typed parameters
 * into store actions. A handler first resolves the track, then checks slot, id or plug-in
 * parameters, and returns an error reply before anything is dispatched if one of them is bad.
 * After the dispatch it reads the track from the store again, so the reply shows the chain as it
 * now stands. One helper serves both the audio and the MIDI version of a command, told apart by a
 * bool, and the single-slot audio commands share a wrapper that checks the slot.
 */
#include "remote/commands/EffectChainCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "remote/ControlTargets.h"
#include "remote/StoreTransaction.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/MidiAndMasterEffectActions.h"
#include "store/dispatch/TypedDispatch.h"

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// Either a valid index with a void error, or -1 with the error reply ready to return. Callers test
// trackIndex, not error.
struct Target
{
    int trackIndex = -1;
    juce::var error;
};

Target trackOf (ControlCommandHost& host, const juce::var& params)
{
    const auto& state = host.getControlStore().getState();
    // The selected track goes in along with the parameters, and the result is range-checked here,
    // so a project without tracks ends as INVALID_TRACK.
    const auto index = resolveControlTrackIndex (state, params, host.getSelectedTrackIndex());
    if (index < 0 || index >= static_cast<int> (state.tracks.size()))
        return {-1, makeControlError ("INVALID_TRACK", "trackIndex is out of range")};
    return {index, {}};
}

// Does no range check: index must come from trackOf. It reads the store's current state at each
// call, so calling it again after a dispatch gives the changed track.
const TrackState& trackAt (ControlCommandHost& host, int index)
{
    return host.getControlStore().getState().tracks[static_cast<size_t> (index)];
}

// The second name wins when both are given.
bool readAliasedText (const juce::var& params, const char* first, const char* second, juce::String& out)
{
    // Presence alone picks the name: a second name with an unusable value fails the read, even if
    // the first holds good text.
    if (hasControlParam (params, second))
        return readStrictText (params, second, out);
    return readStrictText (params, first, out);
}

// The same preference without a type check. The first name's value is the fallback, and it is void
// when neither is given, which readOptionalUid takes as absent.
juce::var readAliased (const juce::var& params, const char* first, const char* second)
{
    return readControlParam (params, second, readControlParamVar (params, first));
}

// An optional strict 32-bit number: fallback when absent, false when not a number.
bool readOptionalIndex (const juce::var& value, int fallback, int& out)
{
    if (value.isVoid())
    {
        out = fallback;
        return true;
    }
    if (! isNumericValue (value))
        return false;
    // Clamping in 64 bits keeps the cast to int from overflowing. A slotIndex of 5000000000
    // becomes 1000000, which readPluginLoad then rejects as past the end of the chain.
    out = static_cast<int> (juce::jlimit<juce::int64> (-1000000, 1000000, jsonNumberToInt64 (value)));
    return true;
}

// An optional strict number taken as a 32-bit id: 0 when absent, false when
// not a number. Unique ids are hashes over the whole range, so they wrap
// rather than being clamped like an index.
bool readOptionalUid (const juce::var& value, int& out)
{
    if (value.isVoid())
    {
        out = 0;
        return true;
    }
    if (! isNumericValue (value))
        return false;
    // Going through uint32 keeps the low 32 bits, so an id sent as unsigned 3000000000 and one
    // sent as signed -1294967296 reach the database lookup as the same int.
    out = static_cast<int> (static_cast<juce::uint32> (jsonNumberToInt64 (value)));
    return true;
}

// A required slot index below count; -1 after writing the error.
int readExistingSlot (const juce::var& params, int count, juce::var& error)
{
    double slot = 0.0;
    if (! readStrictNumber (params, "slotIndex", slot))
    {
        error = makeControlError ("INVALID_PARAM", "slotIndex is required");
        return -1;
    }
    // Compared as a double before the cast, so a huge number can't overflow the int. An empty
    // chain has no valid slot, and a fraction is cut down: with count 2, 1.9 gives slot 1 while
    // 2.0 is an error.
    if (slot < 0.0 || slot >= static_cast<double> (count))
    {
        error = makeControlError ("INVALID_SLOT", "slotIndex is out of range");
        return -1;
    }
    return static_cast<int> (slot);
}

juce::var midiChain (ControlCommandHost& host, int index)
{
    return makeControlResult (midiEffectChainToVar (trackAt (host, index), index, [&host, index] (int slot)
    {
        // Liveness comes from the host, not from the track state passed in, so it is looked up
        // slot by slot while the reply is built.
        const auto live = host.getMidiEffectLiveness (index, slot);
        return std::pair {live.pluginLive, live.producesMidi};
    }));
}

// What readPluginLoad fills in step by step. Use it only when that returned a void error, since a
// failed check leaves later fields at their defaults.
struct PluginLoad
{
    int trackIndex = -1;
    juce::String path;
    // May equal the chain's length, which means one past the last slot.
    int slot = 0;
    int uid = 0;
    juce::String name; // the database's name for it
};

// The checks both plug-in loads share, in order; the error when one fails.
juce::var readPluginLoad (ControlCommandHost& host, const juce::var& params, bool midi, PluginLoad& load)
{
    auto target = trackOf (host, params);
    if (target.trackIndex < 0)
        return target.error;
    load.trackIndex = target.trackIndex;
    if (! readAliasedText (params, "pluginPath", "path", load.path))
        return makeControlError ("INVALID_PARAM", "path is required");
    const auto& track = trackAt (host, load.trackIndex);
    // The chain's length doubles as the default slot, so a call without slotIndex loads at the
    // end: with 3 effects in place, slots 0 to 3 pass and 4 is refused.
    const auto count = static_cast<int> (midi ? track.midiEffects.size() : track.effects.size());
    if (! readOptionalIndex (readControlParamVar (params, "slotIndex"), count, load.slot))
        return makeControlError ("INVALID_PARAM", "slotIndex must be numeric");
    if (load.slot < 0 || load.slot > count)
        return makeControlError ("INVALID_SLOT", "slotIndex is out of range");
    if (! readOptionalUid (readAliased (params, "pluginUniqueId", "uid"), load.uid))
        return makeControlError ("INVALID_PARAM", "uid must be numeric");
    // Comes last because it needs both path and uid. A plug-in the database doesn't list stops
    // here, before any load action is built; load.name receives the database's name.
    if (! host.findPluginInDatabase (load.path, load.uid, midi, load.name))
        return makeControlError ("NO_PLUGIN", "the plug-in is not in the plug-in database: " + load.path);
    return {};
}

juce::var addInternal (ControlCommandHost& host, const juce::var& params, bool midi)
{
    auto target = trackOf (host, params);
    if (target.trackIndex < 0)
        return target.error;
    juce::String id;
    if (! readAliasedText (params, "effectId", "internalPluginId", id))
        return makeControlError ("INVALID_PARAM", "internalPluginId is required");
    // -1 stands for no position given and goes on to the action unchanged.
    int insert = -1;
    if (! readOptionalIndex (readControlParamVar (params, "insertIndex"), -1, insert))
        return makeControlError ("INVALID_PARAM", "insertIndex must be numeric");

    auto& store = host.getControlStore();
    const auto index = target.trackIndex;
    if (midi)
    {
        AddMidiEffectAction add;
        add.trackIndex = index;
        add.internalPluginId = id;
        add.insertIndex = insert;
        add.undo = makeActionUndoInfo ("Add MIDI effect", true, false);
        dispatchAddMidiEffectAction (store, add);
        return midiChain (host, index);
    }
    // The effect lanes have to move along with the chain, so both steps run in one transaction.
    // The shift comes first because it works from the chain's length before the insertion.
    runInStoreTransaction (store, "Add internal effect", [&]
    {
        const auto count = static_cast<int> (trackAt (host, index).effects.size());
        // The host gets a real position where the action takes the raw one: with 3 effects, -1 and
        // 7 both become 3, and 1 stays 1.
        host.shiftEffectLanesOnInsert (index, insert < 0 || insert > count ? count : insert);
        AddInternalEffectAction add;
        add.trackIndex = index;
        add.internalPluginId = id;
        add.insertIndex = insert;
        // The initial state for "cabinet" is made under the name "ir", while the action still
        // carries the id the client sent.
        add.initialState = host.makeInitialInternalEffectState (id == "cabinet" ? juce::String ("ir") : id);
        add.undo = makeActionUndoInfo ("Add internal effect", true, false);
        dispatchAddInternalEffectAction (store, add);
    });
    return makeControlResult (effectChainToVar (trackAt (host, index), index));
}

juce::var setState (ControlCommandHost& host, const juce::var& params, bool midi)
{
    auto target = trackOf (host, params);
    if (target.trackIndex < 0)
        return target.error;
    const auto index = target.trackIndex;
    const auto& track = trackAt (host, index);
    juce::var error;
    const auto slot = readExistingSlot (params, static_cast<int> (midi ? track.midiEffects.size() : track.effects.size()), error);
    if (slot < 0)
        return error;
    // The two slot types mark a built-in effect differently: a MIDI slot by an empty pluginPath,
    // an audio slot by isInternal. A plug-in slot is refused here, so neither action below can
    // reach it.
    if (midi ? track.midiEffects[static_cast<size_t> (slot)].pluginPath.isNotEmpty()
             : ! track.effects[static_cast<size_t> (slot)].isInternal)
        return makeControlError ("INVALID_SLOT", midi ? "slotIndex is not an internal MIDI effect" : "slotIndex is not an internal effect");
    const auto state = readControlParamVar (params, "state");
    if (state.getDynamicObject() == nullptr && ! state.isArray())
        return makeControlError ("INVALID_PARAM", "state must be an object or array");

    auto& store = host.getControlStore();
    if (midi)
    {
        // A MIDI effect's state is passed on as given; the merge below is for audio effects only.
        dispatchSetMidiEffectStateAction (store, {index, slot, state, makeActionUndoInfo ("Update MIDI effect", true, true)});
        return midiChain (host, index);
    }
    auto newState = state;
    juce::var merged;
    // An object is first offered to the host to merge with the running effect's state, and the
    // merged result is then what gets stored. An array, or an object the host doesn't merge, is
    // stored as given.
    if (state.getDynamicObject() != nullptr && host.mergeRunningEffectState (index, slot, state, merged))
        newState = merged;
    dispatchSetInternalEffectStateAction (store, {index, slot, newState, makeActionUndoInfo ("Update internal effect", true, true)});
    // Only the one slot is sent back, unlike the MIDI branch, which answers with the whole chain.
    return makeControlResult (effectSlotSummaryToVar (trackAt (host, index).effects[static_cast<size_t> (slot)], slot));
}

// Resolves the call's track and an existing audio-effect slot, then runs
// body (params, track index, slot index) -> reply.
template <typename Body>
ControlCommandExecutor::Handler onEffectSlot (ControlCommandHost& host, Body body)
{
    // The body is copied into the handler, while the host is kept by reference and has to outlive
    // it. A body runs only with a track and slot found valid in this same call, so it can index
    // effects directly.
    return [&host, body] (const ControlCall& call) -> juce::var
    {
        const auto target = trackOf (host, call.params);
        if (target.trackIndex < 0)
            return target.error;
        juce::var error;
        const auto slot = readExistingSlot (call.params, static_cast<int> (trackAt (host, target.trackIndex).effects.size()), error);
        if (slot < 0)
            return error;
        return body (call.params, target.trackIndex, slot);
    };
}
} // namespace

void addEffectChainCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("effect.list", [&host] (const ControlCall& call)
    {
        const auto target = trackOf (host, call.params);
        return target.trackIndex < 0 ? target.error
                                     : makeControlResult (effectChainToVar (trackAt (host, target.trackIndex), target.trackIndex));
    });
    executor.add ("midiEffect.list", [&host] (const ControlCall& call)
    {
        const auto target = trackOf (host, call.params);
        return target.trackIndex < 0 ? target.error : midiChain (host, target.trackIndex);
    });

    executor.add ("effect.internal.add", [&host] (const ControlCall& call) { return addInternal (host, call.params, false); });
    executor.add ("midiEffect.internal.add", [&host] (const ControlCall& call) { return addInternal (host, call.params, true); });
    executor.add ("effect.internal.setState", [&host] (const ControlCall& call) { return setState (host, call.params, false); });
    executor.add ("midiEffect.internal.setState", [&host] (const ControlCall& call) { return setState (host, call.params, true); });

    executor.add ("effect.vst.load", [&host] (const ControlCall& call)
    {
        PluginLoad load;
        // Success is an empty var, so any non-void result is the finished error reply.
        if (auto error = readPluginLoad (host, call.params, false, load); ! error.isVoid())
            return error;
        dispatchLoadEffectAction (host.getControlStore(), {load.trackIndex, load.slot, load.path, load.uid,
                                                           makeActionUndoInfo ("Load effect", true, false)});
        return makeControlResult (effectChainToVar (trackAt (host, load.trackIndex), load.trackIndex));
    });

    executor.add ("midiEffect.vst.load", [&host] (const ControlCall& call)
    {
        PluginLoad load;
        if (auto error = readPluginLoad (host, call.params, true, load); ! error.isVoid())
            return error;
        auto name = readControlParamText (call.params, "name").trim();
        // A name of only blanks counts as missing. Then the database's name is used, and failing
        // that the file name, so "/fx/Arp.vst3" shows as "Arp". createFileWithoutCheckingPath
        // accepts text that isn't an absolute path, on which the File constructor would assert.
        if (name.isEmpty())
            name = load.name.isNotEmpty() ? load.name : juce::File::createFileWithoutCheckingPath (load.path).getFileNameWithoutExtension();
        LoadMidiEffectAction action;
        action.trackIndex = load.trackIndex;
        action.pluginPath = load.path;
        action.displayName = name;
        action.insertIndex = load.slot;
        action.pluginUniqueId = load.uid;
        action.undo = makeActionUndoInfo ("Add MIDI effect plugin", true, false);
        dispatchLoadMidiEffectAction (host.getControlStore(), action);
        return midiChain (host, load.trackIndex);
    });

    executor.add ("effect.setMute", onEffectSlot (host, [&host] (const juce::var& params, int track, int slot)
    {
        bool mute = false;
        if (! readBoolValueParam (params, mute))
            return makeControlError ("INVALID_PARAM", "value must be bool");
        // The mute takes the given value and isn't flipped, so sending the same call twice leaves
        // it as it was after the first.
        dispatchSetEffectMuteAction (host.getControlStore(), {track, slot, mute, makeActionUndoInfo ("Toggle effect mute", true, false)});
        return makeControlResult (effectSlotSummaryToVar (trackAt (host, track).effects[static_cast<size_t> (slot)], slot));
    }));

    executor.add ("effect.remove", onEffectSlot (host, [&host] (const juce::var&, int track, int slot)
    {
        dispatchRemoveEffectAction (host.getControlStore(), {track, slot, makeActionUndoInfo ("Remove effect", true, false)});
        return makeControlResult (effectChainToVar (trackAt (host, track), track));
    }));
}
} // namespace Virodad
