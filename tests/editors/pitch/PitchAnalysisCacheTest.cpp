/*
 * Exercises the path from samples to corrected audio: the contour cache keyed by clip id and
 * signature, the scheduler that renders jobs on a worker thread, and the backend the engine calls.
 * The cache and the backend registration are shared by the whole process, so the tests use ids of
 * their own and clear the backend afterwards. The threaded test uses a gate to hold the worker
 * still while it arranges the queue.
 */
#include "engine/pitch/PitchRenderScheduler.h"
#include "engine/pitch/PitchAnalysisCache.h"
#include "engine/pitch/PitchContourAnalyzer.h"
#include "engine/pitch/PitchCorrectionBackend.h"
#include "tests/editors/pitch/PitchSignals.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// One frame whose pitch is the tag, so a hit can be traced back to the store that produced it.
PitchAnalysisCache::SharedContour contourTagged (float tag)
{
    auto c = std::make_shared<Virodad::PitchContour>();
    c->frames.push_back ({ tag, 1.0f, 0.0f, 0.97f });
    return c;
}

// Ids far from any other test's, so the process-wide cache starts empty for them.
constexpr juce::int64 base = 7'000'000;
} // namespace

TEST (PitchAnalysisCache, EvictsInStoringOrder)
{
    auto& cache = PitchAnalysisCache::instance();
    struct Step
    {
        const char* action; // "store", "find" (expect hit), "miss"
        int id;
    };
    // Eight entries fit. Storing 9 drops 1 even though it was just found. Storing 2 again moves it
    // to the back, giving 3 to 9 and then 2, so storing 10 drops 3 and leaves 2 in place.
    const Step steps[] = {
        { "store", 1 }, { "store", 2 }, { "store", 3 }, { "store", 4 }, { "store", 5 }, { "store", 6 },
        { "store", 7 }, { "store", 8 }, { "find", 1 }, // a hit does not refresh the entry
        { "store", 9 }, { "miss", 1 }, { "find", 2 }, { "store", 2 }, // re-storing refreshes 2
        { "store", 10 }, { "miss", 3 }, { "find", 2 },
    };
    for (const auto& s : steps)
    {
        // Names the step in the failure message, since all steps share the same few checks.
        SCOPED_TRACE (juce::String (s.action) + " " + juce::String (s.id));
        const juce::String action (s.action);
        if (action == "store")
            cache.store (base + s.id, "sig", contourTagged ((float)s.id));
        else if (action == "find")
        {
            const auto found = cache.find (base + s.id, "sig");
            ASSERT_NE (found, nullptr);
            EXPECT_EQ (found->frames[0].f0Hz, (float)s.id);
        }
        else
            EXPECT_EQ (cache.find (base + s.id, "sig"), nullptr);
    }
    // The id alone is not enough: clip 2 is still cached here, but under another signature.
    EXPECT_EQ (cache.find (base + 2, "other signature"), nullptr);
    // Storing null leaves nothing to be found.
    cache.store (base + 11, "sig", nullptr);
    EXPECT_EQ (cache.find (base + 11, "sig"), nullptr);
}

TEST (PitchAnalysisCache, GetOrComputeAnalysesOnceAndSharesTheContour)
{
    const auto audio = synthesiseSine (44100.0, 0.5, 220.0);
    auto& cache = PitchAnalysisCache::instance();
    const auto first = cache.getOrCompute (base + 100, "a", audio, 44100.0);
    ASSERT_NE (first, nullptr);
    EXPECT_FALSE (first->frames.empty());
    // Compares pointers: the same key must return the very same contour, not an equal one. As
    // first is still held, its address cannot be reused by the contour for signature "b".
    EXPECT_EQ (cache.getOrCompute (base + 100, "a", audio, 44100.0), first);
    EXPECT_NE (cache.getOrCompute (base + 100, "b", audio, 44100.0), first);
}

TEST (PitchRenderScheduler, CoalescesByClipAndRendersInOrderOfLastSubmit)
{
    std::mutex m;
    std::condition_variable done;
    std::vector<std::pair<juce::int64, juce::uint64>> seen;
    std::mutex gate;
    gate.lock(); // holds the worker in its first render
    // The buffer needs samples, because a job without any would not be queued.
    auto source = std::make_shared<const juce::AudioBuffer<float>> (1, 100);
    {
        // Declared after everything its callbacks capture by reference, so it is destroyed before
        // them.
        Virodad::PitchRenderScheduler scheduler (
            [&] (Virodad::PitchRenderResult r)
            {
                // Results arrive on another thread than the one that waits for them below, so the
                // list and the wake-up share m.
                const std::lock_guard<std::mutex> lock (m);
                seen.push_back ({ r.contentId, r.generation });
                done.notify_all();
            },
            [&] (const Virodad::PitchRenderJob& r)
            {
                // Only clip 99 stops here. Taking the gate and releasing it at once makes it a
                // barrier that later jobs never touch.
                if (r.contentId == 99)
                {
                    gate.lock();
                    gate.unlock();
                }
                return r.audio;
            });
        auto request = [&] (juce::int64 clip, juce::uint64 change)
        {
            Virodad::PitchRenderJob r;
            r.contentId = clip;
            r.generation = change;
            r.audio = source;
            return r;
        };
        scheduler.enqueue (request (99, 0));
        while (scheduler.pendingCount() != 1)
            std::this_thread::yield();
        // The worker is busy with clip 99 (held by the gate).
        scheduler.enqueue (request (1, 1));
        scheduler.enqueue (request (2, 1));
        // A new request for a waiting clip replaces the old one and goes to the back: the queue 1,
        // 2 becomes 2, 1. The next request replaces clip 1 again, so only its change 3 is
        // rendered.
        scheduler.enqueue (request (1, 2));
        scheduler.enqueue (request (1, 3));
        // The job held in its render still counts: clip 99, clip 2 and the single entry left for
        // clip 1.
        EXPECT_EQ (scheduler.pendingCount(), 3);
        gate.unlock();
        // The wait gives up m while it sleeps, so the worker can deliver. The lock is declared
        // after the scheduler and is therefore released before the scheduler is destroyed.
        std::unique_lock<std::mutex> lock (m);
        ASSERT_TRUE (done.wait_for (lock, std::chrono::seconds (5), [&] { return seen.size() == 3; }));
    }
    const std::vector<std::pair<juce::int64, juce::uint64>> expected { { 99, 0 }, { 2, 1 }, { 1, 3 } };
    EXPECT_EQ (seen, expected);
}

TEST (PitchRenderScheduler, AJobWithoutSamplesIsNeverQueued)
{
    std::atomic<int> delivered{0};
    Virodad::PitchRenderScheduler scheduler ([&] (Virodad::PitchRenderResult) { ++delivered; },
                                             [] (const Virodad::PitchRenderJob& j) { return j.audio; });
    Virodad::PitchRenderJob empty;
    empty.contentId = 5;
    // Two ways to have no samples: a buffer with channels but zero length, and a null pointer for
    // the next job.
    empty.audio = std::make_shared<const juce::AudioBuffer<float>> (2, 0);
    scheduler.enqueue (std::move (empty));
    Virodad::PitchRenderJob none;
    none.contentId = 6;
    scheduler.enqueue (std::move (none));
    EXPECT_EQ (scheduler.pendingCount(), 0);
    // Leaves a worker time to deliver, so that a job queued by mistake would show up in the
    // counter.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (delivered.load(), 0);
}

TEST (PitchRenderScheduler, DefaultRendererCorrectsOrReportsNothingToDo)
{
    const double rate = 44100.0;
    // A tone 40 cents below 220 Hz, which is therefore also its nearest semitone.
    const auto flat = synthesiseTone (rate, 1.0, [] (double) { return 220.0 * std::pow (2.0, -40.0 / 1200.0); });
    // The callback can stay empty because renderNow hands its result straight back.
    Virodad::PitchRenderScheduler scheduler ([] (Virodad::PitchRenderResult) {});
    Virodad::PitchRenderJob request;
    request.contentId = base + 200;
    request.signature = "s";
    request.sampleRate = rate;
    request.audio = std::make_shared<const juce::AudioBuffer<float>> (flat);

    const auto untouched = scheduler.renderNow (request); // no edits
    // No audio together with rendered set to false means that there was nothing to correct, and
    // callers have to check for it.
    EXPECT_EQ (untouched.renderedAudio, nullptr);
    EXPECT_FALSE (untouched.rendered);
    EXPECT_NE (untouched.contour, nullptr); // analysed all the same, and cached

    // The same request with its one edit switched on, so the plan alone makes the difference
    // between the two results.
    request.plan.correctAll = true;
    const auto result = scheduler.renderNow (request);
    ASSERT_NE (result.renderedAudio, nullptr);
    EXPECT_TRUE (result.rendered);
    const auto contour = PitchContourAnalyzer::analyze (*result.renderedAudio, rate, {});
    EXPECT_NEAR (centsBetween (contour.frames[contour.frames.size() / 2].f0Hz, 220.0), 0.0, 5.0);
}

TEST (PitchCorrectionBackend, InstallsItselfAsTheEnginesBackend)
{
    PitchCorrectionBackend::install();
    auto* backend = Virodad::getPitchRenderBackend();
    ASSERT_NE (backend, nullptr);
    auto audio = synthesiseTone (44100.0, 1.0, [] (double) { return 220.0 * std::pow (2.0, 30.0 / 1200.0); });
    const auto contour = backend->contourFor (base + 300, "x", audio, 44100.0);
    ASSERT_NE (contour, nullptr);
    Virodad::PitchRenderPlan plan;
    plan.correctAll = true;
    // Corrects the buffer in place, so the second analysis below reads the same object.
    backend->apply (audio, 44100.0, plan, contour);
    const auto after = PitchContourAnalyzer::analyze (audio, 44100.0, {});
    EXPECT_NEAR (centsBetween (after.frames[after.frames.size() / 2].f0Hz, 220.0), 0.0, 5.0);
    // For 100 silent samples the backend answers null and not an empty contour, so callers have to
    // test the pointer.
    juce::AudioBuffer<float> silence (1, 100);
    silence.clear();
    EXPECT_EQ (backend->contourFor (base + 301, "x", silence, 44100.0), nullptr);
    // The registration is global; leaving it in place would change how later tests render.
    Virodad::setPitchRenderBackend (nullptr);
}
