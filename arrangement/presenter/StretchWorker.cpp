/*
 * Renders clip copies on one background thread that lives as long as the object. enqueue adds a
 * copy to the queue, run() takes it out, renders it with the mutex released and moves it to the
 * finished list, and takeFinished empties that list for the caller. The mutex guards both lists
 * and the busy and stopping flags. Once stop() has set stopping, no further item is accepted or
 * begun.
 */
#include "arrangement/presenter/StretchWorker.h"

#include "engine/TrackContent.h"

#include <juce_core/juce_core.h>

#include <chrono>

namespace Virodad
{
StretchWorker::WorkItem::WorkItem() = default;
StretchWorker::WorkItem::WorkItem (int64_t content, int64_t job, std::unique_ptr<TrackContent> copy)
    : contentId (content), jobId (job), clip (std::move (copy))
{
}
StretchWorker::WorkItem::WorkItem (WorkItem&&) noexcept = default;
StretchWorker::WorkItem& StretchWorker::WorkItem::operator= (WorkItem&&) noexcept = default;
StretchWorker::WorkItem::~WorkItem() = default;

// The thread member is declared last, so the mutex, lists and flags that run() uses exist before
// it starts.
StretchWorker::StretchWorker (std::function<void()> finishedCallback)
    : onJobFinished (std::move (finishedCallback)), thread ([this] { run(); })
{
}

StretchWorker::~StretchWorker()
{
    stop();
}

void StretchWorker::enqueue (int64_t contentId, int64_t jobId, std::unique_ptr<TrackContent> clip)
{
    if (clip == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (stopping)
            return; // the copy is destroyed here
        queue.emplace_back (contentId, jobId, std::move (clip));
    }
    workAvailable.notify_one();
}

std::vector<StretchWorker::WorkItem> StretchWorker::takeFinished()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return std::exchange (finished, {});
}

// A stopping worker also counts as idle, so stop() releases waiters at once. A negative timeout is
// treated as 0 and only checks the current state.
bool StretchWorker::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);
    return idle.wait_for (lock, std::chrono::milliseconds (juce::jmax (0, timeoutMs)),
                          [this] { return stopping || (queue.empty() && ! busy); });
}

void StretchWorker::stop()
{
    std::deque<WorkItem> dropped;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
        // The queued items are swapped out under the lock but destroyed after it is released, so
        // freeing clip copies never holds up another caller.
        dropped.swap (queue);
    }
    workAvailable.notify_all();
    idle.notify_all();
    // A thread cannot join itself, so a call from the worker thread skips the join. After one join
    // the thread is no longer joinable, which lets the destructor call stop() again.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
    dropped.clear();
    std::vector<WorkItem> done;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        done.swap (finished);
    }
}

void StretchWorker::run()
{
    for (;;)
    {
        WorkItem item;
        {
            std::unique_lock<std::mutex> lock (mutex);
            workAvailable.wait (lock, [this] { return stopping || ! queue.empty(); });
            if (stopping)
                return;
            item = std::move (queue.front());
            queue.pop_front();
            // Set under the same lock that pops the item, so a waiter can't see an empty queue and
            // mistake the job in hand for idleness.
            busy = true;
        }
        try
        {
            const auto result = item.clip->renderProcessedAudio (true);
            item.clip->adoptProcessedAudio (result);
        }
        catch (...)
        {
            // A failed render still travels to the finished list, with its clip marked as not
            // loaded.
            item.clip->sampleLoaded = false;
        }
        try
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                finished.push_back (std::move (item));
                busy = false;
            }
            idle.notify_all();
            // Called without the mutex, so the callback may call takeFinished itself. The item is
            // already in the finished list by then.
            if (onJobFinished)
                onJobFinished();
        }
        catch (...)
        {
        }
    }
}
} // namespace Virodad
