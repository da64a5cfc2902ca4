#pragma once

// The presenter's sample-stretch jobs. A copy of the clip is rendered on one
// worker thread, one job at a time; the result crosses back to the message
// thread with callAsync through the completion gate and is committed as one
// undo step for the clip and its aliases, or dropped when the clip changed,
// the document was replaced or a newer job took its place.
//
// Threads: everything here runs on the message thread except the worker's
// loop, which touches only its queue and finished list (under its mutex) and
// the clip copy it renders, which nothing else can reach meanwhile.

#include "arrangement/presenter/ArrangementClipVM.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Virodad
{
class ArrangementPresenter;

class SampleStretchJobs
{
public:
    explicit SampleStretchJobs (ArrangementPresenter& owner);
    // Clears the gate first, so posted completions find nobody, then stops
    // the worker: queued copies are destroyed unrendered, a running render ends.
    ~SampleStretchJobs();

    void start (int trackIndex, int64_t contentId, double ratio, bool keepEnd);
    void drainFinished();
    // Waits at most timeoutMs for the worker to be idle, then applies what
    // finished; false when a job was still rendering or queued.
    bool flush (int timeoutMs);
    int pendingCount() const { return (int) jobs.size(); }
    // Jobs started in this state epoch, keyed by source id.
    Arrangement::PendingStretches pendingBySource (uint64_t epoch) const;

    // Reaches the presenter from posted callbacks; null once it is gone.
    // Message thread only (set at creation, cleared by the destructor).
    struct CompletionGate
    {
        SampleStretchJobs* jobs = nullptr;
    };

private:
    struct Job
    {
        int64_t jobId = 0;
        double ratio = 1.0;
        bool keepEnd = false;
        int64_t sourceId = 0;
        uint64_t epoch = 0;
        int timeMode = 8;
        juce::var editOps;
        juce::String signature;
    };

    struct WorkItem
    {
        int64_t contentId = 0;
        int64_t jobId = 0;
        std::unique_ptr<TrackContent> clip;
    };

    // One background thread. Hand-off: items enter the queue and leave the
    // finished list under `mutex`; an item's clip belongs to the worker from
    // enqueue until takeFinished hands it back. Retired when stop() joins.
    class Worker
    {
    public:
        explicit Worker (std::function<void()> onJobFinished);
        ~Worker();
        void enqueue (WorkItem item);
        std::vector<WorkItem> takeFinished();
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

    void applyFinished (WorkItem& item);

    ArrangementPresenter& owner;
    std::unordered_map<int64_t, Job> jobs; // by the content id the job was started for
    int64_t nextJobId = 0;
    std::shared_ptr<CompletionGate> gate;
    std::unique_ptr<Worker> worker;
};
} // namespace Virodad
