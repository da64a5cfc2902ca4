#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"
#include "engine/workers/RenderWorkerPool.h"
#include "support/realtime/RealtimeChecker.h"
#include "support/SameSamples.h"

#include <gtest/gtest.h>

#include <sched.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

// Tracks of busy DC instruments at different pans and velocities, so the
// sum depends on every track and on the order of nothing.
struct PoolFixture
{
    HostAudioProcessor engine;
    EngineBuilder build;
    std::vector<BusyInstrument*> instruments;

    // The setting comes before preparation, as the shell loads it.
    explicit PoolFixture (int workers, int tracks = 12, int busyUs = 120, int blockSize = block)
        : build ((engine.setRenderWorkerCount (workers), engine), rate, blockSize)
    {
        for (int t = 0; t < tracks; ++t)
        {
            instruments.push_back (&build.instrument (t, std::make_unique<BusyInstrument> (busyUs)));
            build.notes (t, {{60 + t, 40 + 7 * t, 0.0, 8.0}, {64 + t, 90, 0.5 + 0.25 * t, 2.0}});
            const juce::ScopedLock sl (engine.getEngineLock());
            engine.getTrack (t)->pan = -1.0f + 2.0f * (float)t / (float)(tracks - 1);
            engine.getTrack (t)->volume = 0.3f + 0.05f * (float)t;
        }
        build.play();
    }

    int workerRenders() const
    {
        int n = 0;
        for (auto* i : instruments)
            n += i->workerRenders.load();
        return n;
    }
};

} // namespace

TEST (RenderWorkerPool, SettingsAreNormalised)
{
    EXPECT_EQ (HostAudioProcessor::sanitizeRenderWorkerCount (100), 32);
    EXPECT_EQ (HostAudioProcessor::sanitizeRenderWorkerCount (-7), -1);
    EXPECT_EQ (HostAudioProcessor::sanitizeRenderWorkerCount (0), 0);
    EXPECT_EQ (HostAudioProcessor::resolveRenderParallelism (0), 0);
    EXPECT_EQ (HostAudioProcessor::resolveRenderParallelism (6), 6);
    const int cpus = juce::SystemStats::getNumCpus();
    EXPECT_EQ (HostAudioProcessor::resolveRenderParallelism (-1), cpus < 2 ? 1 : std::min (cpus - 1, 4));
}

TEST (RenderWorkerPool, SoftDeadlineAndCostEstimates)
{
    EXPECT_EQ (RenderWorkerPool::softDeadlineUs (256, 48000.0), 3999);
    EXPECT_EQ (RenderWorkerPool::softDeadlineUs (16, 48000.0), 250);
    EXPECT_EQ (RenderWorkerPool::softDeadlineUs (0, 48000.0), 500);
    EXPECT_EQ (RenderWorkerPool::updatedCostEstimate (0, 800), 800);
    EXPECT_EQ (RenderWorkerPool::updatedCostEstimate (800, 0), 700); // (1 + 7 x 800) / 8
}

TEST (RenderWorkerPool, NoWorkersStartedForSettingZero)
{
    PoolFixture serial (0);
    renderBlocks (serial.engine, 4);
    EXPECT_EQ (serial.engine.getRenderWorkerPool().getThreadCount(), 0);
    EXPECT_EQ (serial.engine.getLateStages(), 0);
    EXPECT_EQ (serial.workerRenders(), 0);
}

TEST (RenderWorkerPool, FourWorkersRenderBitIdenticalToNone)
{
    PoolFixture serial (0), parallel (4);
    const auto a = renderBlocks (serial.engine, 60);
    const auto b = renderBlocks (parallel.engine, 60);

    EXPECT_EQ (parallel.engine.getRenderWorkerPool().getThreadCount(), 4);
    EXPECT_GT (parallel.workerRenders(), 0) << "the workers took part";
    EXPECT_GT (a.getMagnitude (0, a.getNumSamples()), 0.1f);
    EXPECT_TRUE (sameSamples (a, b));
}

// Three tracks of 40 µs: too small a stage to share live once their costs are
// measured (the first blocks assume 150 µs each), where the workers would
// have to be woken; an offline render, whose workers watch, shares it, and the
// output stays that of no workers.
TEST (RenderWorkerPool, AnOfflineRenderSharesSmallStagesBitIdenticalToNone)
{
    PoolFixture serial (0, 3, 40), live (4, 3, 40), offline (4, 3, 40);
    serial.engine.offlineRendering.store (true);
    offline.engine.offlineRendering.store (true);
    const auto a = renderBlocks (serial.engine, 60);
    const auto b = renderBlocks (live.engine, 60);
    const auto c = renderBlocks (offline.engine, 60);

    // How much a live render shares follows its measured stage costs, which a
    // sanitizer build or a loaded machine changes; only its output is checked.
    EXPECT_GT (offline.workerRenders(), 30) << "the workers took part";
    EXPECT_GT (a.getMagnitude (0, a.getNumSamples()), 0.1f);
    EXPECT_TRUE (sameSamples (a, b));
    EXPECT_TRUE (sameSamples (a, c));
}

// An offline render given two CPUs has one worker beside its own thread:
// that one shares every stage, where a pool of one rendered each serially.
// A live setting of 1 still means none, whatever the offline count.
TEST (RenderWorkerPool, OneOfflineWorkerSharesTheStagesBitIdenticalToNone)
{
    PoolFixture serial (0), offline (0), live (1);
    serial.engine.offlineRendering.store (true);
    offline.engine.setOfflineRenderWorkerCount (1);
    offline.engine.offlineRendering.store (true);
    live.engine.setOfflineRenderWorkerCount (1);
    const auto a = renderBlocks (serial.engine, 60);
    const auto b = renderBlocks (offline.engine, 60);
    const auto c = renderBlocks (live.engine, 60);

    EXPECT_EQ (offline.engine.getRenderWorkerPool().getThreadCount(), 1);
    EXPECT_GT (offline.workerRenders(), 60) << "the worker took part";
    EXPECT_EQ (live.workerRenders(), 0) << "a live setting of 1 renders on the audio thread";
    EXPECT_GT (a.getMagnitude (0, a.getNumSamples()), 0.1f);
    EXPECT_TRUE (sameSamples (a, b));
    EXPECT_TRUE (sameSamples (a, c));
}

// Blocks long enough that the stage's sum into the master goes out in
// slices of samples: the workers still watching take some, and the output
// is that of no workers, to the bit, with one worker or seven.
TEST (RenderWorkerPool, TheMixdownSharedInSlicesSumsToTheBitsOfNoWorkers)
{
    constexpr int longBlock = 2048;
    PoolFixture serial (0, 16, 60, longBlock), one (0, 16, 60, longBlock), seven (0, 16, 60, longBlock);
    one.engine.setOfflineRenderWorkerCount (1);
    seven.engine.setOfflineRenderWorkerCount (7);
    for (auto* f : {&serial, &one, &seven})
        f->engine.offlineRendering.store (true);
    const auto a = renderBlocks (serial.engine, 40, longBlock);
    const auto b = renderBlocks (one.engine, 40, longBlock);
    const auto c = renderBlocks (seven.engine, 40, longBlock);

    EXPECT_GT (seven.engine.getRenderWorkerPool().sharedMixSlices.load(), 0) << "workers summed slices";
    EXPECT_GT (a.getMagnitude (0, a.getNumSamples()), 0.1f);
    EXPECT_TRUE (sameSamples (a, b));
    EXPECT_TRUE (sameSamples (a, c));
}

TEST (RenderWorkerPool, WorkerThatNeverStartsCannotHangTheAudioThread)
{
    PoolFixture serial (0), parallel (4);
    const auto serialStarted = std::chrono::steady_clock::now();
    const auto a = renderBlocks (serial.engine, 10);
    const auto serialTook = std::chrono::steady_clock::now() - serialStarted;

    // 12 tracks of 120 us each: the audio thread renders all of them itself
    // while the workers stand still, in about the time the serial render took
    // (measured here, so a sanitizer build or a loaded machine scales both),
    // never waiting out the workers that never come.
    parallel.engine.getRenderWorkerPool().holdWorkersForTest.store (true);
    const auto started = std::chrono::steady_clock::now();
    const auto b = renderBlocks (parallel.engine, 10);
    const auto took = std::chrono::steady_clock::now() - started;
    parallel.engine.getRenderWorkerPool().holdWorkersForTest.store (false);

    EXPECT_LT (took, serialTook * 3 + std::chrono::milliseconds (100));
    EXPECT_EQ (parallel.workerRenders(), 0);
    EXPECT_TRUE (sameSamples (a, b));
}

TEST (RenderWorkerPool, SteadyRenderWithWorkersNeitherAllocatesNorFreesNorLocks)
{
    PoolFixture parallel (4);
    renderBlocks (parallel.engine, 8); // warm-up: whatever happens once is over

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    RealtimeCounts counts;
    {
        RealtimeChecker armed;
        for (int i = 0; i < 100; ++i)
            parallel.engine.processBlock (buffer, midi);
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << counts.allocations << " allocations, " << counts.frees << " frees, "
                                 << counts.blockingLocks << " blocking locks";
    EXPECT_GT (parallel.workerRenders(), 0);
}

// Many short stages on more workers than CPUs, each worker also held up
// before every place it takes in a stage's order, as one descheduled just
// then. A
// worker late from one stage must neither take nor drop a place of the next:
// every job runs exactly once per block and no stage waits for its soft
// deadline (which would have the owner render the dropped job itself). The
// blocks are long so that a legitimately slow worker on a loaded machine
// does not reach the deadline either.
TEST (RenderWorkerPool, ManyShortStagesOnFewCpusNeverWaitForTheDeadline)
{
    constexpr int longBlock = 4096, tracks = 12, blocks = 800;
    struct Case
    {
        const char* name;
        bool offline;
        int workers;
    };
    for (const auto& c : {Case{"live", false, 8}, Case{"offline", true, 8}, Case{"offline, one worker", true, 1}})
    {
        SCOPED_TRACE (c.name);
        // Workers inherit the affinity of the thread that starts them.
        cpu_set_t was, two;
        ASSERT_EQ (sched_getaffinity (0, sizeof (was), &was), 0);
        CPU_ZERO (&two);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
            if (CPU_ISSET (cpu, &was))
                CPU_SET (cpu, &two), ++kept;
        ASSERT_EQ (sched_setaffinity (0, sizeof (two), &two), 0);

        PoolFixture pool (c.offline ? 0 : c.workers, tracks, 30, longBlock);
        if (c.offline)
            pool.engine.setOfflineRenderWorkerCount (c.workers);
        pool.engine.offlineRendering.store (c.offline);
        std::vector<int> before;
        for (int t = 0; t < tracks; ++t)
        {
            pool.build.notes (t, {{60 + t, 90, 0.0, 1000.0}}); // sounding the whole time
            before.push_back (pool.instruments[(size_t)t]->renders);
        }
        juce::AudioBuffer<float> buffer (2, longBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            // Held up for less, about as long as and longer than a stage takes.
            pool.engine.getRenderWorkerPool().pauseBeforePlaceUsForTest.store (10 + 100 * (b % 11));
            pool.engine.processBlock (buffer, midi);
        }
        ASSERT_EQ (sched_setaffinity (0, sizeof (was), &was), 0);

        EXPECT_EQ (pool.engine.getLateStages(), 0);
        EXPECT_GT (pool.workerRenders(), blocks) << "the workers took part";
        for (size_t t = 0; t < pool.instruments.size(); ++t)
            EXPECT_EQ (pool.instruments[t]->renders - before[t], blocks) << "track " << t;
    }
}

// Work offered to an offline stage's owner (an export's file write) runs
// while the owner waits for the workers' last jobs, and once per offer:
// whatever did not run comes back. A live stage never runs it (the audio
// thread does no file work), nor a stage with no workers to wait for.
TEST (RenderWorkerPool, OfferedIdleWorkRunsOnceAndOnlyWhileAnOfflineOwnerWaits)
{
    struct CountedWork final : RenderWorkerPool::IdleWork
    {
        int runs = 0;
        std::atomic<bool> ranThisBlock{false};
        void run() noexcept override
        {
            ++runs;
            ranThisBlock.store (true);
        }
    };
    // Busy enough to be shared out; on a worker it finishes only once the
    // owner ran the work (or after 5 ms): a block with a job on a worker has
    // the owner wait for it.
    struct GatedInstrument final : BusyInstrument
    {
        explicit GatedInstrument (const std::atomic<bool>& g) : BusyInstrument (100), gate (g) {}
        void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override
        {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (5);
            while (std::this_thread::get_id() != firstThread && !gate.load() && std::chrono::steady_clock::now() < until)
            {
            }
            BusyInstrument::render (output, midi);
        }
        const std::atomic<bool>& gate;
    };
    struct Case
    {
        const char* name;
        bool offline;
        int workers;
        bool runsInStages;
    };
    constexpr int blocks = 50, tracks = 8;
    for (const auto& c : {Case{"offline, four workers", true, 4, true}, Case{"live, four workers", false, 4, false},
                          Case{"offline, no workers", true, 0, false}})
    {
        SCOPED_TRACE (c.name);
        CountedWork work;
        HostAudioProcessor engine;
        engine.setRenderWorkerCount (c.offline ? 0 : c.workers);
        EngineBuilder build (engine, rate, block);
        for (int t = 0; t < tracks; ++t)
        {
            build.instrument (t, std::make_unique<GatedInstrument> (work.ranThisBlock));
            build.notes (t, {{60 + t, 90, 0.0, 1000.0}});
        }
        build.play();
        if (c.offline)
            engine.setOfflineRenderWorkerCount (c.workers);
        engine.offlineRendering.store (c.offline);
        auto& workers = engine.getRenderWorkerPool();

        // A loaded machine may leave the owner alone for a while: the
        // offline case renders on until it waited once.
        int cameBack = 0, offers = 0;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (; offers < blocks || (c.runsInStages && workers.idleWorkRuns.load() == 0 && offers < 20 * blocks); ++offers)
        {
            work.ranThisBlock.store (false);
            workers.offerIdleWork (&work);
            engine.processBlock (buffer, midi);
            if (auto* back = workers.takeBackIdleWork(); back != nullptr)
            {
                EXPECT_EQ (back, &work);
                back->run();
                ++cameBack;
            }
        }

        EXPECT_EQ (work.runs, offers) << "each offer ran exactly once";
        EXPECT_EQ (workers.idleWorkRuns.load() + cameBack, offers);
        if (c.runsInStages)
            EXPECT_GT (workers.idleWorkRuns.load(), 0) << "the owner wrote while it waited";
        else
            EXPECT_EQ (workers.idleWorkRuns.load(), 0);
    }
}

// An offline block whose owner is busy with a long job of its own: the
// worker done with its short one runs the offered work meanwhile. Taking
// the work back after the block waits for a run still going on a worker
// (here longer than the owner's job), so the offering thread never finds
// it half done; every offer runs exactly once, a stop of the pool included.
TEST (RenderWorkerPool, AnIdleWorkerRunsTheOfferedWorkAndTakingItBackWaitsForItsRun)
{
    struct SlowWork final : RenderWorkerPool::IdleWork
    {
        std::thread::id ownerThread = std::this_thread::get_id();
        std::atomic<int> runs{0}, workerRuns{0};
        std::atomic<bool> running{false};
        void run() noexcept override
        {
            running.store (true);
            if (std::this_thread::get_id() != ownerThread)
            {
                workerRuns.fetch_add (1);
                for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (4);
                     std::chrono::steady_clock::now() < until;)
                {
                }
            }
            runs.fetch_add (1);
            running.store (false);
        }
    };

    for (const bool offline : {true, false})
    {
        SCOPED_TRACE (offline ? "offline, one worker" : "live, one worker");
        HostAudioProcessor engine;
        engine.setRenderWorkerCount (offline ? 0 : 2);
        EngineBuilder build (engine, rate, block);
        build.instrument (0, std::make_unique<BusyInstrument> (20));
        build.instrument (1, std::make_unique<BusyInstrument> (2000));
        for (int t = 0; t < 2; ++t)
            build.notes (t, {{60 + t, 90, 0.0, 1000.0}});
        build.play();
        if (offline)
            engine.setOfflineRenderWorkerCount (1);
        engine.offlineRendering.store (offline);
        auto& pool = engine.getRenderWorkerPool();

        SlowWork work;
        int offers = 0, cameBack = 0, foundRunning = 0;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const auto offerOneBlock = [&] (bool stopFirst)
        {
            ++offers;
            pool.offerIdleWork (&work);
            engine.processBlock (buffer, midi);
            if (stopFirst)
                pool.stop();
            auto* back = pool.takeBackIdleWork();
            foundRunning += work.running.load() ? 1 : 0;
            if (back != nullptr)
            {
                back->run();
                ++cameBack;
            }
        };
        // A loaded machine may keep the worker away for a while: offline
        // renders on until a worker ran the work a few times.
        while (offers < 30 || (offline && work.workerRuns.load() < 3 && offers < 600))
            offerOneBlock (false);
        offerOneBlock (true);

        EXPECT_EQ (work.runs.load(), offers) << "each offer ran exactly once";
        EXPECT_EQ (foundRunning, 0) << "taken back only once its run had ended";
        EXPECT_EQ (pool.idleWorkRuns.load() + cameBack, offers);
        if (offline)
        {
            EXPECT_GE (work.workerRuns.load(), 3) << "the idle worker ran it while the owner rendered";
            EXPECT_EQ (pool.workerIdleWorkRuns.load(), work.workerRuns.load());
        }
        else
            EXPECT_EQ (work.workerRuns.load(), 0) << "a live render's workers leave it alone";
    }
}
