#include "engine/pitch/PitchAnalysisCache.h"
#include "engine/pitch/PitchAnalysisJob.h"
#include "engine/pitch/PitchContourAnalyzer.h"
#include "tests/editors/pitch/PitchSignals.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>

TEST (PitchAnalysisJob, AnalysesInTheBackgroundAndDeliversOnTheMessageThread)
{
    auto audio = std::make_shared<const juce::AudioBuffer<float>> (synthesiseSine (44100.0, 1.0, 220.0));
    std::shared_ptr<const Virodad::PitchContour> delivered;
    bool onMessageThread = false;
    PitchAnalysisJob job (audio, 44100.0, 8'100'001, "take", [&] (auto contour)
                          {
                              onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                              delivered = contour;
                          });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return delivered != nullptr; }));
    EXPECT_TRUE (onMessageThread);
    EXPECT_FLOAT_EQ (job.getProgress(), 1.0f);
    EXPECT_EQ (PitchAnalysisCache::instance().find (8'100'001, "take"), delivered);
    EXPECT_NEAR (centsBetween (delivered->frames[10].f0Hz, 220.0), 0.0, 2.0);
}

TEST (PitchAnalysisJob, CancelEndsQuicklyAndDeliversNothing)
{
    auto audio = std::make_shared<const juce::AudioBuffer<float>> (synthesiseSine (44100.0, 20.0, 220.0));
    bool delivered = false;
    auto job = std::make_unique<PitchAnalysisJob> (audio, 44100.0, 8'100'002, "take", [&] (auto) { delivered = true; });
    while (job->getProgress() < 0.1f)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    const auto start = std::chrono::steady_clock::now();
    job.reset(); // cancels and joins
    // The other 90 % of a 20 s analysis would take far longer, even in a sanitizer build.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (500));
    VirodadTest::pumpMessages (20);
    EXPECT_FALSE (delivered);
    EXPECT_EQ (PitchAnalysisCache::instance().find (8'100'002, "take"), nullptr);
}

// The sample editor's background analysis reads the audio with the
// analyzer's settings (55..1500 Hz, hop 256, voicing switches at 0.02, ...):
// a tone broken every 40 ms by as long a burst of loud noise comes out frame
// for frame as the analyzer's own reading of it.
TEST (PitchAnalysisJob, ReadsTheAudioWithTheAnalyzersSettings)
{
    auto buffer = synthesiseSine (44100.0, 1.0, 220.0);
    juce::Random noise (7);
    const int burst = (int) (44.1 * 40);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if ((i / burst) % 2 == 1)
            buffer.setSample (0, i, (noise.nextFloat() * 2.0f - 1.0f) * 0.3f);
    const auto expected = PitchContourAnalyzer::analyze (buffer, 44100.0, {});
    auto audio = std::make_shared<const juce::AudioBuffer<float>> (std::move (buffer));
    std::shared_ptr<const Virodad::PitchContour> delivered;
    PitchAnalysisJob job (audio, 44100.0, 8'100'003, "bursts", [&] (auto contour) { delivered = contour; });
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return delivered != nullptr; }));
    ASSERT_EQ (delivered->frames.size(), expected.frames.size());
    int differing = 0;
    for (size_t i = 0; i < expected.frames.size(); ++i)
        differing += delivered->frames[i].f0Hz != expected.frames[i].f0Hz ? 1 : 0;
    EXPECT_EQ (differing, 0);
}
