#pragma once

#include "instruments/durediv/PcmLibrary.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Virodad::DURediv
{
// The DU Rediv panel's background ROM load: one thread per load reads a
// folder's ROM images; the result comes back to the message thread.
//
// Hand-over: the thread touches only its copies (folder, cancel flag, a weak
// reference to this job made on the message thread) and the loader, and posts
// its result with MessageManager::callAsync. Retire rule: the destructor sets
// the cancel flag and joins the thread (the loader cannot be interrupted, so
// closing the panel mid-load waits for it); a result posted before then finds
// the weak reference empty and is dropped. At most one load runs per job.
class RomLoadJob
{
public:
    struct Result
    {
        juce::File folder;
        std::shared_ptr<PcmLibrary> library; // null after a failure
        juce::String error;                  // empty on success
    };

    RomLoadJob() = default;
    ~RomLoadJob();

    // Runs on the message thread while this job lives, after the thread was joined.
    std::function<void (Result)> onFinished;

    // False, doing nothing, while a load runs.
    bool start (const juce::File& folder);
    bool isRunning() const noexcept { return thread.joinable(); }

    // The loader the thread calls; tests put a slow or failing one in.
    using Loader = std::function<std::shared_ptr<PcmLibrary> (const juce::File&)>;
    static Loader& loader();

private:
    void finish (Result result);

    std::thread thread;
    std::shared_ptr<std::atomic<bool>> cancelled;
    JUCE_DECLARE_WEAK_REFERENCEABLE (RomLoadJob)
};
} // namespace Virodad::DURediv
