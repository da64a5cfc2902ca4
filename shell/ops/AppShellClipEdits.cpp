// The arrangement's clip edit commands on the selected clips: merge, split at
// the loop start, delete and the sample gain, each one undo step.

#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "shell/ops/ClipEditRules.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <cmath>

namespace
{
// Copies the engine's selection into the store. The merge and split actions carry no clip ids and
// work on the store's selection, so this has to come before them.
void selectClips (VirodadStore::StateStore& store, const std::vector<juce::int64>& ids)
{
    VirodadStore::SelectContentsAction select;
    select.contentIds = ids;
    select.undo = VirodadStore::makeActionUndoInfo ("Select clips", false, false);
    store.dispatch (select);
}
} // namespace

void AppShell::mergeSelectedClips (int targetTrackIndex)
{
    const auto selection = Virodad::collectSelectedClips (engine);
    // Only notes clips count towards the two needed; one notes clip and three samples merge
    // nothing.
    if (selection.notesClips < 2)
        return;
    // Opened after the checks, so a refused merge leaves no step behind. It stays open to the end
    // of the method and joins the selection and the merge into one undo step.
    const VirodadStore::StateStore::ScopedTransaction step (store, "Merge clips");
    selectClips (store, selection.ids);
    VirodadStore::MergeSelectedClipsAction merge;
    merge.targetTrackIndex = targetTrackIndex;
    merge.undo = VirodadStore::makeActionUndoInfo ("Merge selected clips", true, false);
    VirodadStore::dispatchMergeSelectedClipsAction (store, merge);
}

void AppShell::splitSelectedClips()
{
    const auto& project = store.getState().project;
    // A loop owned by a clip is not the project's loop, so its start is no split point.
    if (project.loopOwnerContentId != 0)
        return;
    // Held as a value, since the project is a reference into the store's state and the selection
    // is dispatched before the split uses it.
    const double splitAt = project.loopStartBeat;
    const auto selection = Virodad::collectSelectedClips (engine);
    // One selected clip around the split point is enough to go on.
    if (!Virodad::anyClipContains (selection, splitAt))
        return;
    const VirodadStore::StateStore::ScopedTransaction step (store, "Split clips");
    selectClips (store, selection.ids);
    VirodadStore::SplitSelectedClipsAction split;
    split.splitAtBeat = splitAt;
    split.undo = VirodadStore::makeActionUndoInfo ("Split selected clips", true, false);
    VirodadStore::dispatchSplitSelectedClipsAction (store, split);
}

void AppShell::deleteSelectedClips()
{
    const auto selection = Virodad::collectSelectedClips (engine);
    bool any = !selection.ids.empty();
    // With nothing selected, the active clip can still allow the deletion, but only while it lies
    // on a track. The action itself names no clip.
    if (!any && activeContent != nullptr)
        any = findTrackIndexForContent (activeContent) >= 0;
    if (!any)
        return;
    VirodadStore::DeleteSelectedContentsAction remove;
    remove.undo = VirodadStore::makeActionUndoInfo ("Delete selected clips", true, false);
    store.dispatch (remove);
    // Called after the dispatch, so the views are refreshed from the state without the clips.
    if (onClipViewsChanged)
        onClipViewsChanged();
}

void AppShell::setClipSampleGain (juce::int64 contentId, float gain)
{
    if (!constructed)
        return;
    const auto* clip = store.getState().findContent (contentId);
    if (clip == nullptr)
        return;
    const float clamped = Virodad::clampSampleGain (gain);
    // Normalised clips ignore a manual gain. The comparison uses the clamped value, so pushing a
    // control further past its limit adds no undo steps. A change from 0.5 to 0.500005 is below
    // the tolerance and is dropped too.
    if (clip->sampleNormalize || std::abs (clip->sampleGain - clamped) <= 1e-5f)
        return;
    VirodadStore::SetSampleGainAction set;
    set.contentId = contentId;
    set.gain = clamped;
    set.undo = VirodadStore::makeActionUndoInfo ("Set sample gain", true, true);
    store.dispatch (set);
}
