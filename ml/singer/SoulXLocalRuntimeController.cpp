/*
 * Keeps the flags, status and child process of the local singing runtime in a State shared with
 * the workers, and takes them down in a fixed order. The queries read that state and answer false
 * when there is none. cancel() raises flags and reports, leaving the workers to notice; shutdown()
 * raises the stop flags, kills the child, joins the workers and clears the server address.
 */
#include "ml/singer/SoulXLocalRuntimeController.h"

#include "ml/singer/SoulXServerAddress.h"

#include "Common/AppLog.h"

namespace Virodad
{
SoulXLocalRuntimeController::SoulXLocalRuntimeController (Callbacks callbacks) : state (std::make_shared<State>())
{
    state->callbacks = std::move (callbacks);
}

SoulXLocalRuntimeController::~SoulXLocalRuntimeController()
{
    shutdown();
    state.reset();
}

bool SoulXLocalRuntimeController::isRuntimeAvailable() const
{
    if (state == nullptr || ! state->callbacks.pythonExecutable)
        return false;
    return state->callbacks.pythonExecutable().existsAsFile();
}

bool SoulXLocalRuntimeController::isInstalling() const
{
    return state != nullptr && state->installing;
}

bool SoulXLocalRuntimeController::isStartingServer() const
{
    return state != nullptr && state->startingServer;
}

bool SoulXLocalRuntimeController::isCancelRequested() const
{
    return state != nullptr && state->cancelRequested.load();
}

bool SoulXLocalRuntimeController::isReady() const
{
    return state != nullptr && state->ready.load();
}

void SoulXLocalRuntimeController::cancel()
{
    if (state == nullptr)
        return;
    auto& cb = state->callbacks;
    // An install takes precedence when both flags are set; with neither set, the call does
    // nothing.
    if (state->installing)
    {
        // exchange() returns the old value, so a second cancel leaves here and the request is
        // logged and reported once.
        if (state->cancelRequested.exchange (true))
            return;
        AppLog::write ("[INFO] SoulXInstall - Cancellation requested by user.");
        if (cb.setStatusText)
            cb.setStatusText ("Cancelling SoulX Singer setup...");
        reportStatus ("Cancelling installation...", -1.0);
    }
    else if (state->startingServer)
    {
        if (state->cancelRequested.exchange (true))
            return;
        state->serverStartCancelled = true;
        AppLog::write ("[INFO] SoulXServer - Server start cancelled by user.");
        if (cb.setStatusText)
            cb.setStatusText ("Stopping SoulX Singer...");
        reportStatus ("Stopping SoulX Singer...", -1.0);
    }
}

void SoulXLocalRuntimeController::reportStatus (const juce::String& text, double progress)
{
    if (state == nullptr)
        return;
    state->status = text;
    state->progress = progress;
    if (state->callbacks.showProgress)
        state->callbacks.showProgress (text, progress);
}

void SoulXLocalRuntimeController::shutdown()
{
    if (state == nullptr)
        return;
    // The flags go up before the kill, so a worker woken by its child's death already sees the
    // stop.
    state->stopRequested = true;
    state->cancelRequested = true;
    state->serverStartCancelled = true;
    {
        // This lock ends before the joins: a worker waiting for childMutex could otherwise never
        // finish and be joined.
        const std::lock_guard<std::mutex> lock (state->childMutex);
        if (state->child != nullptr && state->child->isRunning())
        {
            state->child->kill();
            state->child->waitForProcessToFinish (5000);
        }
    }
    for (auto* worker : {&state->installWorker, &state->serverWorker})
    {
        // Destroying a thread that is still joinable would terminate the program, hence the join
        // before the reset.
        if (*worker != nullptr && (*worker)->joinable())
            (*worker)->join();
        worker->reset();
    }
    {
        const std::lock_guard<std::mutex> lock (state->childMutex);
        state->child.reset();
    }
    state->ready = false;
    setSoulXServerAddress ({});
}
} // namespace Virodad
