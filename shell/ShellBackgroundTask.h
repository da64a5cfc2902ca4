#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Virodad
{
// One background task of the shell with its running and cancel flags. The
// task gets the cancel flag and must poll it. Shutdown cancels it and waits:
// past the time-out it logs and keeps waiting, since the task may use the
// shell or the engine; only a task marked `sharedStateOnly` (it holds
// nothing but shared_ptr state) is left behind, detached.
class ShellBackgroundTask
{
public:
    ShellBackgroundTask() = default;
    ~ShellBackgroundTask() { cancelAndWait (5000); }

    ShellBackgroundTask (const ShellBackgroundTask&) = delete;
    ShellBackgroundTask& operator= (const ShellBackgroundTask&) = delete;

    // False while one still runs.
    bool start (std::function<void (const std::atomic<bool>& cancel)> task, bool sharedStateOnly = false);
    bool isRunning() const noexcept { return state != nullptr && state->running.load(); }

    // Sets the cancel flag and waits; past `timeoutMs` it logs once and goes
    // on waiting (a `sharedStateOnly` task is detached instead).
    void cancelAndWait (int timeoutMs);

private:
    // Shared with the thread, so a left-behind task never writes freed memory.
    struct State
    {
        std::atomic<bool> running{false}, cancel{false};
    };
    std::shared_ptr<State> state;
    std::thread thread;
    bool detachable = false;
};
} // namespace Virodad
