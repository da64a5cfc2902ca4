/*
 * Collects each progress value of one four-second background analysis and checks the spacing, the
 * number and the last value of the reports.
 */
#include "engine/pitch/PitchAnalysisJob.h"
#include "tests/editors/pitch/PitchSignals.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <mutex>

// Progress leaves the worker at most once per 0.02 and always at the end.
TEST (PitchAnalysisProgress, ReportsComeInStepsOfAtLeastTwoHundredthsAndEndAtOne)
{
    auto audio = std::make_shared<const juce::AudioBuffer<float>> (synthesiseSine (44100.0, 4.0, 220.0));
    std::mutex lock;
    std::vector<float> reports;
    // Needs no lock, unlike the reports: the completion callback runs on the message thread, which
    // is the one pumping below.
    bool done = false;
    PitchAnalysisJob job (audio, 44100.0, 8'100'105, "progress", [&] (auto) { done = true; },
                          [&] (float p)
                          {
                              const std::lock_guard<std::mutex> guard (lock);
                              reports.push_back (p);
                          });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return done; }));

    const std::lock_guard<std::mutex> guard (lock);
    ASSERT_GE (reports.size(), 3u);
    EXPECT_FLOAT_EQ (reports.back(), 1.0f);
    // The last report is left out, as the closing 1.0 may follow its predecessor by less than a
    // full step.
    for (size_t i = 1; i + 1 < reports.size(); ++i)
        EXPECT_GE (reports[i] - reports[i - 1], 0.02f - 1.0e-6f) << i;
    // Steps of 0.02 allow 50 reports; two more cover the first and the closing one.
    EXPECT_LE (reports.size(), 52u);
}
