#include "engine/workers/RenderWorkerPool.h"

#include "Common/RenderPathGuard.h"
#include "engine/HostAudioProcessor.h"
#include "platform/ThreadPriority.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
constexpr uint32_t claimedBit = 1u;
constexpr uint32_t doneBit = 2u;

// A moment's wait in a spin without a system call: a sched_yield per turn spent a third of a
// many-track render in the kernel and handed the owner's core to whoever asked.
void spinPause() noexcept
{
    for (int i = 0; i < 16; ++i)
    {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#elif defined(__aarch64__)
        __asm__ __volatile__ ("yield");
#else
        std::atomic_signal_fence (std::memory_order_seq_cst);
#endif
    }
}

int64_t elapsedUs (int64_t fromTicks) noexcept
{
    const double seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - fromTicks);
    return (int64_t)std::llround (seconds * 1.0e6);
}
} // namespace

RenderWorkerPool::RenderWorkerPool (HostAudioProcessor& owner) : engine (owner) {}

RenderWorkerPool::~RenderWorkerPool()
{
    stop();
}

int RenderWorkerPool::softDeadlineUs (int blockLength, double sampleRate) noexcept
{
    if (sampleRate <= 0.0 || blockLength <= 0)
        return 500;

    const auto periodUs = (int64_t)std::floor ((double)blockLength * 1000000.0 / sampleRate);
    return (int)std::clamp<int64_t> (periodUs * 3 / 4, 250, 100000);
}

int32_t RenderWorkerPool::updatedCostEstimate (int32_t estimateUs, int32_t elapsed) noexcept
{
    const int32_t e = std::clamp (elapsed, 1, 1000000);
    if (estimateUs <= 0)
        return e;

    const int64_t sum = (int64_t)e + 7 * (int64_t)estimateUs;
    if (sum <= 7)
        return 1;
    return (int32_t)std::min<int64_t> (sum / 8, 1000000);
}

void RenderWorkerPool::ensureThreads (int count)
{
    const int target = std::clamp (count, 0, maxThreads);
    const std::lock_guard<std::mutex> lock (threadsMutex);

    for (int i = threadCount.load(); i < target; ++i)
    {
        try
        {
            threads[(size_t)i] = std::thread ([this, i] { workerLoop (i); });
        }
        catch (...)
        {
            // Fewer workers: rendering goes on with those that exist.
            break;
        }
        threadCount.store (i + 1, std::memory_order_release);
    }
}

void RenderWorkerPool::stop()
{
    const std::lock_guard<std::mutex> lock (threadsMutex);
    const int count = threadCount.exchange (0);
    if (count == 0)
        return;

    stopRequested.store (true, std::memory_order_release);
    generation.fetch_add (1, std::memory_order_acq_rel);
    workAvailable.release (count);

    for (int i = 0; i < count; ++i)
        if (threads[(size_t)i].joinable() && threads[(size_t)i].get_id() != std::this_thread::get_id())
            threads[(size_t)i].join();

    // Wake-ups that no worker consumed are dropped with the workers.
    while (workAvailable.try_acquire())
    {
    }
    stopRequested.store (false, std::memory_order_release);
}

int RenderWorkerPool::takeSharedPlace (uint32_t gen) noexcept
{
    uint64_t cursor = sharedCursor.load (std::memory_order_acquire);
    for (;;)
    {
        const int next = (int)(cursor & 0xffffu), length = (int)((cursor >> 16) & 0xffffu);
        if ((uint32_t)(cursor >> 32) != gen || next >= length)
            return -1;
        if (sharedCursor.compare_exchange_weak (cursor, cursor + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            return next;
    }
}

bool RenderWorkerPool::claim (int jobIndex, uint32_t gen) noexcept
{
    uint32_t expected = 4u * gen;
    return jobs[(size_t)jobIndex].state.compare_exchange_strong (expected, 4u * gen + claimedBit,
                                                                 std::memory_order_acq_rel);
}

void RenderWorkerPool::runJob (int jobIndex) noexcept
{
    auto& job = jobs[(size_t)jobIndex];
    auto* context = blockContext.load (std::memory_order_acquire);
    const auto* stage = stageContext.load (std::memory_order_acquire);

    if (context != nullptr && stage != nullptr)
    {
        const auto started = juce::Time::getHighResolutionTicks();
        engine.prepareTrackScratch (job.job, stage->routedInputs);
        job.result = engine.renderTrack (*context, job.job, *stage);
        engine.finishTrackOutput (job.result, *stage);
        const auto elapsed = (int32_t)std::clamp<int64_t> (elapsedUs (started), 1, 1000000);

        auto& estimate = costEstimateUs[(size_t)job.job.trackIndex];
        estimate = updatedCostEstimate (estimate, elapsed);
    }

    job.state.fetch_or (doneBit, std::memory_order_acq_rel);
    job.state.fetch_and (~claimedBit, std::memory_order_acq_rel);
    doneCount.fetch_add (1, std::memory_order_acq_rel);
}

void RenderWorkerPool::mixDown (int jobIndex, const StageRenderContext& stage, Virodad::DeferredMixAdds* deferred) noexcept
{
    const auto& result = jobs[(size_t)jobIndex].result;
    if (result.trackIndex >= 0 && result.trackBuffer != nullptr && result.numSamples > 0)
        engine.mixdownTrack (result, stage, deferred);
}

int RenderWorkerPool::mixDoneInOrder (int from, const StageRenderContext& stage) noexcept
{
    if (from >= jobCount || (jobs[(size_t)from].state.load (std::memory_order_acquire) & doneBit) == 0)
        return from;

    // One clock read on each side of the run of done results: a pair per
    // job cost the owner more than some of the mixdowns it timed.
    const auto started = juce::Time::getHighResolutionTicks();
    // A home's range goes to its helper as soon as its last result is in
    // (an empty home's before the next home's first).
    const auto publishHomesEndingBy = [this] (int end)
    {
        for (; mixAdds.rangesOpenAhead() && publishedHomes + 1 < homeCount
               && homeFirstJob[(size_t)publishedHomes + 1] <= end;
             ++publishedHomes)
            mixAdds.publishRange (publishedHomes);
    };
    int next = from;
    do
    {
        publishHomesEndingBy (next);
        mixDown (next, stage, &mixAdds);
        jobEntryEnd[(size_t)next] = (int16_t)mixAdds.gatheredCount();
        publishHomesEndingBy (++next);
    } while (next < jobCount && (jobs[(size_t)next].state.load (std::memory_order_acquire) & doneBit) != 0);
    stageMixUs += elapsedUs (started);
    return next;
}

void RenderWorkerPool::finishStage() noexcept
{
    const auto* stage = stageContext.load (std::memory_order_acquire);
    for (int i = 0; i < jobCount; ++i)
        mixDown (i, *stage);
}

void RenderWorkerPool::renderStage (BlockRenderContext& context, const int* trackIndices, int count,
                                    const StageRenderContext& stage, int parallelism) noexcept
{
    const uint32_t gen = generation.load (std::memory_order_acquire) + 1;
    if (count <= 0 || stage.plan == nullptr || stage.transport == nullptr)
        return;

    // Jobs, in stage order.
    int kept = 0, parallel = 0;
    int64_t parallelCost = 0;
    int32_t largestCost = 1;
    const auto& plan = *stage.plan;
    for (int i = 0; i < std::min (count, 128); ++i)
    {
        const int t = trackIndices[i];
        if ((unsigned)t >= 128u || !plan[(size_t)t].render || stage.scratches == nullptr)
            continue;

        const int scratchIndex = std::min (i, std::min (127, stage.scratchCount - 1));
        if (scratchIndex < 0)
            continue;
        const auto made =
            engine.makeTrackRenderJob (t, stage.scratches[scratchIndex], *stage.transport, stage.routedInputs, false);
        if (!made.valid())
            continue;

        auto& job = jobs[(size_t)kept];
        job.job = made;
        job.result = {};
        job.stageIndex = i;
        job.costUs = costEstimateUs[(size_t)t] > 0 ? costEstimateUs[(size_t)t] : unknownCostUs;
        job.parallelOk = true;
        job.state.store (4u * gen, std::memory_order_relaxed);
        if (job.parallelOk)
        {
            parallelJobs[(size_t)parallel++] = kept;
            parallelCost += job.costUs;
            largestCost = std::max (largestCost, job.costUs);
        }
        ++kept;
    }

    if (kept == 0)
        return;

    jobCount = kept;
    doneCount.store (0, std::memory_order_relaxed);
    blockContext.store (&context, std::memory_order_relaxed);
    stageContext.store (&stage, std::memory_order_relaxed);

    const bool offline = engine.offlineRendering.load (std::memory_order_relaxed);
    int workers = std::min ({threadCount.load (std::memory_order_acquire), parallelism, parallel});
    // Offline, a stage ends no sooner than its largest job: threads beyond
    // its cost over that job's only wait for it (a small song's reverb
    // track held seven workers spinning for a speed-up of none).
    if (offline)
        workers = std::min (workers, (int)std::max<int64_t> (1, (parallelCost + largestCost - 1) / largestCost - 1));
    const int serialBelow = offline ? offlineSerialBelowUs : serialBelowUs;
    stageMixUs = 0;
    homesInJobOrder = false;
    mixRunsAtStart = mixAdds.runCount();
    // One worker beside the owner already halves a stage.
    const bool serialStage = workers < 1 || parallel < 2 || parallelCost < serialBelow;
    if (serialStage)
    {
        sharedCursor.store ((uint64_t)gen << 32, std::memory_order_relaxed);
        activeWorkers.store (0, std::memory_order_relaxed);
        generation.store (gen, std::memory_order_release);
        for (int i = 0; i < kept; ++i)
        {
            jobs[(size_t)i].state.store (4u * gen + claimedBit, std::memory_order_relaxed);
            runJob (i);
        }
    }
    else
    {
        // Largest cost first; insertion sort, stable and allocation-free.
        // Offline, costs within the same quarter of the stage's largest
        // count as equal, so jobs of like cost go in job order: the owner's
        // in-order mixdown then follows the workers through the stage
        // instead of waiting at its end for an early job claimed last.
        int32_t largest = 1;
        for (int i = 0; i < parallel; ++i)
            largest = std::max (largest, jobs[(size_t)parallelJobs[(size_t)i]].costUs);
        const auto rank = [offline, largest] (int32_t cost) noexcept
        { return offline ? (int32_t)((int64_t)cost * 4 / ((int64_t)largest + 1)) : cost; };
        for (int i = 1; i < parallel; ++i)
        {
            const int32_t j = parallelJobs[(size_t)i];
            const int32_t r = rank (jobs[(size_t)j].costUs);
            int k = i;
            for (; k > 0 && rank (jobs[(size_t)parallelJobs[(size_t)(k - 1)]].costUs) < r; --k)
                parallelJobs[(size_t)k] = parallelJobs[(size_t)(k - 1)];
            parallelJobs[(size_t)k] = j;
        }
        if (offline)
            dealHomes (parallel, workers);
        homesActive.store (offline, std::memory_order_relaxed);
        for (int k = 0; k < parallel; ++k)
            sharedOrder[(size_t)k].store ((int16_t)parallelJobs[(size_t)k], std::memory_order_relaxed);
        sharedCursor.store ((uint64_t)gen << 32 | (uint64_t)parallel << 16, std::memory_order_relaxed);
        activeWorkers.store (workers, std::memory_order_relaxed);
        // Offline, homes in job order open their ranges of the mix now, and
        // each runs its range once its results are gathered, while later
        // homes still render; the workers watch until the mix has run.
        publishedHomes = 0;
        if (offline && homesInJobOrder && workers + 1 == homeCount && mixAdds.empty()
            && (int64_t)stage.transport->numSamples * kept >= mixShareFromSamples
            && stage.transport->numSamples >= 2 * Virodad::DeferredMixAdds::sliceSamples)
            mixAdds.openRangesAhead (homeCount, std::max (0, stage.segmentOffset) + stage.transport->numSamples);
        stageMixPending.store (offline ? gen : 0u, std::memory_order_relaxed);
        // Sequentially consistent with the sleeping count below and the
        // worker's count-then-recheck, so a worker going to sleep either sees
        // this stage or is counted and woken.
        generation.store (gen, std::memory_order_seq_cst);
        // Wake-ups only for sleeping workers, as many as the stage wants
        // beyond those of its count still watching: these see the
        // generation (a sleeper woken meanwhile spent a wake-up of the
        // kernel's on a stage with all the help it had asked for).
        const uint32_t wanted = workers >= 32 ? ~0u : (1u << workers) - 1u;
        const int watching = std::popcount (watchingWorkers.load (std::memory_order_seq_cst) & wanted);
        if (const int sleeping = std::min (workers - watching, sleepingWorkers.load (std::memory_order_seq_cst));
            sleeping > 0)
            workAvailable.release (sleeping);

        for (int i = 0; i < kept; ++i)
            if (!jobs[(size_t)i].parallelOk && claim (i, gen))
                runJob (i);

        const auto deadline =
            std::chrono::steady_clock::now()
            + std::chrono::microseconds (softDeadlineUs (stage.transport->numSamples, stage.transport->sampleRate));

        // Each result is mixed down as soon as it and those before it are
        // done, in job order, while later jobs still render: the sum is the
        // same as after the whole stage. The owner takes part in rendering
        // like a worker, largest jobs first. Past the soft deadline it renders
        // whatever no worker has claimed; a claimed job is waited for.
        int mixed = 0;
        auto mixReady = [&] { mixed = mixDoneInOrder (mixed, stage); };

        if (offline)
            for (int k = homeBegin[(size_t)workers].load (std::memory_order_relaxed);
                 k < homeBegin[(size_t)workers + 1].load (std::memory_order_relaxed); ++k)
            {
                mixReady();
                if (const int j = homeJobs[(size_t)k].load (std::memory_order_relaxed); claim (j, gen))
                    runJob (j);
            }

        for (;;)
        {
            mixReady();
            const int k = takeSharedPlace (gen);
            if (k < 0)
                break;
            const int j = parallelJobs[(size_t)k];
            if (claim (j, gen))
                runJob (j);
        }

        bool late = false;
        auto slice = deadline;
        for (int& i = mixed; i < kept;)
        {
            if (const int next = mixDoneInOrder (i, stage); next != i)
            {
                i = next;
                continue;
            }

            const auto now = std::chrono::steady_clock::now();
            if (!late && now >= deadline)
            {
                late = true;
                lateStages.fetch_add (1, std::memory_order_relaxed);
                for (int j = i; j < kept; ++j)
                    if (claim (j, gen))
                        runJob (j);
                slice = std::chrono::steady_clock::now() + std::chrono::milliseconds (10);
                continue;
            }
            if (late && now >= slice)
            {
                stallRounds.fetch_add (1, std::memory_order_relaxed);
                slice += std::chrono::milliseconds (10);
            }
            // Nothing left to claim: the owner's own serial work fills the wait.
            if (offline && runOfferedIdleWork (false))
                continue;
            spinPause();
        }
        finishMixAdds (offline, workers + 1);
        stageMixPending.store (0, std::memory_order_release);
    }

    if (serialStage)
        finishStage();
    else if (offline)
        ownerMixUs = updatedCostEstimate (ownerMixUs, (int32_t)std::clamp<int64_t> (stageMixUs, 1, 1000000));

    activeWorkers.store (0, std::memory_order_relaxed);
    blockContext.store (nullptr, std::memory_order_relaxed);
    stageContext.store (nullptr, std::memory_order_relaxed);
    jobCount = 0;
}

void RenderWorkerPool::finishMixAdds (bool share, int homes) noexcept
{
    // A few adds are not worth the hand-out; the rest go in slices to the
    // owner and whichever workers are still watching. Live they stay on the
    // owner: a helper descheduled in its slice would hold the block up.
    if (mixAdds.rangesOpenAhead())
    {
        mixAdds.finish();
        return;
    }
    if (mixAdds.empty())
        return;
    if (!share || (int64_t)mixAdds.gatheredCount() * mixAdds.span() < mixShareFromSamples
        || mixAdds.sliceCount() < 2)
    {
        mixAdds.run();
        return;
    }
    // Homes that hold runs of job order sum their own results, one range
    // after the other through each slice; the destinations' slices move
    // from core to core instead of every track's buffer.
    if (homesInJobOrder && mixAdds.runCount() == mixRunsAtStart && homes >= 2 && homes <= maxThreads + 1)
    {
        std::array<int, maxThreads + 2> bounds{};
        for (int h = 0; h <= homes; ++h)
        {
            const int first = h == homes ? jobCount : homeFirstJob[(size_t)h];
            bounds[(size_t)h] = first <= 0 ? 0 : jobEntryEnd[(size_t)first - 1];
        }
        mixAdds.openRanges (bounds.data(), homes);
    }
    else
        mixAdds.open();
    mixAdds.finish();
}

void RenderWorkerPool::dealHomes (int parallel, int workers) noexcept
{
    // The owner is home number `workers`, the last. Homes stay while the
    // count does and every track has one (in job order when the mix runs in
    // ranges); they are dealt again now and then as the costs move.
    const int homes = workers + 1;
    std::array<bool, 128> shared{};
    for (int k = 0; k < parallel; ++k)
        shared[(size_t)parallelJobs[(size_t)k]] = true;
    bool deal = homes != homeCount || ++stagesSinceHomes >= stagesToRehome;
    for (int j = 0, before = 0; j < jobCount && !deal; ++j)
        if (shared[(size_t)j])
        {
            const int home = trackHome[(size_t)jobs[(size_t)j].job.trackIndex];
            deal = home < (homes > rangeMixUpToHomes ? 0 : before) || home >= homes;
            before = home;
        }
    if (deal && homes > rangeMixUpToHomes)
    {
        // Largest first (the shared order) to the least loaded home; the
        // owner's load starts with its mixdowns.
        std::array<int64_t, maxThreads + 1> load{};
        load[(size_t)workers] = ownerMixUs;
        for (int k = 0; k < parallel; ++k)
        {
            const auto& job = jobs[(size_t)parallelJobs[(size_t)k]];
            int least = 0;
            for (int h = 1; h < homes; ++h)
                least = load[(size_t)h] < load[(size_t)least] ? h : least;
            load[(size_t)least] += job.costUs;
            trackHome[(size_t)job.job.trackIndex] = (int8_t)least;
        }
    }
    else if (deal)
    {
        // Runs of job order of about equal cost, the owner's (last) less its
        // mixdowns: each home's results are then one range of the mix adds.
        int64_t total = ownerMixUs;
        for (int k = 0; k < parallel; ++k)
            total += jobs[(size_t)parallelJobs[(size_t)k]].costUs;
        const int64_t share = std::max<int64_t> (1, total / homes);
        int64_t before = 0;
        for (int j = 0; j < jobCount; ++j)
            if (shared[(size_t)j])
            {
                const auto& job = jobs[(size_t)j];
                const int64_t middle = before + job.costUs / 2;
                trackHome[(size_t)job.job.trackIndex] = (int8_t)std::min<int64_t> (homes - 1, middle / share);
                before += job.costUs;
            }
    }
    if (deal)
    {
        // The first deal knows no costs (every track the same): dealt
        // again soon, as the measured ones come in, then less and less often.
        stagesToRehome = homes != homeCount ? firstRehomeAfterStages : std::min (2 * stagesToRehome, rehomeAfterStages);
        homeCount = homes;
        stagesSinceHomes = 0;
    }

    // Each home's jobs together, in job order: the results then arrive
    // about in the order the owner mixes them down.
    std::array<int16_t, maxThreads + 2> begin{};
    for (int j = 0; j < jobCount; ++j)
        if (shared[(size_t)j])
            ++begin[(size_t)trackHome[(size_t)jobs[(size_t)j].job.trackIndex] + 1];
    for (int h = 0; h <= maxThreads; ++h)
        begin[(size_t)h + 1] = (int16_t)(begin[(size_t)h + 1] + begin[(size_t)h]);
    for (int h = homes + 1; h < maxThreads + 2; ++h)
        begin[(size_t)h] = begin[(size_t)homes];
    auto next = begin;
    for (int j = 0; j < jobCount; ++j)
        if (shared[(size_t)j])
            homeJobs[(size_t)next[(size_t)trackHome[(size_t)jobs[(size_t)j].job.trackIndex]]++].store (
                (int16_t)j, std::memory_order_relaxed);
    for (size_t h = 0; h < begin.size(); ++h)
        homeBegin[h].store (begin[h], std::memory_order_relaxed);

    // Every job shared and homed in job order: home h's jobs begin at its
    // place in the home lists.
    homesInJobOrder = parallel == jobCount && homes <= rangeMixUpToHomes;
    for (int h = 0; h <= homes; ++h)
        homeFirstJob[(size_t)h] = begin[(size_t)h];
}

void RenderWorkerPool::runHomeJobs (int home, uint32_t gen) noexcept
{
    if (!homesActive.load (std::memory_order_acquire) || home < 0 || home > maxThreads)
        return;
    const int end = homeBegin[(size_t)home + 1].load (std::memory_order_relaxed);
    for (int k = homeBegin[(size_t)home].load (std::memory_order_relaxed);
         k < end && k < 128 && generation.load (std::memory_order_acquire) == gen; ++k)
        if (const int j = homeJobs[(size_t)k].load (std::memory_order_relaxed); claim (j, gen))
            runJob (j);
}

void RenderWorkerPool::offerIdleWork (IdleWork* work) noexcept
{
    // One offer at a time: one not taken back yet is taken back first.
    if (idleState.load (std::memory_order_acquire) != idleNone)
        takeBackIdleWork();
    idleWork = work;
    idleState.store (work != nullptr ? idleOffered : idleNone, std::memory_order_release);
}

RenderWorkerPool::IdleWork* RenderWorkerPool::takeBackIdleWork() noexcept
{
    uint32_t expected = idleOffered;
    if (idleState.compare_exchange_strong (expected, idleNone, std::memory_order_acq_rel))
        return std::exchange (idleWork, nullptr);
    // Taken: a worker's run is waited for (a few microseconds of writing).
    while (expected == idleRunning)
    {
        spinPause();
        expected = idleState.load (std::memory_order_acquire);
    }
    idleState.store (idleNone, std::memory_order_relaxed);
    idleWork = nullptr;
    return nullptr;
}

bool RenderWorkerPool::runOfferedIdleWork (bool onWorker) noexcept
{
    uint32_t expected = idleOffered;
    if (idleState.load (std::memory_order_relaxed) != idleOffered
        || !idleState.compare_exchange_strong (expected, idleRunning, std::memory_order_acquire,
                                               std::memory_order_relaxed))
        return false;
    idleWork->run();
    idleWorkRuns.fetch_add (1, std::memory_order_relaxed);
    if (onWorker)
    {
        workerIdleWorkRuns.fetch_add (1, std::memory_order_relaxed);
        idleState.store (idleWorkerDone, std::memory_order_release);
    }
    else
        idleState.store (idleNone, std::memory_order_relaxed);
    return true;
}

void RenderWorkerPool::pauseBeforePlaceForTest() const noexcept
{
    if (const int us = pauseBeforePlaceUsForTest.load (std::memory_order_relaxed); us > 0)
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (us);
             std::chrono::steady_clock::now() < until;)
            spinPause();
}

void RenderWorkerPool::workerLoop (int index) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    Virodad::Platform::raiseCurrentThreadToTimeCritical();
    const Virodad::RenderPathScope renderPath;
    uint32_t seen = 0;
    // Set while it watches on past offline stages that did not count it
    // among their workers: its watch does not start again at each of them.
    bool passedStages = false;
    std::chrono::steady_clock::time_point watchUntil;
    const uint32_t watchingBit = index < 32 ? 1u << index : 0u;

    for (;;)
    {
        // Watch for the next stage for a moment, helping with the owner's
        // mix adds meanwhile, then sleep until woken.
        uint32_t gen = generation.load (std::memory_order_acquire);
        const bool offline = engine.offlineRendering.load (std::memory_order_relaxed);
        const int watchUs = offline ? offlineWatchAfterStageUs : watchAfterStageUs;
        if (!std::exchange (passedStages, false))
            watchUntil = std::chrono::steady_clock::now() + std::chrono::microseconds (watchUs);
        const auto stageWatchUntil = std::chrono::steady_clock::now() + std::chrono::microseconds (maxStageWatchUs);
        // Sequentially consistent with the owner's generation store and its
        // read of these bits: a worker counted here either sees the stage
        // while it watches or in its recheck before it sleeps.
        watchingWorkers.fetch_or (watchingBit, std::memory_order_seq_cst);
        while (gen == seen && !stopRequested.load (std::memory_order_acquire))
        {
            // A home of the stage it helped render may still have its range
            // of the mix to come: asleep, it would leave that to the owner.
            if (const auto now = std::chrono::steady_clock::now();
                now >= watchUntil
                && (stageMixPending.load (std::memory_order_acquire) != seen
                    || index >= activeWorkers.load (std::memory_order_relaxed) || now >= stageWatchUntil))
                break;
            if (const int ran = mixAdds.isOpen() ? mixAdds.help (index) : 0; ran > 0)
            {
                sharedMixSlices.fetch_add (ran, std::memory_order_relaxed);
                watchUntil = std::chrono::steady_clock::now() + std::chrono::microseconds (watchUs);
            }
            // Done with its part of an offline stage the owner still
            // renders, it runs the owner's offered work (an export's file
            // write) meanwhile; between stages it leaves it to the owner's
            // wait, so it starts the next stage on time.
            else if (!(offline && stageMixPending.load (std::memory_order_acquire) == seen
                       && runOfferedIdleWork (true)))
                spinPause();
            gen = generation.load (std::memory_order_acquire);
        }
        watchingWorkers.fetch_and (~watchingBit, std::memory_order_seq_cst);

        bool woken = false;
        if (gen == seen)
        {
            sleepingWorkers.fetch_add (1, std::memory_order_seq_cst);
            gen = generation.load (std::memory_order_seq_cst);
            if (gen == seen && !stopRequested.load (std::memory_order_acquire))
            {
                workAvailable.acquire();
                woken = true;
            }
            sleepingWorkers.fetch_sub (1, std::memory_order_acq_rel);
        }

        if (stopRequested.load (std::memory_order_acquire))
            return;

        gen = generation.load (std::memory_order_acquire);
        if (gen == seen)
            continue;
        seen = gen;

        // An offline stage that wants fewer workers than watch for it goes
        // on without those past its count; they sleep when their watch ends.
        // A woken one was asked for, whichever thread took the wake-up.
        if (offline && !woken && index >= activeWorkers.load (std::memory_order_acquire))
        {
            passedStages = true;
            continue;
        }

        while (holdWorkersForTest.load (std::memory_order_acquire) && !stopRequested.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        // Its own jobs first (it has none at or past the stage's worker
        // count, the owner's home and above), then whatever no one has taken.
        if (index < activeWorkers.load (std::memory_order_acquire))
            runHomeJobs (index, seen);

        // Every woken worker takes part: the owner posts one wake-up per
        // worker it wants, whichever threads take them.
        for (;;)
        {
            pauseBeforePlaceForTest();
            const int k = takeSharedPlace (seen);
            if (k < 0)
                break;
            if (const int j = sharedOrder[(size_t)k].load (std::memory_order_relaxed); claim (j, seen))
                runJob (j);
        }
    }
}
