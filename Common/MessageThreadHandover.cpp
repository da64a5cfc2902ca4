#include "Common/MessageThreadHandover.h"

#include <atomic>
#include <memory>

namespace Virodad
{
bool runOnMessageThreadAndWait (std::function<void()> job, int timeoutMs, const std::function<bool()>& shouldStop)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        job();
        return true;
    }

    struct Shared
    {
        std::function<void()> job;
        juce::WaitableEvent done;
        std::atomic<int> phase{0}; // 0 waiting, 1 running, 2 finished, 3 abandoned
    };
    auto shared = std::make_shared<Shared>();
    shared->job = std::move (job);

    const bool posted = juce::MessageManager::callAsync (
        [shared]
        {
            int expected = 0;
            if (!shared->phase.compare_exchange_strong (expected, 1))
                return; // the waiter gave up
            shared->job();
            shared->phase.store (2);
            shared->done.signal();
        });
    if (!posted)
        return false;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        if (shared->done.wait (20))
            return true;
        const bool stop = (shouldStop && shouldStop()) || juce::Time::getMillisecondCounterHiRes() >= deadline;
        if (!stop)
            continue;
        int expected = 0;
        if (shared->phase.compare_exchange_strong (expected, 3))
            return false;
        // Already running on the message thread: what it touches belongs to
        // the caller, so the caller waits for its end.
        shared->done.wait (-1);
        return true;
    }
}
} // namespace Virodad
