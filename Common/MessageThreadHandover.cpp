#include "Common/MessageThreadHandover.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Virodad
{
namespace
{
struct Shared
{
    std::function<void()> job;
    juce::WaitableEvent done;
    std::atomic<int> phase{0}; // 0 waiting, 1 running, 2 finished, 3 abandoned
};

// Runs the job unless it started elsewhere or was abandoned. Message thread.
void runOnce (Shared& shared)
{
    int expected = 0;
    if (!shared.phase.compare_exchange_strong (expected, 1))
        return;
    shared.job();
    shared.phase.store (2);
    shared.done.signal();
}

// The jobs whose workers wait now, for a serving message thread. Hand-off:
// workers add and remove their own record under the mutex; the server copies
// the list under it and runs the records outside it; a record's phase decides
// who runs it. Retire: a record leaves the list when its worker stops waiting
// and is freed with its last holder.
struct WaitingJobs
{
    std::mutex mutex;
    std::vector<std::shared_ptr<Shared>> records;
    juce::WaitableEvent arrived;

    void add (const std::shared_ptr<Shared>& record)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            records.push_back (record);
        }
        arrived.signal();
    }

    void remove (const std::shared_ptr<Shared>& record)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        records.erase (std::remove (records.begin(), records.end(), record), records.end());
    }

    std::vector<std::shared_ptr<Shared>> snapshot()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return records;
    }
};

WaitingJobs& waitingJobs()
{
    static WaitingJobs jobs;
    return jobs;
}
} // namespace

bool runOnMessageThreadAndWait (std::function<void()> job, int timeoutMs, const std::function<bool()>& shouldStop)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        job();
        return true;
    }

    auto shared = std::make_shared<Shared>();
    shared->job = std::move (job);
    auto& waiting = waitingJobs();
    waiting.add (shared);

    // Once the loop has ended the post fails: a serving message thread runs it then.
    juce::MessageManager::callAsync ([shared] { runOnce (*shared); });

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    bool ran = true;
    for (;;)
    {
        if (shared->done.wait (20))
            break;
        const bool stop = (shouldStop && shouldStop()) || juce::Time::getMillisecondCounterHiRes() >= deadline;
        if (!stop)
            continue;
        int expected = 0;
        if (shared->phase.compare_exchange_strong (expected, 3))
        {
            ran = false;
            break;
        }
        // Already running on the message thread: what it touches belongs to
        // the caller, so the caller waits for its end.
        shared->done.wait (-1);
        break;
    }
    waiting.remove (shared);
    return ran;
}

void serveMessageThreadHandovers()
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (const auto& record : waitingJobs().snapshot())
        runOnce (*record);
}

bool waitServingMessageThreadHandovers (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        serveMessageThreadHandovers();
        if (done())
            return true;
        if (timeoutMs >= 0 && juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;
        waitingJobs().arrived.wait (5);
    }
}
} // namespace Virodad
