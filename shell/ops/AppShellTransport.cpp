// The shell's transport and take commands: what a play command plays, the
// stop button's second meaning, return to start's refusal during a take,
// panic, the song length, and the record button over the take recorder.

#include "shell/AppShell.h"
#include "shell/state/TransportOps.h"
#include "shell/state/TransportState.h"
#include "app/settings/SettingsFile.h"
#include "shell/AutomationWriteEngine.h"
#include "shell/state/TabSetsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/BrowserState.h"
#include "shell/ShellStateListener.h"
#include "shell/ops/PlaySource.h"
#include "shell/state/CloudState.h"
#include "shell/ops/TypingPianoKeys.h"
#include "shell/MainToolbar.h"

#include "Common/AppLog.h"
#include "shell/ops/EnginePanic.h"
#include "shell/ops/OfflineRenderTransport.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "sync/TransportCoordinator.h"
#include "shell/ops/TakeRecorder.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "cloud/collab/CollabSession.h"
#include "browser/BrowserPanel.h"
#include "browser/BrowserPreviewController.h"
#include "editors/sample/SampleEditorContainer.h"

using Virodad::PlaySource;

namespace
{
VirodadStore::ActionUndoInfo noEntry (const juce::String& label)
{
    return VirodadStore::makeActionUndoInfo (label, false, false);
}
} // namespace

namespace
{
// The panel that holds the keyboard focus: "browser", "bottom" or "tracks".
juce::String focusedPanelName (const juce::Component& browser, const juce::Component& bottom)
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto inside = [focused] (const juce::Component& area)
    { return focused != nullptr && (focused == &area || area.isParentOf (focused)); };
    if (inside (browser))
        return "browser";
    return inside (bottom) ? "bottom" : "tracks";
}
} // namespace

Virodad::PlaySource AppShell::resolvePlaySource() const
{
    const auto panel = focusedPanelName (*browserSlot, tabSets->bottomTabs);
    Virodad::PlaySourceInputs in;
    in.contentEditorFocused = (panel == "bottom" && tabSets->bottomTabs.getCurrentTabName() == "Content")
                              || isInPoppedOutContentTab (getActivePoppedOutTabWindow());
    in.browserActive = panel == "browser";
    const auto& state = store.getState();
    in.selectedClipCount = (int)state.editorView.selectedContentIds.size();
    if (in.selectedClipCount == 1)
        if (const auto* clip = state.findContent (state.editorView.selectedContentIds.front()))
            in.selectedClipKind = (int)clip->type;
    return Virodad::resolvePlaySource (in);
}

void AppShell::togglePlayback (const char* source)
{
    if (engine.playing.load() || (transportState->takeRecorder != nullptr && transportState->takeRecorder->isActive()))
    {
        stopPlayback();
        return;
    }
    if (ShellTransportOps::refusePlayWithoutOutput (*this))
        return;
    const auto mode = resolvePlaySource();
    const auto& selected = store.getState().editorView.selectedContentIds;
    const bool clipMode = mode == PlaySource::notesClip || mode == PlaySource::sampleClip || mode == PlaySource::beatsClip;
    const juce::int64 contentId = clipMode && !selected.empty() ? selected.front() : 0;
    Virodad::AppLog::write (juce::String ("[Play] source=") + source + " owner=" + juce::String ((int)mode)
                            + " contentId=" + juce::String (contentId)
                            + " activePanel=" + focusedPanelName (*browserSlot, tabSets->bottomTabs));
    startPlayback (mode, contentId);
}

void AppShell::startPlayback (Virodad::PlaySource mode, juce::int64 contentId)
{
    if (engine.playing.load() || (transportState->takeRecorder != nullptr && transportState->takeRecorder->isActive()))
    {
        Virodad::endLiveAutomationAtPlayhead (automationWriteEngine, engine);
        TransportCoordinator (engine, store).stopEngineAndSyncStore();
    }
    if (mode == PlaySource::none)
        return;

    const auto& state = store.getState();
    if (mode == PlaySource::notesClip || mode == PlaySource::sampleClip || mode == PlaySource::beatsClip)
    {
        const auto* sync = stateListener != nullptr ? stateListener->getSyncHolder().get() : nullptr;
        auto* clip = sync != nullptr ? sync->findEngineContent (contentId) : nullptr;
        const auto* stored = state.findContent (contentId);
        if (clip == nullptr || stored == nullptr)
        {
            startPlayback (PlaySource::song, 0); // no clip to play: the song
            return;
        }
        const double bpm = state.project.bpm > 1.0e-6 ? state.project.bpm : 120.0;
        const Virodad::LoopRange loop{state.project.loopStartBeat, state.project.loopEndBeat,
                                      state.project.loopOwnerContentId};
        const auto range = Virodad::computeContentPlayRange (Virodad::makeClipPreviewInfo (*clip), 60.0 / bpm, loop,
                                                             contentId);
        engine.setAuditionTrack (stored->trackIndex);
        engine.requestTrackDelayLineClear (stored->trackIndex); // no delayed tail of earlier playing
        engine.loopState.markTrackPreview (range.first, range.second, contentId);
        engine.loopState.setPlaybackMode ((uint8_t)mode, contentId);
    }
    else
    {
        if (mode == PlaySource::song)
            ShellTransportOps::restoreSongLoopRange (*this); // a loop drawn in a clip editor is not the song's
        else
            engine.loopState.stopPreview();
        if (mode == PlaySource::browser)
            TransportCoordinator (engine, store).setPlayPositionSeconds (0.0);
        engine.loopState.setPlaybackMode ((uint8_t)mode, 0);
    }

    VirodadStore::SetPreviewModeAction preview;
    preview.mode = (int)mode;
    preview.contentId = mode == PlaySource::song || mode == PlaySource::browser ? 0 : contentId;
    preview.undo = noEntry ("Set preview mode");
    store.dispatch (preview);

    VirodadStore::PlayAction play;
    play.undo = noEntry ("Play");
    store.dispatch (play);
}

// Right after the engine started to follow the store's playing flag: the
// play button's look, the reference tone off, and the beat play started at
// (where Write passes start), which it returns.
double AppShell::onTransportStarted()
{
    updatePlayPauseButtonImage();
    // The reference tone stops when the song plays.
    if (isTuningForkActive())
    {
        toolbar.tuningForkButton.setToggleState (false, juce::dontSendNotification);
        setTuningForkActive (false);
    }
    // Write mode's passes start where playback started.
    const double rate = engine.getEngineSampleRate();
    const double beat =
        rate > 0.0 ? engine.getTempoMap().secondsToBeat ((double)engine.positionSamples.load() / rate) : 0.0;
    automationWriteEngine.playStartBeat = beat;
    return beat;
}

// Right after the engine stopped to follow the store: the lit keys out, the
// play button's look, and the live automation passes ended where the engine
// stopped; returns those seconds.
double AppShell::onTransportStopped()
{
    clearPianoRollActiveKeys();
    updatePlayPauseButtonImage();
    double seconds = engine.lastStopSeconds.exchange (-1.0);
    if (!std::isfinite (seconds) || seconds < 0.0)
    {
        const double rate = engine.getEngineSampleRate();
        seconds = rate > 0.0 ? (double) engine.positionSamples.load() / rate : 0.0;
    }
    automationWriteEngine.onTransportStopped (engine.getTempoMap().secondsToBeat (seconds));
    return seconds;
}

void AppShell::handleStopButton()
{
    const bool countingIn = transportState->takeRecorder != nullptr && transportState->takeRecorder->isCountingIn();
    if (!engine.playing.load() && !countingIn)
    {
        // Pressed while stopped: an audition is what the user hears, so only it
        // ends; with none, everything is silenced.
        if (browserState->browserPreview != nullptr && browserState->browserPreview->isAuditionSounding())
            browserState->browserPreview->stopPreviewPlayback();
        else
            panic();
        return;
    }
    stopTransport();
}

void AppShell::panic()
{
    Virodad::AppLog::write ("[TRANSPORT] Panic - silencing all notes");
    typingPiano.releaseAllHeldKeys();
    clearPianoRollActiveKeys();
    // The browser's auditions play outside the project's tracks.
    if (browserState->browserPreview != nullptr)
        browserState->browserPreview->stopPreviewPlayback();
    else
        engine.releasePreviewTrack();
    Virodad::silenceEverything (engine);
}

void AppShell::refreshSamplePreviewParams()
{
    auto& loop = engine.loopState;
    // The mode and its clip are two values: read twice, so a change between them is seen.
    const auto mode = loop.playMode.load();
    const auto contentId = loop.playContentId.load();
    if (mode != (uint8_t)PlaySource::sampleClip || contentId == 0 || loop.playMode.load() != mode
        || loop.playContentId.load() != contentId || loop.samplePayload.readForMessageThread() == nullptr)
        return;
    const auto* sync = stateListener != nullptr ? stateListener->getSyncHolder().get() : nullptr;
    const auto* clip = sync != nullptr ? sync->findEngineContent (contentId) : nullptr;
    if (clip == nullptr || clip->type != TrackContent::sampleKind || !clip->sampleLoaded)
        return;
    const double bpm = engine.tempo.load();
    const double secondsPerBeat = bpm > 1.0e-6 ? 60.0 / bpm : 0.5;
    loop.updateSamplePreview (clip->sampleGain, clip->fadeInBeats * secondsPerBeat, clip->fadeOutBeats * secondsPerBeat,
                              clip->fadeInCurveY, clip->fadeOutCurveY);
}

double AppShell::getSongLengthBeats()
{
    if (!transportState->songLengthDirty)
        return transportState->songLengthBeats;
    const auto& state = store.getState();
    transportState->songLengthBeats = Virodad::computeSongLengthBeats (state.projectLengthBeats(), state.project.beatsPerBar);
    transportState->songLengthDirty = false;
    return transportState->songLengthBeats;
}

void AppShell::toggleRecordingWithCountIn()
{
    if (transportState->takeRecorder == nullptr)
        return;
    transportState->takeRecorder->toggleWithCountIn (values.countInEnabled, juce::Time::getMillisecondCounterHiRes());
    // The count-in changes no state, so the record button is told here.
    if (transportState->takeRecorder->isCountingIn())
        toolbar.showRecording (true);
}

void AppShell::startRecording()
{
    if (transportState->takeRecorder != nullptr)
        transportState->takeRecorder->start();
}

void AppShell::stopRecordingAndCommitTakes()
{
    if (transportState->takeRecorder == nullptr || !transportState->takeRecorder->isActive())
        return;
    // A take outliving the collaboration connection is kept: its clips are
    // applied now and sent once the session is live again.
    auto* session = cloud->cloudWorkflow != nullptr ? cloud->cloudWorkflow->getSession() : nullptr;
    struct OfflineTakeCommit
    {
        VirodadCollab::CollabSession* session;
        explicit OfflineTakeCommit (VirodadCollab::CollabSession* s) : session (s)
        {
            if (session != nullptr)
                session->setOfflineEditsAllowed (true);
        }
        ~OfflineTakeCommit()
        {
            if (session != nullptr)
                session->setOfflineEditsAllowed (false);
        }
    } const scope (session != nullptr && session->isActive() ? session : nullptr);
    transportState->takeRecorder->stop();
}

// Before a panel auditions a sound of its own: a playing loop preview
// (a clip's or the browser's) stops with the transport; anything else
// plays on (AppShellTransport.cpp).
void ShellTransportOps::stopLoopPreviewBeforeAudition (AppShell& shell)
{
    if (!shell.engine.playing.load() || !shell.engine.loopState.isPreviewMode())
        return;
    Virodad::AppLog::write ("[Preview] an instrument audition stops the loop preview");
    shell.stopPlayback();
    shell.engine.loopState.stopPreview();
}
