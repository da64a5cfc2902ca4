/*
 * Moves, clones and deletes clips by dispatching store actions, then tells the shell's views
 * through optional callbacks. moveClip and moveClipById share moveInStore, while
 * moveClipToTrackById has its own stricter target check. The engine is consulted for recording
 * clips and for track existence or kind, but the code here changes only the store. The order
 * around a dispatch matters most in deleteClip, where the engine clip does not outlive it.
 */
#include "shell/ClipMoveController.h"

#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "engine/TrackContent.h"
#include "shell/ClipPlacementRules.h"
#include "store/actions/ClipActions.h"

namespace
{
VirodadStore::ActionUndoInfo undoStep (const char* label, bool mergeable = false)
{
    return VirodadStore::makeActionUndoInfo (label, true, mergeable);
}

// An empty std::function throws when called, so an unset callback is skipped here.
void call (const std::function<void()>& f)
{
    if (f)
        f();
}
} // namespace

// The sync slot, current track and active clip are held as references, so each use sees the
// shell's present value. What they refer to must outlive this controller.
ClipMoveController::ClipMoveController (HostAudioProcessor& e, VirodadStore::StateStore& s,
                                        const std::unique_ptr<VirodadStore::StateStoreSync>& syncSlot,
                                        const int& currentTrack, TrackContent* const& active, Callbacks c)
    : callbacks (std::move (c)), engine (e), store (s), sync (syncSlot), currentTrackIndex (currentTrack),
      activeClip (active)
{
}

// Null covers three cases: no sync at the moment, id 0, or a clip the engine does not hold.
TrackContent* ClipMoveController::findClip (juce::int64 contentId) const
{
    return sync != nullptr && contentId != 0 ? sync->findEngineContent (contentId) : nullptr;
}

void ClipMoveController::refreshAfterEdit()
{
    call (callbacks.refreshViews);
    call (callbacks.refreshClipAutomationView);
}

bool ClipMoveController::moveInStore (int sourceTrack, juce::int64 contentId, int targetTrack, double beat)
{
    const auto& state = store.getState();
    const auto* stored = state.findContent (contentId);
    targetTrack = juce::jlimit (0, 127, targetTrack);
    // The clamp above stops at 127, but the store may have fewer tracks: with 16 of them, target
    // 130 becomes 127 and is refused here.
    if (stored == nullptr || targetTrack >= (int) state.tracks.size() || engine.getTrack (targetTrack) == nullptr)
        return false;
    const double start = juce::jmax (0.0, beat);
    // The store knows where the clip lies; the caller's track only tells a move on its track from one off it.
    const int from = stored->trackIndex >= 0 ? stored->trackIndex : sourceTrack;
    // A move along the same track is marked mergeable and needs no type test, since the clip
    // already lies there. If the store has track 3 and the caller says 5, a target of 3 still
    // counts as a move on its own track.
    if (from == targetTrack)
    {
        VirodadStore::MoveContentAction a;
        a.contentId = contentId;
        a.newStartBeat = start;
        a.undo = undoStep ("Move clip", true);
        store.dispatch (a);
    }
    else
    {
        // Tested before anything is dispatched, so a clip that does not fit leaves the store and
        // the views untouched.
        if (!Virodad::clipFitsTrack ((int) stored->type, (int) state.tracks[(size_t) targetTrack].type))
            return false;
        VirodadStore::MoveContentToTrackAction a;
        a.contentId = contentId;
        a.newTrackIndex = targetTrack;
        a.newStartBeat = start;
        a.undo = undoStep ("Move clip to track");
        store.dispatch (a);
    }
    // state and stored are not read after the dispatch, which may change what they refer to; only
    // the clamped track and the id are used from here on.
    if (callbacks.contentLayoutChanged)
        callbacks.contentLayoutChanged (targetTrack, contentId);
    refreshAfterEdit();
    return true;
}

void ClipMoveController::moveClip (int sourceTrack, TrackContent* clip, int targetTrack, double beat)
{
    if (clip == nullptr || clip->isRecording)
        return;
    // The id alone goes on, so a clip whose id the store does not know is refused there.
    moveInStore (sourceTrack, clip->uniqueId, targetTrack, beat);
}

void ClipMoveController::moveClipById (int sourceTrack, juce::int64 contentId, int targetTrack, double beat)
{
    if (contentId == 0)
        return;
    // A clip the engine does not hold yet (a project clip of the browser) moves in the store alone.
    if (const auto* clip = findClip (contentId); clip != nullptr && clip->isRecording)
        return;
    moveInStore (sourceTrack, contentId, targetTrack, beat);
}

void ClipMoveController::moveClipToTrackById (juce::int64 contentId, int targetTrack, double beat)
{
    const auto& state = store.getState();
    const auto* stored = contentId != 0 ? state.findContent (contentId) : nullptr;
    // Unlike moveInStore, this refuses a target out of range instead of clamping it, and asks
    // placedClipFitsTrack for the type rule.
    if (stored == nullptr || targetTrack < 0 || targetTrack >= (int) state.tracks.size()
        || !Virodad::placedClipFitsTrack ((int) stored->type, (int) state.tracks[(size_t) targetTrack].type))
        return;
    if (const auto* clip = findClip (contentId); clip != nullptr && clip->isRecording)
        return;
    // The same action is used even when the target is the clip's present track, so this path has
    // no mergeable step.
    VirodadStore::MoveContentToTrackAction a;
    a.contentId = contentId;
    a.newTrackIndex = targetTrack;
    a.newStartBeat = juce::jmax (0.0, beat);
    a.undo = undoStep ("Move clip to track");
    store.dispatch (a);
    if (callbacks.contentLayoutChanged)
        callbacks.contentLayoutChanged (targetTrack, contentId);
    refreshAfterEdit();
}

void ClipMoveController::cloneClipToTrack (int sourceTrack, juce::int64 contentId, int targetTrack, double beat,
                                           bool asAlias)
{
    if (contentId == 0)
        return;
    targetTrack = juce::jlimit (0, 127, targetTrack);
    const auto* clip = findClip (contentId);
    // Cloning needs the engine's clip, so one held only by the store is refused, whereas
    // moveClipById lets it through.
    if (clip == nullptr || clip->isRecording)
        return;
    const auto* target = engine.getTrack (targetTrack);
    if (target == nullptr)
        return;
    // The type test uses the engine's clip and track, not the stored ones, and is skipped when the
    // caller names the target as the source.
    if (targetTrack != sourceTrack && !Virodad::clipFitsTrack (clip->type, target->kind))
        return;

    VirodadStore::DuplicateContentToTrackAction a;
    a.contentId = contentId;
    // The clamped target is used, and a negative beat becomes 0: a drop at -1.5 starts the clone
    // at beat 0.
    a.destTrackIndex = targetTrack;
    a.destStartBeat = juce::jmax (0.0, beat);
    a.asAlias = asAlias;
    a.undo = undoStep ("Clone clip");
    store.dispatch (a);
    refreshAfterEdit();
}

void ClipMoveController::deleteClip (int trackIndex, const TrackContent* clip)
{
    juce::ignoreUnused (currentTrackIndex);
    // A clip still being recorded belongs to the take until it ends.
    if (clip == nullptr || clip->uniqueId == 0 || clip->isRecording)
        return;
    // Called while the clip still exists, and before the store check, so listeners hear of it even
    // when the store holds no such clip.
    if (callbacks.clipRemoved)
        callbacks.clipRemoved (clip);
    if (store.getState().findContent (clip->uniqueId) == nullptr)
        return;
    // The editors let go before the sync destroys the engine clip.
    if (clip == activeClip && callbacks.activeClipChanged)
        callbacks.activeClipChanged (nullptr);
    // The engine clip goes with the dispatch: only its id is used after it.
    const auto contentId = clip->uniqueId;
    VirodadStore::DeleteContentAction a;
    a.contentId = contentId;
    a.undo = undoStep ("Delete clip");
    store.dispatch (a);
    refreshAfterEdit();
    // trackIndex is passed on as the caller gave it; it plays no part in finding the clip to
    // delete.
    if (callbacks.contentLayoutChanged)
        callbacks.contentLayoutChanged (trackIndex, contentId);
}
