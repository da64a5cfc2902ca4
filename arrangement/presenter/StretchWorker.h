#pragma once

// The one background thread that renders the presenter's stretch copies, one
// job at a time, first in first out.
//
// Hand-off: items enter `queue` and leave `finished` under `mutex`; an item's
// clip copy belongs to the worker from enqueue until takeFinished hands it
// back, and nothing else can reach it meanwhile. Retire rule: stop() (also run
// by the destructor) destroys the queued items unrendered, lets a running
// render end, joins the thread and then destroys the finished items.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct TrackContent;

namespace Virodad
{
class StretchWorker
{
public:
    struct WorkItem
    {
        int64_t contentId = 0;
        int64_t jobId = 0;
        std::unique_ptr<TrackContent> clip; // the copy to render, owned by the item

        WorkItem();
        WorkItem (int64_t contentId, int64_t jobId, std::unique_ptr<TrackContent> clip);
        WorkItem (WorkItem&&) noexcept;
        WorkItem& operator= (WorkItem&&) noexcept;
        ~WorkItem();
    };

    // Called on the worker thread after each job.
    explicit StretchWorker (std::function<void()> onJobFinished);
    ~StretchWorker();

    StretchWorker (const StretchWorker&) = delete;
    StretchWorker& operator= (const StretchWorker&) = delete;

    void enqueue (int64_t contentId, int64_t jobId, std::unique_ptr<TrackContent> clip);
    std::vector<WorkItem> takeFinished();
    // Waits at most timeoutMs for the queue to empty and the render to end;
    // false when that time ran out.
    bool waitUntilIdle (int timeoutMs);
    void stop();

private:
    void run();

    std::function<void()> onJobFinished;
    std::mutex mutex;
    std::condition_variable workAvailable, idle;
    std::deque<WorkItem> queue;
    std::vector<WorkItem> finished;
    bool busy = false;
    bool stopping = false;
    std::thread thread;
};
} // namespace Virodad
