#include "shell/ArrangementEditController.h"

#include "editors/AppClipboard.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "store/ActionUndoInfo.h"
#include "store/StateStore.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <algorithm>
#include <iostream>

namespace
{
// The engine shares its decoded audio between clips and never changes a
// buffer in place, so the copy shares those; the JSON values are objects that
// an edit could change, so they are cloned.
std::unique_ptr<TrackContent> deepCopyOf (const TrackContent& clip)
{
    auto copy = std::make_unique<TrackContent> (clip);
    copy->generatorState = clip.generatorState.clone();
    copy->appliedNotesVar = clip.appliedNotesVar.clone();
    copy->appliedClipAutomationVar = clip.appliedClipAutomationVar.clone();
    copy->pitchEdits = clip.pitchEdits.clone();
    return copy;
}

ArrangementEditController::CopiedContent recordOf (int trackIndex, const TrackContent& clip)
{
    return {trackIndex, clip.uniqueId, deepCopyOf (clip), clip.startBeat};
}
} // namespace

bool copySelectedTrackContent (ArrangementEditController& controller, bool cut)
{
    auto* const shown = *controller.selectedContent;
    const auto shownId = shown != nullptr ? shown->uniqueId : (juce::int64) 0; // a cut deletes it
    std::cout << "[DEBUG copySelectedTrackContent] called, cut=" << (cut ? 1 : 0)
              << ", selectedContent=" << (shown != nullptr ? "SET" : "NULL") << std::endl;

    // Read before the dispatch: a cut deletes the clips it collects.
    std::vector<ArrangementEditController::CopiedContent> copied;
    int scanned = 0;
    for (int t = 0; t < HostAudioProcessor::maxTracks; ++t)
        if (auto* track = controller.engine.getTrack (t))
        {
            const juce::SpinLock::ScopedLockType lock (track->contentsLock);
            for (const auto* clip : track->contents)
            {
                ++scanned;
                if (clip != nullptr && clip->selected)
                    copied.push_back (recordOf (t, *clip));
            }
        }
    std::cout << "[DEBUG copySelectedTrackContent] scanned " << scanned << " contents, found " << copied.size()
              << " with selected flag" << std::endl;

    if (copied.empty() && shown != nullptr)
        for (int t = 0; t < HostAudioProcessor::maxTracks && copied.empty(); ++t)
            if (auto* track = controller.engine.getTrack (t))
            {
                const juce::SpinLock::ScopedLockType lock (track->contentsLock);
                if (track->contents.contains (shown))
                    copied.push_back (recordOf (t, *shown));
            }

    // Nothing to take: the state's clipboard keeps the earlier copy, which a
    // copy of an empty selection would empty.
    if (copied.empty())
        return false;

    // The shown clip stands for the selection: the state copies what is selected.
    const auto& selection = controller.store.getState().editorView.selectedContentIds;
    if (selection.empty())
        VirodadStore::dispatchSelectContentsAction (
            controller.store, {{copied.front().clipId}, VirodadStore::makeActionUndoInfo ("Select clips", false, false)});

    // In place before the dispatch: the state's listeners (the paste buttons) find the copy.
    appClipboard().markAsTrackContent();
    controller.copiedContent = std::move (copied);

    if (cut)
    {
        std::vector<int> tracks;
        for (const auto& record : controller.copiedContent)
            if (std::find (tracks.begin(), tracks.end(), record.trackIndex) == tracks.end())
                tracks.push_back (record.trackIndex);
        VirodadStore::StateStore::ScopedTransaction step (controller.store, "Cut");
        VirodadStore::dispatchCutSelectionAction (controller.store,
                                                  {VirodadStore::makeActionUndoInfo ("Cut", true, false)});
        if (controller.onClipsCut)
            controller.onClipsCut (tracks);
    }
    else
        VirodadStore::dispatchCopySelectionAction (controller.store,
                                                   {VirodadStore::makeActionUndoInfo ("Copy", true, false)});

    // A cut of the clip the shell shows leaves none shown, and the
    // arrangement marks none.
    if (cut && shownId != 0)
        for (const auto& record : controller.copiedContent)
            if (record.clipId == shownId)
            {
                *controller.selectedContent = nullptr;
                if (controller.onActiveContentChanged)
                    controller.onActiveContentChanged (nullptr);
                break;
            }
    return true;
}
