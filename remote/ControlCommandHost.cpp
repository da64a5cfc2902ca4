/*
 * Store-only defaults for some of the host's virtual methods: each reaches the state through
 * getControlStore(), so an override must add whatever engine or panel work its shell needs.
 */
#include "remote/ControlCommandHost.h"

#include "store/actions/SelectionTransportProjectActions.h"
#include "store/dispatch/TypedDispatch.h"

namespace Virodad
{
juce::File ControlCommandHost::getReceivedAudioFolder()
{
    const auto& path = getControlStore().getState().filePath;
    // A relative path would make juce::File depend on the working directory, so it takes the
    // fallback, as an empty one does. "/music/a/song" gives "/music/a/Samples".
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
        return juce::File (path).getParentDirectory().getChildFile ("Samples");
    // Only composes the path; neither folder is created here.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Virodad")
        .getChildFile ("Recordings");
}

bool ControlCommandHost::performUndo()
{
    auto& store = getControlStore();
    if (! store.canUndo())
        return false;
    VirodadStore::dispatchUndoAction (store, {VirodadStore::makeActionUndoInfo ("Undo", false, false)});
    return true;
}

void ControlCommandHost::selectTrack (int trackIndex)
{
    getControlStore().dispatch (VirodadStore::SelectTrackAction {trackIndex, false,
                                                                 VirodadStore::makeActionUndoInfo ("Select track", false, false)});
}

bool ControlCommandHost::performRedo()
{
    auto& store = getControlStore();
    // Checked before dispatching, so false means that no redo action reached the store.
    if (! store.canRedo())
        return false;
    VirodadStore::dispatchRedoAction (store, {VirodadStore::makeActionUndoInfo ("Redo", false, false)});
    return true;
}
} // namespace Virodad
