/*
 * Covers the scheduler with an empty result callback and a substitute render function, then the
 * static one-shot render. The queued job is polled to completion before the scheduler is
 * destroyed, and the render count is read after that.
 */
#include "engine/pitch/PitchRenderScheduler.h"
#include "tests/editors/pitch/PitchSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// A scheduler without a result callback still renders its queue (and drops
// the results); renderNow works without a scheduler at all.
TEST (PitchRenderSchedulerCallback, AnEmptyCallbackIsSkippedAndRenderNowNeedsNoScheduler)
{
    // Declared outside the scheduler's scope because the render function refers to it; it has to
    // outlive the scheduler.
    std::atomic<int> rendered { 0 };
    {
        Virodad::PitchRenderScheduler scheduler ({}, [&] (const Virodad::PitchRenderJob&)
                                                 {
                                                     ++rendered;
                                                     return Virodad::SharedConstBuffer();
                                                 });
        Virodad::PitchRenderJob job;
        job.contentId = 7'300'001;
        job.audio = std::make_shared<const juce::AudioBuffer<float>> (2, 64);
        scheduler.enqueue (std::move (job));
        // Waits at most 200 * 5 ms, about one second, so a stuck queue fails the test instead of
        // hanging it. Both conditions matter: the counter rises while the render function is still
        // running.
        for (int i = 0; i < 200 && (rendered.load() == 0 || scheduler.pendingCount() > 0); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    EXPECT_EQ (rendered.load(), 1);

    Virodad::PitchRenderJob still;
    still.contentId = 7'300'002;
    still.signature = "still";
    still.audio = std::make_shared<const juce::AudioBuffer<float>> (1, 4096);
    const auto result = Virodad::PitchRenderScheduler::renderNow (still);
    // With no plan edits set, the result still carries the job's id but reports that nothing was
    // rendered.
    EXPECT_EQ (result.contentId, 7'300'002);
    EXPECT_FALSE (result.rendered);
}
