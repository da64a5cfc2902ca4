/*
 * Registers the commands that change one property of a track. Every handler goes through onTrack,
 * which resolves the target track on each call and hands the body a valid index; the body reads
 * its parameters, brings them into range and dispatches one store action. A bad parameter returns
 * an error before the dispatch, so a refused call leaves the state as it was. The same handler
 * serves a command and its "ById" twin, because call.byId is passed on to the track lookup.
 */
#include "remote/commands/TrackPropertyCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlTargets.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/TrackActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <cmath>
#include <limits>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// Resolves the call's track, then runs body (store, track index) -> reply.
template <typename Body>
ControlCommandExecutor::Handler onTrack (ControlCommandHost& host, Body body)
{
    // The returned handler runs long after onTrack has returned, so body is copied into it. The
    // host is held by reference and has to outlive the registered handler.
    return [&host, body] (const ControlCall& call) -> juce::var
    {
        ControlFailure failure;
        auto& store = host.getControlStore();
        // Looked up afresh against the current state on each call, because an index kept from an
        // earlier call could point at another track after a move or delete.
        const auto index =
            resolveTrackTarget (store.getState(), call.params, call.byId, host.getSelectedTrackIndex(), failure);
        // A negative index is the sign of failure; the lookup has then filled in failure with the
        // code and message to send back.
        if (index < 0)
            return makeControlError (failure.code, failure.message);
        return body (store, call.params, index);
    };
}
} // namespace

void addTrackPropertyCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("track.setVolume", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        double value = 0.0;
        if (! readStrictNumber (params, "value", value))
            return makeControlError ("INVALID_PARAM", "value must be numeric");
        // Out-of-range volumes are clamped instead of refused: 3.5 is stored as 2.0 and -1 as 0.0.
        dispatchSetTrackVolumeAction (store, {index, juce::jlimit (0.0f, 2.0f, static_cast<float> (value)),
                                              makeActionUndoInfo ("Set track volume", true, true)});
        return makeControlResult();
    }), true);

    executor.add ("track.setPan", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        double value = 0.0;
        if (! readStrictNumber (params, "value", value))
            return makeControlError ("INVALID_PARAM", "value must be numeric");
        // Pan runs from -1 to 1, so a request for 1.7 ends up as 1.0.
        dispatchSetTrackPanAction (store, {index, juce::jlimit (-1.0f, 1.0f, static_cast<float> (value)),
                                           makeActionUndoInfo ("Set track pan", true, true)});
        return makeControlResult();
    }), true);

    executor.add ("track.setMute", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        // A call without "value" mutes the track, since true is the fallback. Despite the undo
        // label the command sets a given state: sending true twice leaves the track muted.
        dispatchSetTrackMuteAction (store, {index, readLooseBool (params, "value", true),
                                            makeActionUndoInfo ("Toggle mute", true, false)});
        return makeControlResult();
    }), true);

    executor.add ("track.setSolo", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        dispatchSetTrackSoloAction (store, {index, readLooseBool (params, "value", true),
                                            makeActionUndoInfo ("Toggle solo", true, false)});
        return makeControlResult();
    }), true);

    executor.add ("track.setArmed", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        // As with mute and solo, the fallback is true, so disarming needs an explicit false.
        dispatchSetTrackArmedAction (store, {index, readLooseBool (params, "value", true),
                                             makeActionUndoInfo ("Arm track", true, false)});
        return makeControlResult();
    }), true);

    executor.add ("track.setMonitor", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        dispatchSetTrackMonitorAction (store, {index, readLooseBool (params, "value", true),
                                               makeActionUndoInfo ("Toggle monitor", true, false)});
        return makeControlResult();
    }), true);

    executor.add ("track.setAudioInput", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        double channel = 0.0;
        if (! readStrictNumber (params, "channel", channel))
            return makeControlError ("INVALID_PARAM", "channel is required (-1 = auto, >=0 = device input index)");
        // A whole number first (the limit only keeps the conversion defined); negative means automatic.
        const auto whole = static_cast<int> (juce::jlimit (static_cast<double> (std::numeric_limits<int>::min()),
                                                           static_cast<double> (std::numeric_limits<int>::max()), channel));
        // The sign is tested after truncation toward zero. So -7 becomes -1 (automatic), 2.9
        // becomes input 2, and -0.5 becomes input 0, not automatic.
        const auto channelIndex = whole < 0 ? -1 : whole;
        dispatchSetTrackAudioInputChannelAction (
            store, {index, channelIndex, readLooseBool (params, "stereo", true),
                    makeActionUndoInfo ("Set track audio input channel", true, false)});
        return makeControlResult();
    }), true);

    executor.add ("track.setName", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        const auto name = readControlParamText (params, "name");
        // An empty name is refused here, so this command cannot blank a track's name.
        if (name.isEmpty())
            return makeControlError ("INVALID_PARAM", "name is required");
        SetTrackNameAction action;
        action.trackIndex = index;
        action.name = name;
        action.undo = makeActionUndoInfo ("Rename track", true, false);
        dispatchSetTrackNameAction (store, action);
        return makeControlResult();
    }), true);

    executor.add ("track.setColor", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        SetTrackColorAction action;
        action.trackIndex = index;
        // Falls back to colour 0 when "colorIndex" is not given, so such a call still dispatches.
        action.colorIndex = readLooseInt (params, "colorIndex", 0);
        action.undo = makeActionUndoInfo ("Set track color", true, false);
        dispatchSetTrackColorAction (store, action);
        return makeControlResult();
    }), true);

    executor.add ("track.setHeight", onTrack (host, [] (StateStore& store, const juce::var& params, int index)
    {
        double requested = 0.0;
        if (! readStrictNumber (params, "height", requested))
            return makeControlError ("INVALID_PARAM", "height is required");
        // Non-finite input is replaced by 45 before the cast, because NaN would slip through
        // jlimit and converting it to int is undefined. Infinity therefore gives 45, not 400; 1000
        // gives 400 and 250.7 gives 250.
        const auto height = static_cast<int> (juce::jlimit (45.0, 400.0, std::isfinite (requested) ? requested : 45.0));
        dispatchSetTrackHeightAction (store, {index, height, -2, -2, makeActionUndoInfo ("Set track height", false, false)});
        auto* data = new juce::DynamicObject();
        // The reply carries the height after clamping, so the caller can see that a request for
        // 1000 became 400. The juce::var takes shared ownership of the new object, so nothing here
        // deletes it.
        data->setProperty ("trackIndex", index);
        data->setProperty ("height", height);
        return makeControlResult (juce::var (data));
    }), true);
}
} // namespace Virodad
