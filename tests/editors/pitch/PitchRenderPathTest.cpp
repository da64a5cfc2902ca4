/*
 * Runs each pitch entry point in a table under an armed real-time checker and expects at least one
 * unsafe call to be counted. The audio, contour, plan, scheduler and job are built before any
 * checker exists, so their own allocations do not enter the counts. All cases share these inputs,
 * and the lambdas capture them by reference.
 */
#include "engine/pitch/PitchRenderScheduler.h"
#include "engine/pitch/PitchAnalysisCache.h"
#include "engine/pitch/PitchContourAnalyzer.h"
#include "engine/pitch/PitchNoteSegmenter.h"
#include "engine/pitch/PitchRenderStage.h"
#include "support/realtime/RealtimeChecker.h"
#include "tests/editors/pitch/PitchSignals.h"

#include <gtest/gtest.h>

// The pitch back end is offline work (it allocates and transforms whole
// takes): every entry point announces itself, so the real-time checker flags
// any call that reaches the audio thread.
TEST (PitchRenderPath, EveryEntryPointIsFlaggedOnTheAudioThread)
{
    const auto audio = synthesiseSine (44100.0, 0.2, 220.0);
    const auto contour = PitchContourAnalyzer::analyze (audio, 44100.0, {});
    Virodad::PitchRenderPlan plan;
    plan.correctAll = true;
    Virodad::PitchRenderScheduler scheduler ([] (Virodad::PitchRenderResult) {});
    Virodad::PitchRenderJob request;
    request.audio = std::make_shared<const juce::AudioBuffer<float>> (audio);

    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        { "analyze", [&] { PitchContourAnalyzer::analyze (audio, 44100.0, {}); } },
        { "segment", [&] { PitchNoteSegmenter::segment (contour, {}); } },
        { "apply", [&] { auto copy = audio; PitchRenderStage::apply (copy, 44100.0, plan, contour); } },
        { "cache", [&] { PitchAnalysisCache::instance().getOrCompute (9'000'001, "s", audio, 44100.0); } },
        { "renderNow", [&] { scheduler.renderNow (request); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared outside the inner scope so the counts outlive the checker. The checker is gone
        // before the expectation runs, which keeps the test framework's own work out of the
        // measurement.
        VirodadTest::RealtimeCounts counts;
        {
            VirodadTest::RealtimeChecker armed;
            c.call();
            counts = armed.counts();
        }
        // Only a minimum is required, since the number of flagged calls differs between entry
        // points.
        EXPECT_GE (counts.unsafeCalls, 1) << VirodadTest::describe (counts);
    }
}
