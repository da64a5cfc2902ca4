#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Virodad
{
// The state of the local singing runtime: installing, starting its server,
// ready; status and progress; cancel and shutdown. The shell owns one from
// its construction to its destruction and hears about it through the
// callbacks. Public calls are for the message thread.
class SoulXLocalRuntimeController
{
public:
    struct Callbacks
    {
        std::function<juce::File()> pythonExecutable;
        std::function<void (const juce::String&)> setStatusText;
        std::function<void (const juce::String& title, const juce::String& text)> showMessage;
        std::function<void (const juce::String& title, const juce::String& text, std::function<void (bool)> onResult,
                            const juce::String& okText, const juce::String& cancelText)>
            askOkCancel;
        std::function<void (const juce::String& text, double progress)> showProgress;
        std::function<void()> hideProgress;
        std::function<void()> stateChanged;
        std::function<bool()> isShuttingDown;
    };

    // Shared with the workers: they hold a pointer of their own, so the State
    // outlives the controller while one runs. The flags are atomics because
    // workers read them while the message thread writes them; the child
    // process is created, killed and deleted only under childMutex.
    struct State
    {
        Callbacks callbacks;
        std::atomic<bool> stopRequested{false};
        bool installing = false;     // message thread
        bool startingServer = false; // message thread
        std::atomic<bool> cancelRequested{false};
        std::atomic<bool> serverStartCancelled{false};
        std::atomic<bool> ready{false};
        // Joined by shutdown (on the message thread) once they see stopRequested.
        std::unique_ptr<std::thread> installWorker, serverWorker;
        juce::String status;     // message thread
        double progress = -1.0;  // message thread; -1 indeterminate
        std::mutex childMutex;
        std::unique_ptr<juce::ChildProcess> child;
    };

    explicit SoulXLocalRuntimeController (Callbacks callbacks);
    ~SoulXLocalRuntimeController();

    bool isRuntimeAvailable() const;
    bool isInstalling() const;
    bool isStartingServer() const;
    bool isCancelRequested() const;
    bool isReady() const;

    void cancel();
    void reportStatus (const juce::String& text, double progress);
    void shutdown();

    // For the workers that run the scripts, and for tests.
    const std::shared_ptr<State>& getState() const noexcept { return state; }

private:
    std::shared_ptr<State> state;
};
} // namespace Virodad
