/*
 * Runs one task at a time on its own thread and ends it through two shared atomic flags: the owner
 * sets cancel, and the thread clears running when the task returns.
 */
#include "shell/ShellBackgroundTask.h"

#include "Common/AppLog.h"

namespace Virodad
{
bool ShellBackgroundTask::start (std::function<void (const std::atomic<bool>&)> task, bool sharedStateOnly)
{
    if (isRunning())
        return false;
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // would terminate the program.
    if (thread.joinable())
        thread.join();
    // Each run gets fresh flags, so a detached earlier task cannot alter those of the new one.
    state = std::make_shared<State>();
    // Set before the thread starts, so isRunning is true as soon as start returns.
    state->running = true;
    detachable = sharedStateOnly;
    thread = std::thread (
        [s = state, task = std::move (task)]
        {
            task (s->cancel);
            s->running = false;
        });
    return true;
}

void ShellBackgroundTask::cancelAndWait (int timeoutMs)
{
    if (state == nullptr)
        return;
    state->cancel = true;
    const auto started = juce::Time::getMillisecondCounter();
    bool logged = false;
    while (state->running.load())
    {
        if (!logged && (int)(juce::Time::getMillisecondCounter() - started) >= timeoutMs)
        {
            logged = true;
            AppLog::write ("[SHUTDOWN] background task still running after " + juce::String (timeoutMs)
                           + " ms - " + (detachable ? "leaving it behind" : "waiting for it to end"));
            if (detachable)
            {
                thread.detach();
                state.reset(); // the thread keeps its own reference
                return;
            }
        }
        juce::Thread::sleep (10);
    }
    if (thread.joinable())
        thread.join();
}
} // namespace Virodad
