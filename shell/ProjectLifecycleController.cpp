/*
 * Runs project loads, one at a time, from request to reported outcome. A load starts on the
 * message thread, where playback stops, an overlay appears and the engine's tracks are reset, and
 * then a loader thread reads the file. Its result comes back through finishProjectLoad, which
 * restores the project in three posted phases: state, tracks, final callbacks. The loading flag
 * spans the whole path, and a request that arrives meanwhile waits in a single queue slot.
 * Callbacks that may arrive late check the guard, so they do nothing once the controller is
 * shutting down.
 */
#include "shell/ProjectLifecycleController.h"

#include "editors/AppClipboard.h"
#include "sync/TransportCoordinator.h"
#include "widgets/ThemedDialog.h"

namespace Virodad
{
namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// One decimal is enough for the log: 12.34 gives "12.3ms".
juce::String ms (double value)
{
    return juce::String (value, 1) + "ms";
}

constexpr int shutdownWaitMs = 2000;

// A request leaves the controller: finished, failed, dropped or replaced.
void reportEnd (const ProjectLoadRequest& request, const juce::Result& outcome)
{
    // onFinished carries no result and also runs for failures, so its receiver has to find out for
    // itself whether the load took effect, as openAsUnsavedWork does.
    if (request.onFinished)
        request.onFinished();
    if (request.onOutcome)
        request.onOutcome (outcome);
}
} // namespace

// The sync object is held through a reference to its owning pointer, so one that is created or
// replaced later is still found. The dialogs set here are defaults built on ThemedDialog and the
// JUCE file chooser.
ProjectLifecycleController::ProjectLifecycleController (juce::Component& s, HostAudioProcessor& e,
                                                        juce::AudioPluginFormatManager& f, VirodadStore::StateStore& st,
                                                        std::unique_ptr<VirodadStore::StateStoreSync>& sync,
                                                        RecentProjectsList& recent, Callbacks c)
    : shell (s), engine (e), formats (f), store (st), syncHolder (sync), recentProjects (recent),
      callbacks (std::move (c))
{
    dialogs.showMessage = [] (const juce::String& title, const juce::String& text, juce::Component* parent)
    { ThemedDialog::showMessage (title, text, parent); };
    dialogs.confirmOverwrite = [this] (const juce::File& file, std::function<void (bool)> continuation)
    { ThemedDialog::confirmOverwrite (file, std::move (continuation), &shell, juce::translate ("Overwrite")); };
    dialogs.confirmSaveOverOutsideChange =
        [this] (const juce::File& file, ProjectFileStamp::Change change, std::function<void (bool)> continuation)
    {
        const bool deleted = change == ProjectFileStamp::Change::deleted;
        ThemedDialog::showOkCancel (
            deleted ? juce::translate ("Project File Missing") : juce::translate ("Project Changed on Disk"),
            (deleted ? juce::translate ("The project file was deleted or moved by another program:")
                     : juce::translate ("Another program changed the project file after it was opened here:"))
                + "\n\n" + file.getFullPathName() + "\n\n"
                + (deleted ? juce::translate ("Save the project there again?")
                           : juce::translate ("Saving replaces those changes with this project. Save anyway?")),
            std::move (continuation), &shell, deleted ? juce::translate ("Save Again") : juce::translate ("Save Anyway"),
            juce::translate ("Cancel"));
    };
    // The callback is captured by copy since launchAsync returns at once. A cancelled dialog
    // yields an empty File, which launchChooser takes as no choice.
    dialogs.runChooser = [] (juce::FileChooser& chooser, int flags, std::function<void (const juce::File&)> chosen)
    { chooser.launchAsync (flags, [chosen] (const juce::FileChooser& fc) { chosen (fc.getResult()); }); };
}

ProjectLifecycleController::~ProjectLifecycleController()
{
    // This comes first: it invalidates the guard, so late loader callbacks no longer touch the
    // members released below.
    stopLoaderForShutdown();
    queued.reset();
    loader.reset(); // waits for a thread still running past the shutdown wait
    overlay.reset();
}

void ProjectLifecycleController::log (const juce::String& line) const
{
    if (callbacks.onLog)
        callbacks.onLog (line);
}

//==============================================================================
void ProjectLifecycleController::startProjectLoad (ProjectLoadRequest request)
{
    // While a load runs, one request can wait, and the newest wins. With A loading, B and then C
    // requested, B is reported as failed and C starts after A has ended.
    log ("[ProjectLoad] start: " + request.file.getFullPathName());
    if (loading)
    {
        log (juce::String ("[ProjectLoad] already loading - queued as the next load") +
             (queued != nullptr ? " (replacing a previously queued one)" : ""));
        if (queued != nullptr)
            reportEnd (*queued, juce::Result::fail (juce::translate ("A newer project load replaced this one")));
        queued = std::make_unique<ProjectLoadRequest> (std::move (request));
        return;
    }

    // Collaboration loads leave the legacy track colours off, whatever the preference says.
    if (callbacks.getUseProjectAbsoluteColors)
        request.applyLegacyTrackColors = request.fromCollaboration ? false : callbacks.getUseProjectAbsoluteColors();

    // A loader stays allocated after its load; it is freed here once its thread has ended.
    if (loader != nullptr && !loader->isThreadRunning())
        loader.reset();

    // Set before the first callback, so a load requested from inside one is queued instead of
    // starting a second loader.
    loading = true;
    if (callbacks.onProjectLoadingChanged)
        callbacks.onProjectLoadingChanged (true);

    stopTransportForChange();
    engine.loopState.stopPreview();
    engine.stopPreviewPlayback (true);
    engine.setPreviewTrackMask ({});

    if (callbacks.onClearProjectCaches)
        callbacks.onClearProjectCaches();
    if (callbacks.onResetEditors)
        callbacks.onResetEditors (request.fromCollaboration);
    if (callbacks.onSetViewsSuspended)
        callbacks.onSetViewsSuspended (true);

    if (overlay == nullptr)
    {
        overlay = std::make_unique<LoadingOverlay>();
        shell.addAndMakeVisible (*overlay, -1);
    }
    overlay->setTitle (juce::translate ("Loading project..."));
    overlay->setStatus (request.file.getFileName());
    overlay->setProgress (0.0, true);
    // The bar stays hidden until the loader reports a total above zero.
    overlay->setProgressBarVisible (false);
    overlay->setVisible (true);
    layoutLoadingOverlay();

    // Posted instead of called, so the message loop can paint the overlay before the track resets
    // occupy this thread.
    guard.callAsync ([this, request] { startLoaderAfterTrackReset (request); });
}

void ProjectLifecycleController::stopTransportForChange()
{
    if (callbacks.onStopTransport)
        callbacks.onStopTransport();
    else
        TransportCoordinator (engine, store).stopEngineAndSyncStore();
}

// Resets the tracks on the message thread before the loader exists, so the two do not work on the
// engine's tracks at the same time.
void ProjectLifecycleController::startLoaderAfterTrackReset (ProjectLoadRequest request)
{
    juce::Logger::writeToLog ("[ProjectLoad] resetting tracks on message thread...");
    engine.resetAllTracks();
    juce::Logger::writeToLog ("[ProjectLoad] track resets done; starting loader thread");

    auto progress = [this, flag = guard.aliveFlag()] (const juce::String& text, int32_t done, int32_t total)
    {
        if (flag->load())
            onLoaderProgress (text, done, total);
    };
    auto finished = [this, flag = guard.aliveFlag()] (ProjectLoadRequest r, juce::Result result,
                                                      VirodadStore::AppState state, Issues issues)
    {
        if (flag->load())
            finishProjectLoad (r, result, std::move (state), std::move (issues));
    };

    loader = std::make_unique<ProjectLoader> (engine, formats, std::move (request), progress, finished);
    // Both switches are set before startThread, so the loader thread runs with them in force from
    // its first step.
    engine.setNodeRetireDrainSuspended (true);
    engine.setProjectLoadInProgress (true);
    loader->startThread();
}

void ProjectLifecycleController::onLoaderProgress (const juce::String& text, int32_t done, int32_t total)
{
    if (overlay == nullptr)
        return;
    overlay->setTexts (juce::translate ("Loading project..."), text);
    // A total of zero updates the text alone and also avoids a division by zero. The casts keep
    // the fraction: 3 of 4 gives 0.75, where integer division would give 0.
    if (total > 0)
    {
        overlay->setProgress ((double)done / (double)total, false);
        overlay->setProgressBarVisible (true);
        layoutLoadingOverlay();
        overlay->repaint();
    }
}

void ProjectLifecycleController::hideOverlay()
{
    if (overlay != nullptr)
        overlay->setVisible (false);
}

// A failure ends here, with the old state still in the store and currentProjectFile unchanged,
// although the engine's tracks have already been reset. A success goes on through the three
// phases.
void ProjectLifecycleController::finishProjectLoad (const ProjectLoadRequest& request, const juce::Result& result,
                                                    VirodadStore::AppState state, Issues issues)
{
    juce::Logger::writeToLog ("[ProjectLoad] finishProjectLoad entered");
    if (result.wasOk())
        seenOnDisk = ProjectFileStamp::of (request.file); // just read
    if (result.failed())
    {
        // Cleared before reportEnd, so a load that onFinished starts can begin at once and is not
        // queued behind this failed one.
        loading = false;
        if (callbacks.onProjectLoadingChanged)
            callbacks.onProjectLoadingChanged (false);
        if (callbacks.onSetViewsSuspended)
            callbacks.onSetViewsSuspended (false);
        hideOverlay();
        reportEnd (request, result);
        startQueuedLoadIfAny();
        // A requester that set onOutcome has already received the error and is left to present it.
        if (dialogs.showMessage && ! request.onOutcome)
            dialogs.showMessage (juce::translate ("Load Error"), result.getErrorMessage(), nullptr);
        return;
    }

    if (overlay != nullptr)
        overlay->setStatus (juce::translate ("Restoring state..."));
    // The phases share one context, so the loaded state is not copied for each posted step, and
    // startMs lets the last phase log the total time.
    auto ctx = std::make_shared<FinishLoadCtx> (FinishLoadCtx{request, std::move (state), std::move (issues), nowMs()});
    guard.callAsync ([this, ctx] { finishLoadPhaseStateRebuild (ctx); });
}

// First phase: puts the loaded state into the store. The store's path and the recent list wait for
// the next phase.
void ProjectLifecycleController::finishLoadPhaseStateRebuild (std::shared_ptr<FinishLoadCtx> ctx)
{
    currentProjectFile = ctx->request.file;
    if (ctx->request.adoptAsProjectFile && !ctx->request.fromCollaboration && callbacks.onProjectFileAdopted)
        callbacks.onProjectFileAdopted (ctx->request.file);

    auto t0 = nowMs();
    // Listeners hear that loading is over before the state is replaced, but the loading flag stays
    // set until the last phase, so new requests are still queued.
    if (callbacks.onProjectLoadingChanged)
        callbacks.onProjectLoadingChanged (false);
    if (callbacks.onBeforeStateRebuild)
        callbacks.onBeforeStateRebuild();
    juce::Logger::writeToLog ("[ProjectLoad] onBeforeStateRebuild: " + ms (nowMs() - t0));

    // The loop switch is the user's preference; the song's loop range is the
    // file's. A range a clip's audition owned was the clip's: no audition runs
    // after a load, so it comes back as no range.
    auto& project = ctx->state.project;
    project.isLoopingEnabled = loopEnabledPreference();
    // For example, a range from 4 to 8 owned by clip 12 becomes 0 to -1 with owner 0.
    if (project.loopOwnerContentId != 0)
    {
        project.loopStartBeat = 0.0;
        project.loopEndBeat = -1.0;
        project.loopOwnerContentId = 0;
    }

    // Called after the loop fields are settled, so the callback sees the very state that
    // replaceState receives.
    if (callbacks.onEngineBuiltFromLoadedState)
        callbacks.onEngineBuiltFromLoadedState (ctx->state);
    juce::Logger::writeToLog ("[ProjectLoad] calling replaceState...");
    t0 = nowMs();
    store.replaceState (ctx->state, true);
    juce::Logger::writeToLog ("[ProjectLoad] replaceState: " + ms (nowMs() - t0));

    if (overlay != nullptr)
        overlay->setStatus (juce::translate ("Restoring tracks..."));
    guard.callAsync ([this, ctx] { finishLoadPhaseRestoreTracks (ctx); });
}

// An empty path marks a project without a file; openAsUnsavedWork relies on that to recognise its
// load.
void ProjectLifecycleController::dispatchProjectPath (const juce::String& path)
{
    VirodadStore::SetProjectPathAction action;
    action.filePath = path;
    action.undo = VirodadStore::makeActionUndoInfo ("Set project path", false, false);
    store.dispatch (action);
}

void ProjectLifecycleController::finishLoadPhaseRestoreTracks (std::shared_ptr<FinishLoadCtx> ctx)
{
    const auto t0 = nowMs();
    const auto& project = ctx->state.project;
    if (callbacks.onRestoreBeatsEditorSettings)
        callbacks.onRestoreBeatsEditorSettings (project.beatsColorScheme, project.beatsCellWidth,
                                                project.beatsMaxVoices);
    juce::Logger::writeToLog ("[ProjectLoad] onRestoreBeatsEditorSettings: " + ms (nowMs() - t0));

    // The views wake up here because the store already holds the new state; earlier they would
    // have drawn the old project.
    if (callbacks.onSetViewsSuspended)
        callbacks.onSetViewsSuspended (false);

    if (ctx->request.resetClipboard)
    {
        // A loaded project may bring clipboard contents of its own; without any, the clipboard is
        // emptied so nothing from the previous project can be pasted.
        if (ctx->state.editorView.clipboardContents.empty())
            appClipboard().clearAll();
        else
            appClipboard().markAsTrackContent();
    }

    if (ctx->request.adoptAsProjectFile)
    {
        dispatchProjectPath (ctx->request.file.getFullPathName());
        recentProjects.addFile (ctx->request.file);
    }
    else
    {
        dispatchProjectPath ({});
    }

    if (overlay != nullptr)
        overlay->setStatus (juce::translate ("Finalizing..."));
    guard.callAsync ([this, ctx] { finishLoadPhaseFinalize (ctx); });
}

// Last phase: tells the shell that the load is complete and frees the controller for the next one.
void ProjectLifecycleController::finishLoadPhaseFinalize (std::shared_ptr<FinishLoadCtx> ctx)
{
    const auto t0 = nowMs();
    if (callbacks.onRewatchPluginGestures)
        callbacks.onRewatchPluginGestures();
    if (callbacks.onRefreshInstrumentDisplay)
        callbacks.onRefreshInstrumentDisplay();
    juce::Logger::writeToLog ("[ProjectLoad] finalize callbacks: " + ms (nowMs() - t0));
    juce::Logger::writeToLog ("[ProjectLoad] finishProjectLoad total: " + ms (nowMs() - ctx->startMs));

    const auto path = ctx->request.file.getFullPathName();
    log ("Project loaded: " + path);
    // Read from the store, not from the context, so the baseline includes the path dispatched in
    // the previous phase.
    if (callbacks.onSavedBaselineChanged)
        callbacks.onSavedBaselineChanged (store.getState());
    if (ctx->request.notifyOpened && callbacks.onProjectOpened)
        callbacks.onProjectOpened (path);

    hideOverlay();
    // The flag falls before reportEnd and the queue check, since a load begun from either would
    // otherwise queue itself again.
    loading = false;
    reportEnd (ctx->request, juce::Result::ok());
    startQueuedLoadIfAny();
    juce::Logger::writeToLog ("[ProjectLoad] overlay hidden");

    if (!ctx->issues.empty() && callbacks.onShowLoadIssues && !ctx->request.onOutcome)
        callbacks.onShowLoadIssues (ctx->issues);
}

void ProjectLifecycleController::startQueuedLoadIfAny()
{
    if (queued == nullptr)
        return;
    // Moving the request empties the slot at once, and the shared pointer lets the posted lambda
    // be copied.
    auto next = std::shared_ptr<ProjectLoadRequest> (std::move (queued));
    guard.callAsync (
        [this, next]
        {
            // Another load may have started between posting and running, for instance from
            // onFinished. The waiting request then ends as failed and does not go back into the
            // queue.
            if (loading)
            {
                reportEnd (*next, juce::Result::fail (juce::translate ("Another project load was running")));
                return;
            }
            startProjectLoad (*next);
        });
}

bool ProjectLifecycleController::isLoadingOverlayVisible() const
{
    return overlay != nullptr && overlay->isVisible();
}

void ProjectLifecycleController::layoutLoadingOverlay()
{
    if (overlay == nullptr)
        return;
    overlay->setBounds (shell.getLocalBounds());
    // Brought to the front without taking the keyboard focus.
    overlay->toFront (false);
}

void ProjectLifecycleController::stopLoaderForShutdown()
{
    // Invalidated before waiting, so a result that the thread delivers during the wait is dropped.
    guard.invalidate();
    if (loader != nullptr && loader->isThreadRunning())
    {
        // This merely asks the thread to stop; it ends when the loader next checks the signal,
        // hence the limited wait.
        loader->signalThreadShouldExit();
        loader->waitForThreadToExit (shutdownWaitMs);
    }
}
} // namespace Virodad
