/*
 * Counts, creates, deletes and moves tracks for remote callers. Handlers check their parameters
 * against the current list, dispatch to the store, then read the store again so the reply reflects
 * what happened. Creation groups the add, rename and select in one store transaction and finds the
 * new track by its id. Both delete commands go through removeTrack and afterwards tell the host
 * the new track count.
 */
#include "remote/commands/TrackListCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"
#include "remote/ControlSnapshots.h"
#include "remote/ControlTargets.h"
#include "remote/StoreTransaction.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "store/dispatch/TypedDispatch.h"
#include "store/reducer/TrackLimits.h"

namespace Virodad
{
namespace
{
using namespace VirodadStore;

int trackCountOf (const StateStore& store) { return static_cast<int> (store.getState().tracks.size()); }

// Does no range check: the index must be valid for the store as it is now, after any dispatch that
// came before.
juce::var summaryAt (const StateStore& store, int index)
{
    return trackSummaryToVar (store.getState().tracks[static_cast<size_t> (index)], index);
}

// The editors let go of the track's contents first, while the index still refers to that track.
// After the dispatch the same index would name its successor or nothing.
void removeTrack (ControlCommandHost& host, StateStore& store, int index)
{
    host.releaseTrackContentsFromEditors (index);
    dispatchRemoveTrackAction (store, {index, 0, makeActionUndoInfo ("Remove track", true, false)});
}

juce::var createTrack (ControlCommandHost& host, const ControlCall& call)
{
    auto& store = host.getControlStore();
    int kind = 0;
    if (! parseTrackKind (readControlParamVar (call.params, "type"), kind))
        return makeControlError ("INVALID_PARAM", "type must be instrument, sample, beats, bus, or a valid numeric track type");

    const auto count = trackCountOf (store);
    auto position = -1;
    // An absent insertIndex and an explicit -1 both mean the end of the list, but one that is
    // present and not a number is an error.
    if (hasControlParam (call.params, "insertIndex"))
    {
        double requested = 0.0;
        if (! readStrictNumber (call.params, "insertIndex", requested))
            return makeControlError ("INVALID_PARAM", "insertIndex must be numeric");
        // The count itself is allowed, since inserting there appends. With 4 tracks, 4 appends,
        // 2.9 is cut to 2, and 5 is refused.
        if (requested < -1.0 || requested > static_cast<double> (count))
            return makeControlError ("INVALID_PARAM", "insertIndex is out of range");
        position = static_cast<int> (requested);
    }
    // Tested after the parameters, so a bad type or insertIndex is reported first even when the
    // project is full.
    if (count >= maxTrackCount)
        return makeControlError ("TRACK_LIMIT", "track limit reached: a project can contain at most "
                                                    + juce::String (maxTrackCount) + " tracks");
    if (position < 0)
        position = count;

    const auto name = readControlParamText (call.params, "name");
    const auto select = readLooseBool (call.params, "select", true);
    // The id is taken before the add, which makes it possible to recognise the new track wherever
    // it ends up in the list.
    const auto trackId = store.nextEntityId();

    const auto index = runInStoreTransaction (store, "Create track", [&]
    {
        AddTrackAction add;
        add.trackType = kind;
        add.insertIndex = position;
        add.trackId = trackId;
        add.colorIndex = -1;
        add.undo = makeActionUndoInfo ("Add track", true, false);
        dispatchAddTrackAction (store, add);

        // The position is looked up rather than assumed to be the requested one. If the add was
        // refused the id is not found, and rename and select are skipped so they cannot hit
        // another track.
        const auto found = store.getState().findTrackIndex (trackId);
        if (found < 0)
            return found;
        if (name.isNotEmpty())
        {
            SetTrackNameAction rename;
            rename.trackIndex = found;
            rename.name = name;
            rename.undo = makeActionUndoInfo ("Rename track", true, false);
            dispatchSetTrackNameAction (store, rename);
        }
        if (select)
            dispatchSelectTrackAction (store, {found, false, makeActionUndoInfo ("Select track", false, false)});
        return found;
    });

    const auto& tracks = store.getState().tracks;
    // Checked once more after the transaction has ended: the index must be in range and hold the
    // new id. This also turns a failed lookup inside the transaction into the error reply.
    if (index < 0 || index >= static_cast<int> (tracks.size()) || tracks[static_cast<size_t> (index)].trackId != trackId)
        return makeControlError ("COMMAND_FAILED", "track was not created");
    return makeControlResult (summaryAt (store, index));
}
} // namespace

void addTrackListCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("track.count", [&host] (const ControlCall&)
    {
        auto* data = new juce::DynamicObject();
        data->setProperty ("count", trackCountOf (host.getControlStore()));
        return makeControlResult (juce::var (data));
    });

    executor.add ("track.create", [&host] (const ControlCall& call) { return createTrack (host, call); });

    executor.add ("track.delete", [&host] (const ControlCall& call)
    {
        auto& store = host.getControlStore();
        ControlFailure failure;
        const auto index = resolveTrackTarget (store.getState(), call.params, false, host.getSelectedTrackIndex(), failure);
        if (index < 0)
            return makeControlError (failure.code, failure.message);
        // This command keeps at least one track; track.deleteAll has no such check and tries to go
        // down to zero.
        if (trackCountOf (store) <= 1)
            return makeControlError ("COMMAND_FAILED", "cannot delete the last track");

        // Copied before the removal, because afterwards the index no longer leads to this track.
        // The trackIndex in the reply is likewise the position the track had.
        const auto trackId = store.getState().tracks[static_cast<size_t> (index)].trackId;
        removeTrack (host, store, index);
        host.setKnownTrackCount (trackCountOf (store));

        auto* data = new juce::DynamicObject();
        data->setProperty ("trackIndex", index);
        data->setProperty ("trackId", trackId);
        data->setProperty ("trackCount", trackCountOf (store));
        return makeControlResult (juce::var (data));
    });

    executor.add ("track.deleteAll", [&host] (const ControlCall&)
    {
        auto& store = host.getControlStore();
        auto removed = 0;
        // A refused removal leaves the list as it was: stop rather than repeat it.
        for (auto count = trackCountOf (store); count > 0; )
        {
            // Working from the end keeps the remaining indices valid: three tracks are removed as
            // 2, 1, 0.
            removeTrack (host, store, count - 1);
            const auto now = trackCountOf (store);
            if (now >= count)
                break;
            // Counts what really disappeared. If three tracks shrink to one and the last removal
            // is refused, the reply says 2 removed and a trackCount of 1.
            removed += count - now;
            count = now;
        }
        // Runs after the loop in either case, so the host learns the true count even when the loop
        // stopped early.
        host.setKnownTrackCount (trackCountOf (store));

        auto* data = new juce::DynamicObject();
        data->setProperty ("removed", removed);
        data->setProperty ("trackCount", trackCountOf (store));
        return makeControlResult (juce::var (data));
    });

    executor.add ("track.move", [&host] (const ControlCall& call)
    {
        auto& store = host.getControlStore();
        ControlFailure failure;
        const auto from = resolveTrackTarget (store.getState(), call.params, false, host.getSelectedTrackIndex(), failure);
        if (from < 0)
            return makeControlError (failure.code, failure.message);
        double requested = 0.0;
        if (! readStrictNumber (call.params, "toIndex", requested))
            return makeControlError ("INVALID_PARAM", "toIndex is required");
        // Unlike insertIndex when creating, the count itself is out of range, because the moved
        // track already occupies a place. With 4 tracks the last valid value is 3.
        if (requested < 0.0 || requested >= static_cast<double> (trackCountOf (store)))
            return makeControlError ("INVALID_TRACK", "toIndex is out of range");
        const auto to = static_cast<int> (requested);

        // A move onto its own position succeeds without a dispatch, so it adds no undo step and
        // leaves plugin editor windows open. A real move closes them all before the order changes.
        if (from != to)
        {
            host.closeAllPluginEditorWindows();
            dispatchMoveTrackAction (store, {from, to, 0, makeActionUndoInfo ("Move track", true, false)});
        }
        return makeControlResult (summaryAt (store, to));
    });
}
} // namespace Virodad
