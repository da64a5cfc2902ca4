// A loop range drawn in a clip editor: the engine previews the clip over it,
// and the range becomes the project's loop range (the clip's own) as one
// undo step. Times arrive in seconds within the clip.

#include "shell/AppShell.h"
#include "shell/state/TransportOps.h"
#include "shell/state/ContentPreviewOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/ContentEditorContainer.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "store/actions/ProjectSettingsActions.h"
#include "sync/TransportCoordinator.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "arrangement/view/RulerLaneStack.h"

// A loop range drawn in a clip editor, in seconds within the clip
// (shell/ops/AppShellEditorLoop.cpp): the clip previews over it and the
// range becomes the clip's project loop range.
void AppShell::handleEditorLoopRangeChanged (Virodad::IContentEditor* editor, double start, double end)
{
    auto* clip = activeContent;
    if (editor == nullptr || clip == nullptr)
    {
        engine.loopState.stopPreview();
        return;
    }
    const int clipTrack = findTrackIndexForContent (clip);
    engine.setAuditionTrack (clipTrack >= 0 ? clipTrack : currentTrackIndex);
    engine.requestTrackDelayLineClear (clipTrack >= 0 ? clipTrack : currentTrackIndex);

    const bool pianoRollEditor = editor->handlesKind (1), sampleEditorKind = editor->handlesKind (2);
    const bool sampleClip = clip->type == TrackContent::sampleKind;
    if (pianoRollEditor && clip->type == TrackContent::notesKind)
        engine.loopState.startMidiPreview (start, end, ShellContentPreviewOps::clipPreviewMidi (*this, *clip), clip->uniqueId);
    else if (sampleEditorKind && sampleClip && clip->sampleLoaded && clip->processedAudio->getNumSamples() > 0)
        engine.loopState.startSamplePreview (start, end, *clip->processedAudio, clip->sampleRate, clip->sampleGain,
                                             clip->uniqueId, clip->fadeInBeats * previewSecondsPerBeat(),
                                             clip->fadeOutBeats * previewSecondsPerBeat(), clip->fadeInCurveY,
                                             clip->fadeOutCurveY);
    else
        engine.loopState.stopPreview();

    if (engine.playing.load())
        TransportCoordinator (engine, store).setPlayPositionSeconds (0.0);
    arrangementPanel->setLoopRange (0.0, -1.0);

    const double k = 1.0 / previewSecondsPerBeat();
    double loopStart = 0.0, loopEnd = -1.0;
    bool loopOn = true;
    if (sampleEditorKind && sampleClip)
    {
        loopEnd = end > start ? k * end : -1.0;
        loopStart = juce::jmax (k * start, 0.0);
        loopOn = loopStart < loopEnd ? true : store.getState().project.isLoopingEnabled;
    }
    else if (end > start)
    {
        loopStart = k * start;
        loopEnd = k * end;
    }
    else
    {
        return; // a range drawn backwards only previews
    }
    const VirodadStore::StateStore::ScopedTransaction step (store, "Set loop range");
    VirodadStore::SetLoopEnabledAction enable;
    enable.enabled = loopOn;
    enable.undo = VirodadStore::makeActionUndoInfo ("Toggle loop", true, false);
    store.dispatch (enable);
    VirodadStore::SetLoopRangeAction range;
    range.startBeat = loopStart;
    range.endBeat = loopEnd;
    range.ownerContentId = clip->uniqueId;
    range.undo = VirodadStore::makeActionUndoInfo ("Set loop range", true, false);
    store.dispatch (range);
}

// A clip editor's loop preview ends and the song's loop (the arrangement's) is the project's again.
void ShellTransportOps::restoreSongLoopRange (AppShell& shell)
{
    shell.engine.loopState.stopPreview();
    shell.clipEditors->contentEditors.clearAllLoopRanges();
    // While a clip owns the loop the arrangement shows the clip's range, not the
    // song's: the song has none of its own then. A song loop stays as it is,
    // switched on or off as the user left it.
    double start = 0.0, end = -1.0;
    if (shell.arrangementPanel != nullptr)
    {
        if (shell.store.getState().project.loopOwnerContentId != 0)
            shell.arrangementPanel->setLoopRange (start, end);
        const auto& bar = shell.arrangementPanel->getRulerLanes().loopBar;
        start = bar.getLoopStart();
        end = bar.getLoopEnd();
    }
    VirodadStore::SetLoopRangeAction range;
    range.startBeat = start;
    range.endBeat = end;
    range.ownerContentId = 0;
    range.undo = VirodadStore::makeActionUndoInfo ("Set loop range", false, false);
    shell.store.dispatch (range);
}
