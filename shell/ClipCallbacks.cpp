/*
 * Carries out the shell's clip commands, clone, move and delete, as store actions with an undo
 * label. Each checks its clip and, where there is one, its target first, and returns without
 * dispatching when a check fails. Cloning looks the clip up in the engine through the sync, while
 * moving relies on the store alone.
 */
#include "shell/AppShell.h"
#include "shell/ClipPlacementRules.h"

#include "store/actions/ClipActions.h"

namespace
{
VirodadStore::ActionUndoInfo undoStep (const char* label) { return VirodadStore::makeActionUndoInfo (label, true, false); }
} // namespace

void AppShell::cloneClipToTrack (int sourceTrack, juce::int64 contentId, int targetTrack, double beat, bool asAlias)
{
    // The sync is the way from a content id to the engine's clip, so without it a clone is
    // refused.
    auto* sync = stateListener != nullptr ? stateListener->getSyncHolder().get() : nullptr;
    if (sync == nullptr || contentId == 0)
        return;
    // Out-of-range targets are pulled to the nearest track here, 130 to 127, whereas
    // moveClipToTrack refuses them.
    targetTrack = juce::jlimit (0, 127, targetTrack);
    const auto* clip = sync->findEngineContent (contentId);
    if (clip == nullptr || clip->isRecording)
        return;
    const auto* target = engine.getTrack (targetTrack);
    if (target == nullptr)
        return;
    // A clone on its own track skips the type test, as the clip already lies there.
    if (targetTrack != sourceTrack && !Virodad::cloneFitsTrack (clip->type, target->kind))
        return;

    VirodadStore::DuplicateContentToTrackAction a;
    a.contentId = contentId;
    a.destTrackIndex = targetTrack;
    a.destStartBeat = juce::jmax (0.0, beat);
    a.asAlias = asAlias;
    a.undo = undoStep ("Clone clip");
    store.dispatch (a);
    if (onClipViewsChanged)
        onClipViewsChanged();
}

void AppShell::moveClipToTrack (juce::int64 contentId, int targetTrack, double beat)
{
    const auto& state = store.getState();
    const auto* clip = state.findContent (contentId);
    if (clip == nullptr || targetTrack < 0 || targetTrack >= (int)state.tracks.size())
        return;
    // Both types come from the store, so the engine need not hold the clip.
    if (!Virodad::moveFitsTrack ((int)clip->type, (int)state.tracks[(size_t)targetTrack].type))
        return;

    VirodadStore::MoveContentToTrackAction a;
    a.contentId = contentId;
    a.newTrackIndex = targetTrack;
    a.newStartBeat = beat;
    a.undo = undoStep ("Move clip to track");
    store.dispatch (a);
}

void AppShell::removeClipContent (int trackIndex, const TrackContent* clip)
{
    juce::ignoreUnused (trackIndex);
    // A clip still being recorded belongs to the take until it ends.
    if (clip == nullptr || clip->uniqueId == 0 || clip->isRecording)
        return;
    // A clip the store does not hold leaves nothing to delete, and the views are not told.
    if (store.getState().findContent (clip->uniqueId) == nullptr)
        return;
    VirodadStore::DeleteContentAction a;
    a.contentId = clip->uniqueId;
    a.undo = undoStep ("Delete clip");
    store.dispatch (a);
    if (onClipViewsChanged)
        onClipViewsChanged();
}
