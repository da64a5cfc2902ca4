/*
 * Lists and edits where a track's output goes, and where the auxiliary outputs of its instrument
 * go. Handlers wrapped by onTrack get a track index already checked against the store, so their
 * bodies index the track list without a further test. Edits read all their parameters first and
 * dispatch one undoable action last, which means a rejected call leaves the store untouched. The
 * edits reply with a bare success, so a client that wants the new state has to list it again.
 */
#include "remote/commands/SendCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/TrackActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <algorithm>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// Bounds both the listing and the accepted busIndex, so the two agree on 0 to 15.
constexpr int maxAuxBuses = 16;

// "trackIndex" only (loose, -1 = the selected track); -1 after writing the error.
int readTrack (ControlCommandHost& host, const juce::var& params, juce::var& error)
{
    auto index = readLooseInt (params, "trackIndex", -1);
    // Any negative number selects this fallback, not just -1. If the host's selected index is
    // negative too, or past the end of the list, the call ends in INVALID_TRACK.
    if (index < 0)
        index = host.getSelectedTrackIndex();
    if (index < 0 || index >= static_cast<int> (host.getControlStore().getState().tracks.size()))
    {
        error = makeControlError ("INVALID_TRACK", "trackIndex is out of range");
        return -1;
    }
    return index;
}

// Leaves target untouched and returns false when the id is absent or not a number. Whether a track
// with that id exists is not checked here.
bool readTarget (const juce::var& params, juce::int64& target)
{
    const auto value = readControlParamVar (params, "targetTrackId");
    if (! isNumericValue (value))
        return false;
    target = jsonNumberToInt64 (value);
    return true;
}

// The index handed to the body is valid for the state as it stands before the body dispatches
// anything. The body is copied into the handler; the host is a reference and must outlive it.
template <typename Body>
ControlCommandExecutor::Handler onTrack (ControlCommandHost& host, Body body)
{
    return [&host, body] (const ControlCall& call) -> juce::var
    {
        juce::var error;
        const auto index = readTrack (host, call.params, error);
        return index < 0 ? error : body (host.getControlStore(), call.params, index);
    };
}

// Calls readTrack itself instead of going through onTrack, because it needs the host for the bus
// facts and onTrack passes on only the store. Names and channel counts come from the host, the
// targets from the track's state.
juce::var listAuxBuses (ControlCommandHost& host, const juce::var& params)
{
    juce::var error;
    const auto index = readTrack (host, params, error);
    if (index < 0)
        return error;
    const auto aux = host.getInstrumentAuxBuses (index);
    const auto& targets = host.getControlStore().getState().tracks[static_cast<size_t> (index)].instrumentAuxOutputTargets;
    const auto count = std::min (static_cast<int> (aux.buses.size()), maxAuxBuses);

    juce::Array<juce::var> buses;
    for (int i = 0; i < count; ++i)
    {
        const auto& bus = aux.buses[static_cast<size_t> (i)];
        juce::Array<juce::var> ids;
        // The stored target lists may be fewer than the instrument's buses; a bus beyond them is
        // reported with an empty targets array.
        if (i < static_cast<int> (targets.size()))
            for (const auto id : targets[static_cast<size_t> (i)])
                ids.add (id);
        // The raw object is reference counted and is owned by the juce::var built from it a few
        // lines below.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("busIndex", i);
        // An unnamed bus gets a label two above its index: busIndex 0 reads "Bus 2" and busIndex
        // 15 reads "Bus 17". Edits take the index, not the number in the label.
        entry->setProperty ("name", bus.name.isNotEmpty() ? bus.name : "Bus " + juce::String (i + 2));
        // A bus counts as enabled only while the track has a hosted instrument, whatever its own
        // flag says.
        entry->setProperty ("enabled", aux.hostedInstrument && bus.enabled);
        entry->setProperty ("numChannels", bus.numChannels);
        entry->setProperty ("targets", ids);
        buses.add (juce::var (entry));
    }
    auto* data = new juce::DynamicObject();
    data->setProperty ("trackIndex", index);
    data->setProperty ("hostedInstrument", aux.hostedInstrument);
    data->setProperty ("auxBusCount", count);
    data->setProperty ("buses", buses);
    return makeControlResult (juce::var (data));
}
} // namespace

void addSendCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("track.sends.list", onTrack (host, [] (StateStore& store, const juce::var&, int index)
    {
        juce::Array<juce::var> sends;
        for (const auto& target : store.getState().tracks[static_cast<size_t> (index)].resolvedOutputTargets())
        {
            auto* send = new juce::DynamicObject();
            send->setProperty ("targetTrackId", target.targetTrackId);
            send->setProperty ("level", static_cast<double> (target.level));
            sends.add (juce::var (send));
        }
        auto* data = new juce::DynamicObject();
        data->setProperty ("trackIndex", index);
        data->setProperty ("sends", sends);
        return makeControlResult (juce::var (data));
    }));

    executor.add ("track.send.add", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        juce::int64 target = 0;
        if (! readTarget (params, target))
            return makeControlError ("INVALID_PARAM", "targetTrackId is required");
        dispatchAddEffectOutputBusTargetAction (store, {index, target, makeActionUndoInfo ("Add effect output bus target", true, false)});
        return makeControlResult();
    }));

    executor.add ("track.send.remove", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        juce::int64 target = 0;
        if (! readTarget (params, target))
            return makeControlError ("INVALID_PARAM", "targetTrackId is required");
        dispatchRemoveEffectOutputBusTargetAction (store, {index, target, makeActionUndoInfo ("Remove effect output bus target", true, false)});
        return makeControlResult();
    }));

    executor.add ("track.send.setLevel", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        juce::int64 target = 0;
        if (! readTarget (params, target))
            return makeControlError ("INVALID_PARAM", "targetTrackId is required");
        double level = 0.0;
        if (! readStrictNumber (params, "level", level))
            return makeControlError ("INVALID_PARAM", "level must be numeric");
        // Out of range levels are clamped rather than refused: 1.7 is stored as 1.0 and -0.2 as
        // 0.0.
        dispatchSetEffectOutputBusTargetLevelAction (store, {index, target, juce::jlimit (0.0f, 1.0f, static_cast<float> (level)),
                                                             makeActionUndoInfo ("Set effect output bus target level", true, true)});
        return makeControlResult();
    }));

    executor.add ("track.instrumentOutputs.list", [&host] (const ControlCall& call) { return listAuxBuses (host, call.params); });

    executor.add ("track.instrumentOutputs.setTargets", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        const auto busValue = readControlParamVar (params, "busIndex");
        if (! isNumericValue (busValue))
            return makeControlError ("INVALID_PARAM", "busIndex must be numeric");
        // converted to a whole number first: -0.5 is bus 0, 15.9 is bus 15
        const auto bus = jsonNumberToInt64 (busValue);
        // Tested while still 64 bits wide, so a huge number is refused here and cannot wrap into a
        // valid index in the cast to int below. The bound is the fixed 16, not the number of buses
        // the instrument has.
        if (bus < 0 || bus >= maxAuxBuses)
            return makeControlError ("INVALID_PARAM", "busIndex is out of range");
        const auto ids = readControlParamVar (params, "targetTrackIds");
        const auto* list = ids.getArray();
        if (list == nullptr)
            return makeControlError ("INVALID_PARAM", "targetTrackIds must be an array");
        // The ids are collected before the dispatch, so one element that is not a number rejects
        // the whole call. An empty array is accepted and dispatches an empty target list for the
        // bus.
        std::vector<juce::int64> targets;
        for (const auto& id : *list)
        {
            if (! isNumericValue (id))
                return makeControlError ("INVALID_PARAM", "targetTrackIds must contain numbers");
            targets.push_back (jsonNumberToInt64 (id));
        }
        SetInstrumentAuxOutputTargetsAction action;
        action.trackIndex = index;
        action.busIndex = static_cast<int> (bus);
        action.targets = std::move (targets);
        action.undo = makeActionUndoInfo ("Set instrument aux output targets", true, false);
        dispatchSetInstrumentAuxOutputTargetsAction (store, action);
        return makeControlResult();
    }));
}
} // namespace Virodad
