/*
 * Runs a processor on a second thread while the test thread polls its display readings without
 * pause, checking each reading against its allowed range. The shared helper prepares the processor
 * and sets its state before the thread starts; the audio thread then applies that state itself.
 * After the join one more read sees the final values.
 */
#include "TestSignals.h"

#include "effects/processors/MultibandEffectProcessor.h"
#include "effects/processors/PhaserEffectProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// The readings that editors poll while the audio thread writes them: run
// blocks on one thread and read on another (the thread sanitizer's build
// reports any plain shared value here).
namespace
{
template <typename Processor, typename Read>
void readWhileProcessing (Processor& p, const char* state, Read read)
{
    p.prepareToPlay (48000.0, 256);
    p.setState (juce::JSON::parse (state));
    std::atomic<bool> done{false};
    // The thread uses p and done by reference, so it must be joined before this function returns.
    std::thread audio ([&] {
        juce::AudioBuffer<float> b (2, 256);
        for (int block = 0; block < 400; ++block)
        {
            // The start index keeps the sine continuous across blocks.
            EffectTest::fillSine (b, 220.0, 48000.0, 0.8f, 0.0, block * 256LL);
            p.applyPendingState();
            p.processBlock (b);
        }
        done = true;
    });
    int reads = 0;
    // The second condition forces at least one read even if the audio thread finishes first.
    while (!done.load() || reads == 0)
    {
        // A failed ASSERT inside the callback leaves only the callback, so the join below is still
        // reached. Destroying a joinable std::thread would end the program.
        read();
        ++reads;
    }
    audio.join();
    read();
}
} // namespace

TEST (EditorReadingsAcrossThreads, PhaserSweepStaysInItsRange)
{
    PhaserEffectProcessor p;
    readWhileProcessing (p, R"({"rate":5,"depth":1})", [&p] {
        const auto& k = p.sweep();
        // Polling may begin before the first block is processed, so the range must already hold
        // after prepareToPlay.
        const float phase = k.getReportedPhase();
        ASSERT_TRUE (phase >= 0.0f && phase <= 1.0f) << phase;
        for (int ch = 0; ch < 2; ++ch)
        {
            const float f = k.getReportedFrequency (ch);
            ASSERT_TRUE (f >= 100.0f && f <= 10000.0f) << f;
        }
    });
}

TEST (EditorReadingsAcrossThreads, MultibandMetersAreWholeValues)
{
    MultibandEffectProcessor p;
    float reduction[6], level[6];
    readWhileProcessing (p,
                         R"({"numBands":2,"bands":[{"low":100,"high":800,"threshold":-40,"ratio":8},
                                                   {"low":800,"high":6000,"threshold":-40,"ratio":8}]})",
                         [&] {
                             p.getBandMeters (reduction, level);
                             for (int b = 0; b < 6; ++b)
                             {
                                 ASSERT_TRUE (std::isfinite (reduction[b]) && reduction[b] >= 0.0f) << b;
                                 ASSERT_TRUE (std::isfinite (level[b]) && level[b] <= 12.0f) << b;
                             }
                         });
    p.getBandMeters (reduction, level);
    EXPECT_GT (reduction[0], 1.0f) << "a loud 220 Hz tone is compressed in its band";
    // Two bands are in use, so index 2 is the first idle one: it must read 0 dB reduction and a
    // level of -120.
    EXPECT_EQ (reduction[2], 0.0f) << "an unused band reads no reduction";
    EXPECT_EQ (level[2], -120.0f);
}
