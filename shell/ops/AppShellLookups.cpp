// Small look-ups the shell's operations share: the selected track, the track
// a command acts on, a clip's track and whether either history can step.

#include "shell/AppShell.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/RackState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellStateListener.h"
#include "shell/state/CloudState.h"

#include "cloud/collab/CollabSession.h"
#include "plugins/PluginGestureUndo.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "rack/RackTabComponent.h"
#include "sync/StateStoreSync.h"
#include "shell/ops/DrumsTrackBeatsBinding.h"

//==============================================================================
// Shell operations (shell/ops/AppShell*.cpp): each decides in a small class of
// shell/ops and carries the result to the store, the engine and the views.
// Look-ups (shell/ops/AppShellLookups.cpp): one track selected for the store and
// the engine; the track a track-level command acts on (-1 none); a clip's track.
void AppShell::selectTrack (int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= HostAudioProcessor::maxTracks
        || trackIndex >= (int)store.getState().tracks.size())
        return;
    rackState->rackShowsMaster = false; // a chosen track is what the rack shows
    currentTrackIndex = trackIndex;
    selectedTracks = {trackIndex};
    engine.setCurrentTrack (trackIndex);
    VirodadStore::SelectTrackAction select;
    select.trackIndex = trackIndex;
    select.undo = VirodadStore::makeActionUndoInfo ("Select track", false, false);
    store.dispatch (select);
    refreshRackView();
    if (const auto* sync = stateListener != nullptr ? stateListener->getSyncHolder().get() : nullptr)
        Virodad::bindDrumsTrackPattern (engine.getTrack (trackIndex), store.getState().tracks[(size_t)trackIndex], *sync,
                                        clipEditors->beatsBinding.get(),
                                        activeContent != nullptr ? activeContent->uniqueId : 0);
}

// Only tests call it: rack intents resolve their owner from the current track (resolveRackTrack); kept for track-level commands that have no owner.
int AppShell::resolveTargetTrackIndex() const
{
    const auto& state = store.getState();
    const int count = (int)state.tracks.size();
    auto valid = [count] (int i) { return i >= 0 && i < count; };
    if (!state.editorView.selectedTrackIndices.empty() && valid (state.editorView.selectedTrackIndices.front()))
        return state.editorView.selectedTrackIndices.front();
    if (valid (currentTrackIndex))
        return currentTrackIndex;
    if (valid (engine.currentTrackIndex))
        return engine.currentTrackIndex;
    if (const int track = findTrackIndexForContent (activeContent); valid (track))
        return track;
    if (!state.editorView.selectedContentIds.empty())
        if (const auto* clip = state.findContent (state.editorView.selectedContentIds.front()); clip != nullptr
                                                                                              && valid (clip->trackIndex))
            return clip->trackIndex;
    return -1;
}

int AppShell::findTrackIndexForContent (const TrackContent* clip) const
{
    if (clip == nullptr)
        return -1;
    for (int i = 0; i < HostAudioProcessor::maxTracks; ++i)
        if (const auto* track = engine.getTrack (i); track != nullptr && track->contents.contains (clip))
            return i;
    return -1;
}

bool AppShell::isCollabSessionActive() const
{
    const auto* session = cloud->cloudWorkflow != nullptr ? cloud->cloudWorkflow->getSession() : nullptr;
    return session != nullptr && session->isActive();
}

void AppShell::stopCollabSession()
{
    if (cloud->cloudWorkflow != nullptr && cloud->cloudWorkflow->getSession() != nullptr)
        cloud->cloudWorkflow->leaveCloudCollab();
}

bool AppShell::canUndo() const
{
    if (isCollabSessionActive())
        return !cloud->cloudWorkflow->getSession()->getHistory().undoStack.empty();
    return store.canUndo() || Virodad::PluginGestureUndo::instance().canUndo();
}

bool AppShell::canRedo() const
{
    if (isCollabSessionActive())
        return !cloud->cloudWorkflow->getSession()->getHistory().redoStack.empty();
    return store.canRedo() || Virodad::PluginGestureUndo::instance().canRedo();
}
