/*
 * Moves the playhead, edits markers, lists the meter map and walks the undo history on behalf of
 * remote callers. Marker edits share one path: copy the project's marker list, change the copy,
 * and hand the whole list back through dispatchMarkers. Positions are kept in beats, so values
 * given in seconds go through the project's tempo map first. Four transport commands are forwarded
 * to the host's command table under their own names, with runRegistered turning the outcome into a
 * reply.
 */
#include "remote/commands/TimelineCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlSnapshots.h"
#include "remote/ControlReplies.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// Builds a reply object from name and value pairs. If a name occurs twice, the later value
// replaces the earlier one.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* result = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        result->setProperty (name, value);
    return juce::var (result);
}

// Replaces the complete list, so the caller must pass every marker that is to remain. Add, update
// and delete all appear under the same undo name.
void dispatchMarkers (StateStore& store, std::vector<MarkerState> markers)
{
    dispatchSetMarkersAction (store, {std::move (markers), makeActionUndoInfo ("Edit markers", true, false)});
}

// Reads the store afresh on each call, which lets a handler report the count that resulted from
// its own dispatch.
int markerCount (StateStore& store) { return static_cast<int> (store.getState().project.markers.size()); }

// "index" as a strict number inside the marker list; -1 after writing the error.
int readMarkerIndex (StateStore& store, const juce::var& params, juce::var& error)
{
    double index = 0.0;
    if (! readStrictNumber (params, "index", index))
    {
        error = makeControlError ("INVALID_PARAM", "index must be numeric");
        return -1;
    }
    // Compared as a double before the cast, so a huge value cannot overflow the int. With three
    // markers 2.7 passes and becomes index 2, while 3 is refused; with an empty list no index from
    // 0 up passes.
    if (index < 0.0 || index >= static_cast<double> (markerCount (store)))
    {
        error = makeControlError ("INVALID_PARAM", "index is out of range");
        return -1;
    }
    return static_cast<int> (index);
}

// The command table is searched by the call's own method name, so the id registered with the
// executor must match the name in that table.
juce::var runRegistered (ControlCommandHost& host, const ControlCall& call)
{
    juce::var value;
    switch (host.runRegisteredCommand (call.method, call.params, value))
    {
        case RegisteredCommandOutcome::notRegistered: return makeControlError ("NOT_READY", "Command is not registered");
        case RegisteredCommandOutcome::notHandled: return makeControlError ("COMMAND_FAILED", "Command was not handled");
        case RegisteredCommandOutcome::handled: break;
    }
    // A handled command can still report failure by giving back a plain false, which gets the same
    // error as one that was not handled.
    if (value.isBool() && ! static_cast<bool> (value))
        return makeControlError ("COMMAND_FAILED", "Command was not handled");
    // An object is returned as it is, without makeControlResult around it, so the command has to
    // supply the complete reply. Other values are dropped in favour of a plain success.
    if (value.getDynamicObject() != nullptr)
        return value;
    return makeControlResult();
}

void redoOnce (StateStore& store) { dispatchRedoAction (store, {makeActionUndoInfo ("Redo", false, false)}); }

// Moves to a history position by undoing or redoing one step at a time. The position is the number
// of undo steps left behind it, so 0 is the oldest reachable state. If a step fails midway, the
// steps already taken stay in effect.
juce::var goToUndoIndex (StateStore& store, const juce::var& params)
{
    double wanted = 0.0;
    if (! readStrictNumber (params, "index", wanted))
        return makeControlError ("INVALID_PARAM", "index must be numeric");
    const auto undoCount = static_cast<double> (store.getUndoCount());
    // The upper end is included. With 3 undo and 2 redo steps the range is 0 to 5: index 1 undoes
    // twice, 3 does nothing and 5 redoes twice.
    if (wanted < 0.0 || wanted > undoCount + static_cast<double> (store.getRedoCount()))
        return makeControlError ("INVALID_HISTORY_POS", "index is out of range");
    const auto target = static_cast<std::size_t> (wanted);
    while (store.getUndoCount() > target)
    {
        if (! store.canUndo())
            return makeControlError ("INVALID_HISTORY_POS", "No undo state available");
        const auto before = store.getUndoCount();
        dispatchUndoAction (store, {makeActionUndoInfo ("Undo", false, false)});
        // The count must shrink with each undo; without this test an undo that changes nothing
        // would keep the loop running forever.
        if (store.getUndoCount() >= before)
            return makeControlError ("INVALID_HISTORY_POS", "No undo state available");
    }
    while (store.getUndoCount() < target)
    {
        if (! store.canRedo())
            return makeControlError ("INVALID_HISTORY_POS", "No redo state available");
        const auto before = store.getUndoCount();
        redoOnce (store);
        // The same guard in the other direction: a redo has to raise the undo count or the walk
        // stops with an error.
        if (store.getUndoCount() <= before)
            return makeControlError ("INVALID_HISTORY_POS", "No redo state available");
    }
    return makeControlResult();
}
} // namespace

void addTimelineCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("transport.record", [&host] (const ControlCall&)
    {
        // One command both starts and stops: it stops playback if recording is under way and
        // otherwise toggles recording with a count-in. The reply is a success either way and does
        // not say which was chosen.
        if (host.isRecording())
            host.stopPlaybackLater();
        else
            host.toggleRecordingWithCountInLater();
        return makeControlResult();
    });

    executor.add ("transport.setPosition", [&host] (const ControlCall& call)
    {
        auto& store = host.getControlStore();
        double beats = 0.0;
        double seconds = 0.0;
        // Beats take precedence when both parameters are numbers. A positionBeats that cannot be
        // read as a number does not fail by itself but falls through to positionSeconds.
        if (readStrictNumber (call.params, "positionBeats", beats))
        {
            if (! isTimelineBeat (beats))
                return offTimelineBeat ("positionBeats");
            beats = std::max (0.0, beats);
        }
        else if (readStrictNumber (call.params, "positionSeconds", seconds))
        {
            // Negative seconds count as 0 before the conversion. A value that is not finite skips
            // the tempo map and is left for the beat check on the next line to judge.
            beats = std::isfinite (seconds) ? store.getState().project.buildTempoMap().secondsToBeat (std::max (0.0, seconds)) : seconds;
            if (! isTimelineBeat (beats))
                return offTimelineBeat ("positionSeconds");
            beats = std::max (0.0, beats);
        }
        else
            return makeControlError ("INVALID_PARAM", "positionBeats or positionSeconds must be numeric");

        // The store's playhead and the host's are set from the same clamped beat; dropping either
        // call would let the two disagree.
        dispatchSetPlayheadPositionAction (store, {beats, makeActionUndoInfo ("Seek", false, false)});
        host.movePlayheadTo (beats);
        return makeControlResult();
    });

    executor.add ("marker.list", [&host] (const ControlCall&)
    {
        const auto& project = host.getControlStore().getState().project;
        juce::Array<juce::var> markers;
        for (const auto& marker : project.markers)
            markers.add (object ({{"beat", marker.beat},
                                  {"name", marker.name},
                                  {"comment", marker.comment},
                                  {"color", static_cast<juce::int64> (marker.color)}}));
        return makeControlResult (object ({{"markers", markers},
                                           {"songStartBeat", project.songStartBeat},
                                           {"songEndBeat", project.songEndBeat}}));
    });

    executor.add ("marker.add", [&host] (const ControlCall& call)
    {
        auto& store = host.getControlStore();
        const auto given = readControlParamVar (call.params, "beat");
        double beat = 0.0;
        // Only a missing beat falls back to the current play position, converted from seconds. A
        // beat of some other type is an error, so a mistyped value does not place a marker at the
        // playhead unnoticed.
        if (isNumericValue (given))
            beat = static_cast<double> (given);
        else if (given.isVoid())
            beat = store.getState().project.buildTempoMap().secondsToBeat (host.getPlayPositionSeconds());
        else
            return makeControlError ("INVALID_PARAM", "beat must be numeric");
        if (! isTimelineBeat (beat))
            return offTimelineBeat ("beat");
        beat = std::max (0.0, beat);

        auto markers = store.getState().project.markers;
        // The new marker goes at the end of the copied list, whatever its beat. The reply gives
        // its beat and the new count, not its index.
        markers.push_back ({beat, readControlParamText (call.params, "name"), readControlParamText (call.params, "comment"), 0});
        dispatchMarkers (store, std::move (markers));
        return makeControlResult (object ({{"beat", beat}, {"markerCount", markerCount (store)}}));
    });

    executor.add ("marker.update", [&host] (const ControlCall& call)
    {
        auto& store = host.getControlStore();
        juce::var error;
        const auto index = readMarkerIndex (store, call.params, error);
        if (index < 0)
            return error;
        const auto beat = readControlParamVar (call.params, "beat");
        if (! beat.isVoid() && ! isNumericValue (beat))
            return makeControlError ("INVALID_PARAM", "beat must be numeric");
        // The beat is checked in full before the list is copied, so a bad one leaves the marker
        // unchanged.
        if (isNumericValue (beat) && ! isTimelineBeat (static_cast<double> (beat)))
            return offTimelineBeat ("beat");

        auto markers = store.getState().project.markers;
        // This refers into the local copy and is valid only until that copy is moved into the
        // dispatch at the end.
        auto& marker = markers[static_cast<size_t> (index)];
        if (isNumericValue (beat))
            marker.beat = std::max (0.0, static_cast<double> (beat));
        // Parameters left out keep the marker's present values. Unlike beat, a name, comment or
        // color of the wrong type is ignored rather than refused, while an empty string does clear
        // the text.
        if (const auto name = readControlParamVar (call.params, "name"); name.isString())
            marker.name = name.toString();
        if (const auto comment = readControlParamVar (call.params, "comment"); comment.isString())
            marker.comment = comment.toString();
        if (const auto color = readControlParamVar (call.params, "color"); isNumericValue (color))
            marker.color = static_cast<juce::int64> (color);
        dispatchMarkers (store, std::move (markers));
        return makeControlResult();
    });

    executor.add ("marker.delete", [&host] (const ControlCall& call)
    {
        auto& store = host.getControlStore();
        juce::var error;
        const auto index = readMarkerIndex (store, call.params, error);
        if (index < 0)
            return error;
        auto markers = store.getState().project.markers;
        // readMarkerIndex checked the index against this same list, so the iterator points at an
        // existing marker. Markers after it move down by one, and indices a client noted earlier
        // no longer fit them.
        markers.erase (markers.begin() + index);
        dispatchMarkers (store, std::move (markers));
        return makeControlResult (object ({{"markerCount", markerCount (store)}}));
    });

    executor.add ("meter.list", [&host] (const ControlCall&)
    {
        const auto map = host.getControlStore().getState().project.buildMeterMap();
        juce::Array<juce::var> points;
        // A point is stored by bar; its start beat is worked out by the map from the meters before
        // it.
        for (const auto& point : map.getPoints())
            points.add (object ({{"bar", point.bar},
                                 {"numerator", point.numerator},
                                 {"denominator", point.denominator},
                                 {"startBeat", map.barToBeat (point.bar)},
                                 {"color", static_cast<juce::int64> (point.color)}}));
        return makeControlResult (object ({{"points", points}, {"constant", isConstantMeterMap (map)}}));
    });

    // One handler body serves all four ids because runRegistered takes the command name from the
    // call.
    for (const auto* id : {"transport.insertMarkerAtPlayhead", "transport.prevMarker", "transport.nextMarker",
                           "transport.panic"})
        executor.add (id, [&host] (const ControlCall& call) { return runRegistered (host, call); });

    executor.add ("general.undo", [&host] (const ControlCall&)
    {
        // Single steps go through the host, whereas general.setUndoHistoryPos dispatches to the
        // store directly. A change to what the host does around an undo therefore does not reach
        // that command.
        return host.performUndo() ? makeControlResult() : makeControlError ("NO_UNDO", "No undo state available");
    });
    executor.add ("general.redo", [&host] (const ControlCall&)
    {
        return host.performRedo() ? makeControlResult() : makeControlError ("NO_REDO", "No redo state available");
    });
    executor.add ("general.setUndoHistoryPos",
                  [&host] (const ControlCall& call) { return goToUndoIndex (host.getControlStore(), call.params); });
}
} // namespace Virodad
