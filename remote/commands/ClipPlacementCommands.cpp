/*
 * Carries out the "content." requests that place clips: each handler checks its parameters,
 * dispatches one typed action to the store and builds the reply from the state left afterwards.
 * Handlers for an existing clip go through onClip, which turns the request into a clip id before
 * the body runs. Parameter checks come before the dispatch, so a request refused for a bad
 * parameter has changed nothing, while COMMAND_FAILED means the state did not show the expected
 * result. Clip pointers come from the current state and are looked up again after a dispatch
 * instead of being kept across it.
 */
#include "remote/commands/ClipPlacementCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "remote/ControlTargets.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/ClipActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/TimelineLimits.h"
#include "store/dispatch/TypedDispatch.h"

#include <cmath>
#include <set>

namespace Virodad
{
namespace
{
using namespace VirodadStore;

// Positions from outside are refused, not bent, when they would leave the timeline.
juce::var offTimeline (const char* what)
{
    // The limit is cast to a whole number so that the message shows no decimal places.
    return makeControlError ("INVALID_PARAM", juce::String (what) + " must keep the clip within the first "
                                                  + juce::String (static_cast<juce::int64> (maxTimelineBeats)) + " beats");
}

// Called after a dispatch with the id the edit worked on. The lookup is fresh, so the summary
// holds the values the reducer settled on, not those the client sent. If the id is gone, the given
// code and message form the reply.
juce::var summaryOrError (StateStore& store, juce::int64 id, const char* code, const char* message)
{
    const auto* clip = store.getState().findContent (id);
    return clip != nullptr ? makeControlResult (contentSummaryToVar (*clip)) : makeControlError (code, message);
}

// Resolves the target clip, then runs body (store, params, clip id) -> reply.
template <typename Body>
ControlCommandExecutor::Handler onClip (ControlCommandHost& host, Body body)
{
    // The host is held by reference and must outlive the handler, while the body is copied into
    // it. The store is asked for at each call, not when the handler is made.
    return [&host, body] (const ControlCall& call) -> juce::var
    {
        auto& store = host.getControlStore();
        ControlFailure failure;
        const auto id = resolveClipTarget (store.getState(), call.params, failure);
        // An id of 0 means that no clip was resolved, and failure then holds the reason. The body
        // therefore never runs with id 0.
        if (id == 0)
            return makeControlError (failure.code, failure.message);
        return body (store, call.params, id);
    };
}

// Not wrapped in onClip, because there is no clip to resolve yet. It resolves a track instead, and
// a negative index marks failure.
juce::var createClip (ControlCommandHost& host, const juce::var& params)
{
    auto& store = host.getControlStore();
    ControlFailure failure;
    const auto trackIndex = resolveTrackTarget (store.getState(), params, false, host.getSelectedTrackIndex(), failure);
    if (trackIndex < 0)
        return makeControlError (failure.code, failure.message);
    int kind = 0;
    if (! parseContentKind (readControlParamVar (params, "type"), kind))
        return makeControlError ("INVALID_PARAM", "type must be notes, sample, automation, beats, or a valid numeric content type");
    // These defaults hold only for absent parameters: with neither given, the clip covers beats 0
    // to 4. A parameter that is present but not a number is refused instead of falling back to its
    // default.
    double start = 0.0;
    double length = 4.0;
    if ((hasControlParam (params, "startBeat") && ! readStrictNumber (params, "startBeat", start))
        || (hasControlParam (params, "lengthBeats") && ! readStrictNumber (params, "lengthBeats", length)))
        return makeControlError ("INVALID_PARAM", "startBeat and lengthBeats must be numeric");
    if (! spanFitsTimeline (start, length))
        return offTimeline ("startBeat and lengthBeats");

    auto name = readControlParamText (params, "name");
    if (name.isEmpty())
    {
        // The number is the count of clips on this track plus one, whatever their type: on a track
        // with three clips a beats clip becomes "Pattern 4" and any other "Clip 4". It is not a
        // unique key, since deleting a clip lowers the count again.
        const auto held = static_cast<int> (store.getState().tracks[static_cast<size_t> (trackIndex)].contentIds.size());
        name = juce::String (kind == static_cast<int> (ContentState::Type::Beats) ? "Pattern " : "Clip ") + juce::String (held + 1);
    }

    CreateContentAction create;
    create.trackIndex = trackIndex;
    create.type = kind;
    create.startBeat = start;
    create.lengthBeats = length;
    create.name = name;
    create.sampleFilePath = readControlParamText (params, "sampleFilePath");
    create.sampleRate = readControlParamDouble (params, "sampleRate", 44100.0);
    create.sampleLengthSeconds = readControlParamDouble (params, "sampleLengthSeconds", 0.0);
    create.sampleLoaded = readLooseBool (params, "sampleLoaded", false);
    // The id is taken before the dispatch and travels in the action, so the new clip can be found
    // by it afterwards. It is drawn only once all parameter checks have passed, so a refused
    // request uses up no id.
    create.contentId = store.nextEntityId();
    create.undo = makeActionUndoInfo ("Create clip", true, false);
    dispatchCreateContentAction (store, create);

    // Checked before the layout call, so a creation that left no clip in the state does not cause
    // a layout update.
    if (store.getState().findContent (create.contentId) == nullptr)
        return makeControlError ("COMMAND_FAILED", "content was not created");
    host.updateArrangementContentLayout();
    return summaryOrError (store, create.contentId, "COMMAND_FAILED", "content was not created");
}

juce::var moveClip (StateStore& store, const juce::var& params, juce::int64 id)
{
    double start = 0.0;
    if (! readStrictNumber (params, "startBeat", start))
        return makeControlError ("INVALID_PARAM", "startBeat is required");
    // A move keeps the length, so the new start is tested together with the clip's present length.
    // A start within the timeline is still refused if the clip's end would leave it.
    if (const auto* clip = store.getState().findContent (id); clip != nullptr && ! spanFitsTimeline (start, clip->lengthBeats))
        return offTimeline ("startBeat");
    const auto destination = readControlParamVar (params, "trackIndex");
    // Without trackIndex the clip stays on its track and the plain move action is used. A given
    // trackIndex selects the other action, even when it names the track the clip is already on.
    if (destination.isVoid())
    {
        dispatchMoveContentAction (store, {id, start, makeActionUndoInfo ("Move clip", true, true)});
    }
    else
    {
        if (! isNumericValue (destination))
            return makeControlError ("INVALID_PARAM", "trackIndex must be numeric");
        // The range is tested on the double, before the cast drops the fraction. With three
        // tracks, 2.9 passes and becomes track 2, while 3.0 and -0.5 are refused.
        const auto track = static_cast<double> (destination);
        if (track < 0.0 || track >= static_cast<double> (store.getState().tracks.size()))
            return makeControlError ("INVALID_TRACK", "trackIndex is out of range");
        dispatchMoveContentToTrackAction (store, {id, static_cast<int> (track), start,
                                                  makeActionUndoInfo ("Move clip to track", true, false)});
    }
    return summaryOrError (store, id, "INVALID_CONTENT", "contentId was not found after move");
}

juce::var resizeClip (StateStore& store, const juce::var& params, juce::int64 id)
{
    double start = 0.0;
    double length = 0.0;
    if (! readStrictNumber (params, "startBeat", start) || ! readStrictNumber (params, "lengthBeats", length))
        return makeControlError ("INVALID_PARAM", "startBeat and lengthBeats are required");
    if (! spanFitsTimeline (start, length))
        return offTimeline ("startBeat and lengthBeats");
    const auto* clip = store.getState().findContent (id);
    // Without contentStartOffset the clip's present offset is sent again, so changing only start
    // and length does not shift the content inside the clip.
    const auto offset = readControlParamDouble (params, "contentStartOffset", clip != nullptr ? clip->contentStartOffset : 0.0);
    // Unlike start and length, the loop length is optional, and a value that is not a number is no
    // error: the action then carries -1. The second assignment makes this hold whatever the failed
    // read left in the variable.
    double loop = -1.0;
    if (! readStrictNumber (params, "loopLengthBeats", loop))
        loop = -1.0;
    // The offset may be negative, so its magnitude is tested. The separate finite test is needed
    // because a NaN compares false with the limit and would otherwise pass.
    if (! std::isfinite (offset) || std::abs (offset) > maxTimelineBeats)
        return offTimelineBeat ("contentStartOffset");
    if (! isTimelineBeat (loop))
        return offTimelineBeat ("loopLengthBeats");
    dispatchResizeContentAction (store, {id, start, length, offset, loop, makeActionUndoInfo ("Resize clip", true, true)});
    return summaryOrError (store, id, "INVALID_CONTENT", "contentId was not found after resize");
}

juce::var splitClip (StateStore& store, const juce::var& params, juce::int64 id)
{
    double at = 0.0;
    if (! readStrictNumber (params, "splitAtBeat", at))
        return makeControlError ("INVALID_PARAM", "splitAtBeat is required");
    if (! isTimelineBeat (at))
        return offTimelineBeat ("splitAtBeat");
    // The ids present before the split are kept as a set, so that the clip it adds can be told
    // apart afterwards without guessing its id.
    std::set<juce::int64> before;
    for (const auto& [existing, clip] : store.getState().contents)
        before.insert (existing);
    dispatchSplitContentAction (store, {id, at, makeActionUndoInfo ("Split clip", true, false)});
    // The right part is the clip the split added; its id is not always the
    // counter's value before the split (the store may take ids on the way).
    const auto& state = store.getState();
    // Looked up only after the dispatch, and both pointers are used up before anything else
    // changes the store.
    const auto* first = state.findContent (id);
    const VirodadStore::ContentState* second = nullptr;
    // A clip counts as the right part if its id is new and it lies on the same track as the left
    // part. New clips on other tracks are passed over. Should several match, the last one in the
    // container's order is taken.
    for (const auto& [added, clip] : state.contents)
        if (before.count (added) == 0 && first != nullptr && clip.trackIndex == first->trackIndex)
            second = state.findContent (added);
    if (first == nullptr || second == nullptr)
        return makeControlError ("COMMAND_FAILED", "content was not split");
    // The var takes shared ownership of the object, so no delete is needed.
    auto* data = new juce::DynamicObject();
    data->setProperty ("first", contentSummaryToVar (*first));
    data->setProperty ("second", contentSummaryToVar (*second));
    return makeControlResult (juce::var (data));
}
} // namespace

void addClipPlacementCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("content.create", [&host] (const ControlCall& call) { return createClip (host, call.params); });
    executor.add ("content.move", onClip (host, moveClip));
    executor.add ("content.resize", onClip (host, resizeClip));

    executor.add ("content.setLoop", onClip (host, [] (StateStore& store, const juce::var& params, juce::int64 id)
    {
        // A missing loop length counts as 0, and looping is allowed by default only for a positive
        // length: 4 turns it on, 0 turns it off. An explicit allowLooping overrides that default.
        const auto loop = readControlParamDouble (params, "loopLengthBeats", 0.0);
        if (! isTimelineBeat (loop))
            return offTimelineBeat ("loopLengthBeats");
        const auto allow = readLooseBool (params, "allowLooping", loop > 0.0);
        dispatchSetContentLoopAction (store, {id, loop, allow, makeActionUndoInfo ("Set clip loop", true, false)});
        return summaryOrError (store, id, "INVALID_CONTENT", "contentId was not found after setLoop");
    }));

    executor.add ("content.delete", onClip (host, [&host] (StateStore& store, const juce::var&, juce::int64 id)
    {
        // Read before the dispatch, because the reply names the track of a clip that the delete
        // takes out of the state.
        const auto trackIndex = store.getState().findContent (id)->trackIndex;
        dispatchDeleteContentAction (store, {id, makeActionUndoInfo ("Delete clip", true, false)});
        auto* data = new juce::DynamicObject();
        data->setProperty ("contentId", id);
        data->setProperty ("trackIndex", trackIndex);
        // Counts the clips of the whole state after the delete, not only those on the affected
        // track.
        data->setProperty ("contentCount", static_cast<int> (store.getState().contents.size()));
        host.updateArrangementContentLayout();
        return makeControlResult (juce::var (data));
    }));

    executor.add ("content.duplicate", onClip (host, [] (StateStore& store, const juce::var& params, juce::int64 id)
    {
        double offset = 0.0;
        if (hasControlParam (params, "offsetBeats") && ! readStrictNumber (params, "offsetBeats", offset))
            return makeControlError ("INVALID_PARAM", "offsetBeats must be numeric");
        // For this check, an offset that is missing, zero or negative stands for the clip's own
        // length. A clip at beat 8 with length 4 is tested at 12 to 16, and with offset 2 at 10 to
        // 14. The action still gets the offset as it was read.
        if (const auto* clip = store.getState().findContent (id);
            clip != nullptr && ! spanFitsTimeline (clip->startBeat + (offset > 0.0 ? offset : clip->lengthBeats), clip->lengthBeats))
            return offTimeline ("offsetBeats");
        // Reserved up front so that the reply describes the copy and not the source clip.
        const auto copyId = store.nextEntityId();
        dispatchDuplicateContentAction (store, {id, offset, readLooseBool (params, "asAlias", false), copyId,
                                                makeActionUndoInfo ("Duplicate clip", true, false)});
        return summaryOrError (store, copyId, "COMMAND_FAILED", "content was not duplicated");
    }));

    executor.add ("content.split", onClip (host, splitClip));

    executor.add ("content.select", onClip (host, [] (StateStore& store, const juce::var& params, juce::int64 id)
    {
        if (store.getState().findContent (id) == nullptr)
            return makeControlError ("INVALID_CONTENT", "contentId not found");
        dispatchSelectContentAction (store, {id, readLooseBool (params, "addToSelection", false),
                                             makeActionUndoInfo ("Select clip", false, false)});
        return summaryOrError (store, id, "COMMAND_FAILED", "content was lost after selection");
    }));

    // Works on the whole selection, so it bypasses onClip and answers without a clip summary.
    executor.add ("content.deselectAll", [&host] (const ControlCall&)
    {
        dispatchDeselectAllAction (host.getControlStore(), {makeActionUndoInfo ("Deselect all", false, false)});
        return makeControlResult();
    });
}
} // namespace Virodad
