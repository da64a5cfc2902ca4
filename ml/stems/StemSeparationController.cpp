/*
 * Takes a separation request through up to three background jobs: a check that the Python packages
 * import, an installation the user must agree to when they do not, and the extraction itself. A
 * request enters on the message thread, each worker posts its result back there, and that posted
 * call joins the worker and decides the next step. The clip travels as an id and is looked up
 * again just before extraction. Cancelling only raises a flag for the worker to poll; the matching
 * finish step clears it and updates the display. Shutdown raises the flags, joins the workers and
 * turns late posted calls into no-ops.
 */
#include "ml/stems/StemSeparationController.h"

#include "Common/AppLog.h"
#include "Common/PythonChildProcess.h"
#include "engine/TrackContent.h"
#include "ml/stems/PythonPackagesPath.h"
#include "ml/stems/StemExtractionRun.h"
#include "ml/stems/StemRuntimeInstaller.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <optional>
#include <thread>
#include <utility>

namespace Virodad
{
// Shared by the controller, its workers and their posted calls, so it lives
// until the last of them is done. The thread objects, the pending separation
// and the callbacks are touched on the message thread only; workers read the
// atomic flags. Each worker is joined on the message thread: before the next
// of its kind starts, when its posted result arrives, and at shutdown; its
// result is its last act, so a join never waits long.
struct StemSeparationController::State
{
    Callbacks callbacks;
    // Written once in the controller's constructor, before a worker exists, so the install worker
    // can read it without a lock.
    StemRuntimeSources sources;
    std::thread installWorker, extractionWorker, readinessWorker;
    std::atomic<bool> shuttingDown{false};
    // The running flag is set before the worker starts and cleared by the posted result, so it
    // stays true while a cancel is still being carried out.
    std::atomic<bool> installRunning{false}, installCancelRequested{false};
    // Held only while an installation runs: set when it starts and emptied on each way out of
    // finishStemRuntimeInstall.
    std::optional<PendingStemSeparation> pendingSeparation;
    std::atomic<bool> extractionRunning{false}, extractionCancelRequested{false};
    std::atomic<bool> readinessCheckRunning{false};

    // Message thread: also asks the shell, which is only safe to ask there.
    bool shouldStop() const { return shuttingDown.load() || (callbacks.isShuttingDown && callbacks.isShuttingDown()); }
    // Any thread: the flag alone (shutdown sets it before joining the workers).
    bool stopRequested() const { return shuttingDown.load(); }
};

namespace
{
using StatePtr = std::shared_ptr<StemSeparationController::State>;

void logInstall (const char* level, const juce::String& message)
{
    AppLog::write (juce::String ("[") + level + "] DemucsInstall - " + message);
}

void logExtract (const char* level, const juce::String& message)
{
    AppLog::write (juce::String ("[") + level + "] DemucsExtract - " + message);
}

void join (std::thread& worker)
{
    // The check makes this harmless for a worker that never started or was joined before, so
    // callers need not track that. Assigning a new thread over one that is still joinable would
    // end the process through std::terminate.
    if (worker.joinable())
        worker.join();
    worker = std::thread();
}

// Any thread: runs fn on the message thread unless the State is stopping by then.
void callAsyncIfAlive (const StatePtr& state, std::function<void()> fn)
{
    // The captured pointer keeps the State alive until the call is delivered. The stop check
    // belongs inside the lambda, because shutdown may happen between posting and delivery, and
    // because shouldStop may ask the shell, which only the message thread may do.
    juce::MessageManager::callAsync ([state, fn = std::move (fn)]
                                     {
                                         if (!state->shouldStop())
                                             fn();
                                     });
}

void hideProgress (const StatePtr& s)
{
    if (s->callbacks.hideProgress)
        s->callbacks.hideProgress();
}

void showMessage (const StatePtr& s, const juce::String& text)
{
    if (s->callbacks.showMessage)
        s->callbacks.showMessage ("Stem Extraction", text);
}

void setStatus (const StatePtr& s, const juce::String& text)
{
    if (s->callbacks.setStatusText)
        s->callbacks.setStatusText (text);
}

void showExtraction (const StatePtr& s, const juce::String& text, double progress)
{
    if (s->callbacks.showExtractionProgress)
        s->callbacks.showExtractionProgress (text, progress);
}

void showInstall (const StatePtr& s, const juce::String& text, double progress)
{
    if (s->callbacks.showInstallProgress)
        s->callbacks.showInstallProgress (text, progress);
}

juce::File interpreterOf (const StatePtr& s)
{
    // Call this on the message thread, since it uses a callback. Workers are given the resulting
    // file instead. A missing callback gives an empty File, which fails the callers' existence
    // check.
    return s->callbacks.pythonExecutable ? s->callbacks.pythonExecutable() : juce::File();
}

bool verifyStemRuntimeImports (const juce::File& interpreter, std::function<bool()> shouldCancel)
{
    if (!interpreter.existsAsFile())
        return false;
    juce::String output;
    int32_t exitCode = -1;
    // Tests the packages in a separate process: a failed import raises, Python exits with a
    // nonzero code, and the runtime counts as not ready. The from_numpy call goes beyond
    // importing, as it makes torch and numpy actually work together.
    const bool started = PythonChildProcess::run (
        {interpreter.getFullPathName(), "-c",
         "import demucs.apply, demucs.audio, demucs.pretrained, torch, soundfile, tqdm, numpy; torch.from_numpy(numpy.zeros(1))"},
        pythonPathWithPackages (userPythonPackagesFolder()), output, exitCode, {}, std::move (shouldCancel));
    return started && exitCode == 0;
}

void dispatchSeparationCompletion (const StatePtr& state, std::shared_ptr<const StemSeparationCompletion> completion)
{
    callAsyncIfAlive (state,
                      [state, completion]
                      {
                          // The worker posted this as its last act, so the join is short. Joining
                          // and clearing the running flag come before onCompleted, so the shell
                          // may request another separation from inside that callback without being
                          // told that one is still running.
                          join (state->extractionWorker);
                          state->extractionRunning = false;
                          // Reads and clears the flag in one step. A cancel that arrives after the
                          // run finished but before this call still wins: the completion is
                          // dropped and onCompleted is not called.
                          if (state->extractionCancelRequested.exchange (false))
                          {
                              hideProgress (state);
                              setStatus (state, "Stem extraction cancelled.");
                              logExtract ("INFO", "Stem extraction cancelled.");
                              return;
                          }
                          if (state->callbacks.onCompleted)
                              state->callbacks.onCompleted (*completion);
                      });
}

// The extraction worker's body; its result is the completion it dispatches.
void runStemExtraction (const StatePtr& state, const StemSeparationRequest& request, const juce::File& interpreter)
{
    StemExtractionRun::Hooks hooks;
    hooks.showProgress = [state] (const juce::String& text, double progress)
    { callAsyncIfAlive (state, [state, text, progress] { showExtraction (state, text, progress); }); };
    // The run has a single stop hook, so the user's cancel and shutdown are merged here. It is
    // called on the worker and therefore reads only the atomic flags, not the shell's callbacks.
    hooks.cancelRequested = [state] { return state->extractionCancelRequested.load() || state->stopRequested(); };
    StemExtractionRun run (request, interpreter, std::move (hooks));
    // Blocks this worker until the run ends. The completion is held by a shared pointer to const,
    // so the posted call can be copied without copying the stem list and log.
    dispatchSeparationCompletion (state, std::make_shared<const StemSeparationCompletion> (run.run()));
}

void startStemSeparation (const StatePtr& state, int trackIndex, const TrackContent& clip, const StemSelection& selection)
{
    // Hides the progress first, because the readiness check that led here left its display open.
    const auto refuse = [&state] (const juce::String& text)
    {
        hideProgress (state);
        showMessage (state, text);
    };
    if (selectedStems (selection).empty())
        return refuse ("Select at least one stem to extract.");
    // A missing callback yields an empty File and ends in the same refusal as a missing source
    // file.
    const auto source = state->callbacks.sourceAudioFile ? state->callbacks.sourceAudioFile (clip) : juce::File();
    if (!source.existsAsFile())
        return refuse ("The clip has no readable source audio file.");
    const auto interpreter = interpreterOf (state);
    if (!interpreter.existsAsFile())
        return refuse ("The bundled runtime was not found next to the app.");
    // This callback is optional: without it the step is skipped, and only a false result refuses
    // the request.
    if (state->callbacks.ensureSampleCacheFolder && !state->callbacks.ensureSampleCacheFolder())
        return refuse ("Could not create the project sample cache directory.");
    // The thread object is assigned again below, so an earlier worker must be joined first.
    join (state->extractionWorker);

    StemSeparationRequest request;
    request.trackIndex = trackIndex;
    request.contentId = clip.uniqueId;
    request.clipName = clip.name.isNotEmpty() ? clip.name : juce::String ("Clip");
    // The fallback name counts from one: index 0 becomes "Track 1".
    request.trackName = state->callbacks.trackName ? state->callbacks.trackName (trackIndex) : "Track " + juce::String (trackIndex + 1);
    request.sourcePath = source.getFullPathName();
    request.clipStart = clip.startBeat;
    request.selection = selection;

    state->extractionRunning = true;
    // Cleared before the thread starts, otherwise a leftover cancel would stop the new run at its
    // first poll.
    state->extractionCancelRequested = false;
    setStatus (state, "Extracting stems...");
    showExtraction (state, "Starting stem extraction...", -1.0);
    logExtract ("INFO", "Starting stem extraction for: " + request.sourcePath);

    // Everything is captured by value. The worker outlives this function, and the clip reference
    // may not stay valid while it runs, so the request carries copies of the fields it needs.
    state->extractionWorker = std::thread ([state, request, interpreter] { runStemExtraction (state, request, interpreter); });
}

void startWithPendingClip (const StatePtr& state, const PendingStemSeparation& pending, const juce::String& goneText)
{
    // Looked up by id because the clip may have been deleted during the check, the dialog or the
    // installation. A missing findClip callback is treated like a clip that is gone.
    const auto* clip = state->callbacks.findClip ? state->callbacks.findClip (pending.contentId) : nullptr;
    if (clip != nullptr)
        return startStemSeparation (state, pending.trackIndex, *clip, pending.selection);
    hideProgress (state);
    showMessage (state, goneText);
}

void logCombinedOutput (const juce::String& output)
{
    if (output.isNotEmpty())
        logInstall ("VERBOSE", "Combined installer output: " + output.trimEnd());
}

void finishStemRuntimeInstall (const StatePtr& state, bool success, const juce::String& error, const juce::String& output)
{
    join (state->installWorker);
    state->installRunning = false;
    // Takes the flag and resets it together, so this cancel cannot carry over into a later
    // installation.
    const bool cancelled = state->installCancelRequested.exchange (false);
    hideProgress (state);
    if (cancelled) // a cancel wins over whatever the worker reported
    {
        setStatus (state, "Stem separation setup cancelled.");
        logInstall ("INFO", "Runtime installation cancelled.");
        logCombinedOutput (output);
        state->pendingSeparation.reset();
        return;
    }
    if (success)
    {
        setStatus (state, "Stem separation is ready.");
        logInstall ("INFO", "Runtime installation finished successfully.");
        logCombinedOutput (output);
        // Moves the request out of the State before acting on it, so the State no longer holds it
        // when extraction starts.
        const auto pending = std::exchange (state->pendingSeparation, std::nullopt);
        if (pending)
            startWithPendingClip (state, *pending, "Setup finished, but the source clip is no longer available.");
        return;
    }
    // The user sees the error followed by the installer's output. The log keeps the two apart and
    // has its own fallback reason when the error is empty.
    auto message = error.isNotEmpty() ? error : juce::String ("Failed to install the stem separation runtime.");
    if (output.isNotEmpty())
        message << "\n\n" << output;
    setStatus (state, "Stem separation setup failed.");
    logInstall ("ERROR", "Runtime installation failed. Reason: " + (error.isNotEmpty() ? error : juce::String ("Unknown error.")));
    logCombinedOutput (output);
    showMessage (state, message);
    state->pendingSeparation.reset();
}

// The install worker's body; its result is what it posts.
void installStemRuntime (const StatePtr& state, const juce::File& interpreter)
{
    StemRuntimeInstaller::Hooks hooks;
    hooks.showProgress = [state] (const juce::String& text, double fraction)
    { callAsyncIfAlive (state, [state, text, fraction] { showInstall (state, text, fraction); }); };
    // Cancel and shutdown stay separate hooks here, unlike in the extraction run, because the
    // installer takes one for each.
    hooks.cancelRequested = [state] { return state->installCancelRequested.load(); };
    hooks.shouldStop = [state] { return state->stopRequested(); };
    StemRuntimeInstaller installer (interpreter, state->sources, std::move (hooks));
    // Blocks this worker for the whole installation; the result is copied into the posted call,
    // since the installer is gone once this function returns.
    const auto result = installer.run();
    callAsyncIfAlive (state,
                      [state, result]
                      {
                          if (result.success)
                              showInstall (state, "Ready to extract stems.", 1.0);
                          finishStemRuntimeInstall (state, result.success, result.error, result.combinedOutput);
                      });
}

void startRuntimeInstall (const StatePtr& state, const juce::File& interpreter, const PendingStemSeparation& pending)
{
    // Checked again although ensureRuntimeReady did so: the consent dialog may be answered much
    // later, when another request has already started an installation.
    if (state->installRunning)
        return showMessage (state, "Stem separation setup is already running.");
    join (state->installWorker);
    state->installRunning = true;
    state->installCancelRequested = false;
    // Remembered so that a successful installation continues with the separation the user first
    // asked for.
    state->pendingSeparation = pending;
    showInstall (state, "Checking required files...", 0.05);
    setStatus (state, "Preparing stem separation...");
    logInstall ("INFO", "Starting runtime installation with Python: " + interpreter.getFullPathName());

    state->installWorker = std::thread ([state, interpreter] { installStemRuntime (state, interpreter); });
}

void onReadiness (const StatePtr& state, bool ready, const juce::File& interpreter, const PendingStemSeparation& pending)
{
    // Runs on the message thread as the readiness worker's posted result, so that worker is at its
    // end and can be joined.
    join (state->readinessWorker);
    state->readinessCheckRunning = false;
    if (ready)
        return startWithPendingClip (state, pending, "The source clip no longer exists.");
    // The progress goes away before the question appears. Without an askOkCancel callback the
    // request ends here, and nothing is installed without consent.
    hideProgress (state);
    if (!state->callbacks.askOkCancel)
        return;
    // Only a weak hold: a dialog answered after the controller is gone does nothing.
    const std::weak_ptr<StemSeparationController::State> weak (state);
    state->callbacks.askOkCancel (
        "Install Stem Separation", StemSeparationController::consentText(),
        [weak, interpreter, pending] (bool ok)
        {
            const auto s = weak.lock();
            // The stop check covers a controller that still exists but has already been shut down.
            // Declining needs no cleanup, because no request has been stored yet.
            if (s != nullptr && ok && !s->shouldStop())
                startRuntimeInstall (s, interpreter, pending);
        },
        "Download", "Cancel");
}

void ensureRuntimeReady (const StatePtr& state, int trackIndex, juce::int64 contentId, const StemSelection& selection)
{
    // One job at a time: a running extraction or installation is shown again and reported, while a
    // repeated request during the readiness check is dropped silently, as its progress is already
    // on display.
    if (state->extractionRunning)
    {
        showExtraction (state, "Stem extraction is still running...", -1.0);
        return showMessage (state, "A stem extraction job is already running.");
    }
    if (state->installRunning)
    {
        showInstall (state, "Setup is still running...", -1.0);
        return showMessage (state, "Stem separation setup is already running.");
    }
    if (state->readinessCheckRunning)
        return;
    const auto interpreter = interpreterOf (state);
    if (!interpreter.existsAsFile())
        return showMessage (state, "The bundled runtime was not found next to the app.");
    join (state->readinessWorker);
    state->readinessCheckRunning = true;
    setStatus (state, "Preparing stem extraction...");
    showExtraction (state, "Checking stem separation runtime...", -1.0);
    const PendingStemSeparation pending{trackIndex, contentId, selection};
    state->readinessWorker = std::thread (
        [state, interpreter, pending]
        {
            // Only shutdown interrupts this check; neither cancel flag is read here.
            const bool ready = verifyStemRuntimeImports (interpreter, [state] { return state->stopRequested(); });
            callAsyncIfAlive (state, [state, ready, interpreter, pending] { onReadiness (state, ready, interpreter, pending); });
        });
}
} // namespace

StemRuntimeSources StemSeparationController::getRuntimeSources() const
{
    // Returns a copy, so changing it does not affect the installer. The built-in defaults stand in
    // when there is no State.
    return state != nullptr ? state->sources : StemRuntimeSources{};
}

StemSeparationController::StemSeparationController (Callbacks callbacks, StemRuntimeSources sources)
    : state (std::make_shared<State>())
{
    state->callbacks = std::move (callbacks);
    state->sources = std::move (sources);
    exportUserPythonPackagesPath();
}

StemSeparationController::~StemSeparationController()
{
    // Joins the workers first. Resetting then drops only this object's hold; posted calls still in
    // the queue keep the State alive until they have been delivered and skipped.
    shutdown();
    state.reset();
}

const char* StemSeparationController::consentText()
{
    // The total is the rounded sum of the parts: 350, under 20 and 150 MB come to roughly 500.
    return "Stem separation needs extra runtime files.\n\nOne-time download (about 500 MB):\n- PyTorch CPU runtime + audio libs: ~350 MB\n"
           "- Separation engine and helpers: <20 MB\n- AI model weights (first run): ~150 MB\n\nExtra disk space these files use: ~1 GB "
           "to 1.4 GB (Virodad itself not included).\n\nThe files are installed under Documents/Virodad/PythonPackages.\n\nVirodad can "
           "download these components now using the bundled runtime.";
}

void StemSeparationController::requestStemSeparation (int trackIndex, juce::int64 contentId, const StemSelection& selection)
{
    // The shell is asked as well, so no new work begins once it reports that it is closing.
    if (state == nullptr || state->shouldStop())
        return;
    ensureRuntimeReady (state, trackIndex, contentId, selection);
}

void StemSeparationController::cancelRuntimeInstall()
{
    // The exchange returns the former value, so a second cancel leaves here without logging or
    // changing the display again. The worker is not joined, which would block the message thread;
    // it notices the flag at its next poll.
    if (state == nullptr || !state->installRunning || state->installCancelRequested.exchange (true))
        return;
    logInstall ("INFO", "Cancellation requested by user.");
    setStatus (state, "Cancelling setup...");
    showInstall (state, "Cancelling installation...", -1.0);
}

void StemSeparationController::cancelStemExtraction()
{
    // Same pattern as the installation's cancel: the running flag stays set until the posted
    // completion arrives, which then reports the cancellation.
    if (state == nullptr || !state->extractionRunning || state->extractionCancelRequested.exchange (true))
        return;
    logExtract ("INFO", "Cancellation requested by user.");
    setStatus (state, "Cancelling stem extraction...");
    showExtraction (state, "Cancelling extraction...", -1.0);
}

bool StemSeparationController::isRuntimeInstallRunning() const
{
    return state != nullptr && state->installRunning;
}
bool StemSeparationController::isRuntimeInstallCancelRequested() const
{
    // Shutdown raises this flag too, so true does not by itself mean that the user cancelled.
    return state != nullptr && state->installCancelRequested;
}
bool StemSeparationController::isStemExtractionRunning() const
{
    return state != nullptr && state->extractionRunning;
}
bool StemSeparationController::isStemExtractionCancelRequested() const
{
    return state != nullptr && state->extractionCancelRequested;
}
bool StemSeparationController::isReadinessCheckRunning() const
{
    // Already false while the consent dialog is open, because onReadiness clears it before asking.
    return state != nullptr && state->readinessCheckRunning;
}

void StemSeparationController::shutdown()
{
    if (state == nullptr)
        return;
    // The flags must be raised before the joins, or a join could wait for a whole download or
    // extraction. A second call is harmless: the flags are already set and join skips finished
    // workers. The destructor relies on this when the shell has shut down earlier.
    state->shuttingDown = true;
    state->installCancelRequested = true;
    state->extractionCancelRequested = true;
    join (state->installWorker);
    join (state->extractionWorker);
    join (state->readinessWorker);
}
} // namespace Virodad
