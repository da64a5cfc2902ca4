#pragma once

#include "engine/mixing/DeferredMixAdds.h"
#include "engine/render/RenderRecords.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <semaphore>
#include <thread>
#include <utility>

class HostAudioProcessor;

// The engine's own render threads: they share the track jobs of one render
// stage with the thread that owns the stage (the audio thread), which waits
// for them no longer than the soft deadline and then renders whatever is
// still unclaimed itself. A job ends with its track's own fader and meters;
// the sum into busses and the master is gathered on the owner's thread, in
// job order, and run after the stage (offline in slices of samples by the
// owner and the workers still watching, Virodad::DeferredMixAdds), so the
// output does not depend on which thread rendered or mixed what. Offline,
// with homes in job order, each home's range of those adds is handed to its
// worker as soon as the owner has gathered the home's last result, so it
// runs while later homes still render.
//
// Hand-off: the owner publishes the stage (contexts, job table, counts) and
// then bumps `generation` (release); workers read it (acquire) and claim
// jobs by compare-and-swap of a job's state word, whose generation part
// keeps a late worker from claiming a job of a newer stage. The shared order
// is handed out through one cursor word that holds the stage's generation,
// its length and the next place, taken by compare-and-swap, so a worker late
// from the stage before can neither take a place of the newer one nor read
// past its length. Retire rule: the owner rewrites the order's entries for
// the next stage while such a worker may still read one, so they are
// atomics; what it reads then is only a job its claim (with its old
// generation) refuses. The owner never
// takes a lock: workers are woken through a semaphore and completion is an
// atomic count, so the audio thread never blocks. Nothing is allocated
// after construction except the threads, started on the message thread.
class RenderWorkerPool
{
public:
    static constexpr int maxThreads = 32;
    static constexpr int unknownCostUs = 150;
    static constexpr int serialBelowUs = 300;
    // An offline render's workers watch between its stages instead of
    // sleeping (below), so handing out a stage costs no wake-up, and there
    // is no block period to save: only stages too small to share stay serial.
    static constexpr int offlineSerialBelowUs = 30;

    struct Job
    {
        TrackRenderJob job;
        TrackRenderResult result;
        int32_t stageIndex = 0;
        int32_t costUs = unknownCostUs;
        bool parallelOk = true;
        std::atomic<uint32_t> state{0}; // 4 x generation claimable, +1 claimed, bit 2 done
    };

    explicit RenderWorkerPool (HostAudioProcessor& engine);
    ~RenderWorkerPool();

    // Message thread: starts workers until count (0..32) run; never stops any.
    void ensureThreads (int count);
    // Message thread (never a worker): stops and joins every worker.
    void stop();
    int getThreadCount() const noexcept { return threadCount.load (std::memory_order_acquire); }

    // Work of the stage owner's own that may run while it waits for the
    // workers' last jobs of an offline stage (an export writes the block
    // before to its file there), instead of watching them, or on a worker
    // done with its part of an offline stage that the owner still renders.
    struct IdleWork
    {
        virtual ~IdleWork() = default;
        virtual void run() noexcept = 0;
    };

    // The stage owner's thread, between blocks: offers work to its next wait
    // in an offline stage, or to a worker done with its part of one, which
    // runs it at most once. Taking it back returns it when it did not run
    // (the caller then runs it itself), and otherwise returns only once its
    // run has ended, wherever it ran.
    // Hand-off: offer stores the work, then idleState = offered (release);
    // a taker (the owner in its wait, or a worker) moves idleState from
    // offered to running by compare-and-swap (acquire) and only then reads
    // the work; a worker stores workerDone (release) after its last access.
    // Retire rule: take-back moves offered back to none, or waits for
    // workerDone (acquire) before it returns, so the offering thread may
    // touch or free the work as soon as take-back has returned.
    void offerIdleWork (IdleWork* work) noexcept;
    IdleWork* takeBackIdleWork() noexcept;

    // The stage owner's thread: renders every track of the stage, then mixes
    // the results down in stage order.
    void renderStage (BlockRenderContext& context, const int* trackIndices, int count, const StageRenderContext& stage,
                      int parallelism) noexcept;

    // The soft deadline of one stage in microseconds.
    static int softDeadlineUs (int blockLength, double sampleRate) noexcept;
    // The moving average of a track's render time after one more measurement.
    static int32_t updatedCostEstimate (int32_t estimateUs, int32_t elapsedUs) noexcept;

    std::array<int32_t, 128> costEstimateUs{};
    std::atomic<int64_t> lateStages{0};
    std::atomic<int64_t> stallRounds{0};
    std::atomic<int64_t> sharedMixSlices{0}; // slices of mix adds that workers ran
    std::atomic<int64_t> idleWorkRuns{0};       // offered work run in the pool, by the owner or a worker
    std::atomic<int64_t> workerIdleWorkRuns{0}; // those a worker ran

    // Test hook: a worker that finds this set renders nothing until it is
    // cleared, standing in for a worker that never finishes.
    std::atomic<bool> holdWorkersForTest{false};
    // Test hook: a worker waits this long before each place it takes in a
    // stage's shared order, standing in for one descheduled just then.
    std::atomic<int> pauseBeforePlaceUsForTest{0};
    // Test probe: workers asleep on the wake-up semaphore just now.
    int sleepingWorkersForTest() const noexcept { return sleepingWorkers.load (std::memory_order_acquire); }

private:
    void workerLoop (int index) noexcept;
    void runJob (int jobIndex) noexcept;
    bool claim (int jobIndex, uint32_t gen) noexcept;
    void finishStage() noexcept;
    void mixDown (int jobIndex, const StageRenderContext& stage, Virodad::DeferredMixAdds* deferred = nullptr) noexcept;
    void finishMixAdds (bool share, int homes) noexcept;
    // The owner: mixes down the done results from job `from` on, in job order, up to the first
    // not done; where that is.
    int mixDoneInOrder (int from, const StageRenderContext& stage) noexcept;
    void dealHomes (int parallel, int workers) noexcept;
    void runHomeJobs (int home, uint32_t gen) noexcept;
    // The next place in the shared order of stage gen, or -1 when none is left or gen is over.
    int takeSharedPlace (uint32_t gen) noexcept;
    void pauseBeforePlaceForTest() const noexcept;

    HostAudioProcessor& engine;
    std::array<Job, 128> jobs;
    std::array<int32_t, 128> parallelJobs{};                // the owner's: the stage's shared order while it is built
    std::array<std::atomic<int16_t>, 128> sharedOrder{};     // the shared order as the workers read it
    std::array<std::thread, maxThreads> threads;
    std::atomic<int> threadCount{0};
    std::mutex threadsMutex; // message thread only: guards starting and stopping threads

    std::counting_semaphore<1024> workAvailable{0};
    std::atomic<uint32_t> generation{0};
    std::atomic<BlockRenderContext*> blockContext{nullptr};
    std::atomic<const StageRenderContext*> stageContext{nullptr};
    int32_t jobCount = 0;
    std::atomic<int32_t> activeWorkers{0};
    // generation << 32 | length of the shared order << 16 | next place in it
    std::atomic<uint64_t> sharedCursor{0};
    std::atomic<int32_t> doneCount{0};
    std::atomic<bool> stopRequested{false};
    std::atomic<int32_t> sleepingWorkers{0}; // workers waiting on workAvailable
    std::atomic<uint32_t> watchingWorkers{0}; // bit i: worker i watches for the next stage
    Virodad::DeferredMixAdds mixAdds;        // the owner's, shared in slices at a stage's end

    // Offline, every track has a home: a worker (its thread index) or the
    // owner (the index after the stage's workers), which renders it block
    // after block, so its reverb lines, echo line and scratch stay in that
    // core's caches instead of moving to another core each block. A thread
    // takes its own jobs first, in job order, then any left in the shared
    // order; the stage's rules stay: every job is claimed once, the owner
    // mixes down in job order and returns only when all are done. The owner
    // deals the homes and writes the lists before it publishes the stage
    // (the generation's release); a worker late from the stage before may
    // still read them, so they are atomics, and its claims of the old
    // generation fail. homesActive is false for live stages.
    std::array<int8_t, 128> trackHome = [] { std::array<int8_t, 128> a{}; a.fill (-1); return a; }();
    std::array<std::atomic<int16_t>, 128> homeJobs{};
    std::array<std::atomic<int16_t>, maxThreads + 2> homeBegin{};
    std::atomic<bool> homesActive{false};
    int homeCount = 0, stagesSinceHomes = 0; // the owner's own
    // The owner's: with few homes, they hold runs of job order (home h from
    // homeFirstJob[h]), so the stage's mix adds run in ranges, each home's
    // with its own results; jobEntryEnd[j] is where job j's gathered adds end, valid
    // while mixAdds has not run in the stage (mixRunsAtStart).
    bool homesInJobOrder = false;
    std::array<int16_t, maxThreads + 2> homeFirstJob{};
    std::array<int16_t, 128> jobEntryEnd{};
    uint32_t mixRunsAtStart = 0;
    // Up to this many homes the ranges' pipeline (a slice waits for every
    // home before it) was measured to cost less than moving every track's
    // buffer; beyond, the homes are dealt by cost alone and the mix goes in
    // slices.
    static constexpr int rangeMixUpToHomes = 8;
    int publishedHomes = 0; // the owner's: homes whose range of an opened-ahead mix is handed over
    // Fewer destination samples than this in a stage's adds are not worth handing out.
    static constexpr int64_t mixShareFromSamples = 16384;
    int64_t stageMixUs = 0;                   // the owner's: its mixdowns in this stage
    // Offered work: none, offered, running (taken), or run by a worker.
    enum IdleState : uint32_t
    {
        idleNone,
        idleOffered,
        idleRunning,
        idleWorkerDone
    };
    IdleWork* idleWork = nullptr;             // written by the owner while idleState is none
    std::atomic<uint32_t> idleState{idleNone};
    // Owner or worker: runs the offered work when it can take it; whether it ran.
    bool runOfferedIdleWork (bool onWorker) noexcept;
    int32_t ownerMixUs = 0;                   // the owner's: their moving average, part of its home's load
    static constexpr int rehomeAfterStages = 1000, firstRehomeAfterStages = 2;
    int stagesToRehome = firstRehomeAfterStages; // the owner's: stages until the homes are dealt again

    // How long a worker that finished a stage (or a slice of mix adds)
    // watches for the next one before it goes to sleep: stages follow each
    // other within a block. Offline the watch covers the owner's mix adds
    // and the master section between blocks; longer, it spent a third of
    // the render's processor time watching for work a busy owner had not
    // published yet, where a sleep and a wake cost a few microseconds.
    static constexpr int watchAfterStageUs = 30;
    static constexpr int offlineWatchAfterStageUs = 60;
    // Offline, a worker done with its jobs watches on until the stage's mix
    // has run (it has a range of it to run), up to this long.
    static constexpr int maxStageWatchUs = 2000;
    // Hand-off: the owner stores the offline stage's generation before it
    // publishes the stage and 0 (release) once its mix has run; a worker
    // only reads it to choose between watching and sleeping.
    std::atomic<uint32_t> stageMixPending{0};
};
