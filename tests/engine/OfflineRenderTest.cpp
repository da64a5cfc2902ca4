#include "engine/EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using VirodadTest::LockHolder;
using VirodadTest::ToneEngine;

constexpr double sampleRate = 48000.0;

// Drives the engine offline as an export does: block after block on the
// calling thread, each block copied into one long result. `beforeBlock` runs
// around each block and may hold the engine busy while it does.
juce::AudioBuffer<float>
renderOffline (HostAudioProcessor& engine, const std::vector<int>& blockSizes,
               const std::function<void (int block, const std::function<void()>& render)>& around = {})
{
    int total = 0;
    int largest = 1;
    for (const auto n : blockSizes)
    {
        total += n;
        largest = std::max (largest, n);
    }

    engine.prepareToPlay (sampleRate, largest);
    juce::AudioBuffer<float> result (2, total);
    juce::MidiBuffer midi;
    int position = 0;

    for (int b = 0; b < (int)blockSizes.size(); ++b)
    {
        const int n = blockSizes[(size_t)b];
        juce::AudioBuffer<float> block (2, n);
        const auto render = [&] { engine.processBlock (block, midi); };
        if (around)
            around (b, render);
        else
            render();

        for (int ch = 0; ch < 2; ++ch)
            result.copyFrom (ch, position, block, ch, 0, n);
        position += n;
    }
    return result;
}

TEST (OfflineRender, UnevenBlocksGiveTheSourceSampleForSample)
{
    ToneEngine engine;
    engine.level = 0.25f;
    const auto result = renderOffline (engine, {256, 100, 1, 643});

    ASSERT_EQ (result.getNumSamples(), 1000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (result.getSample (ch, i), 0.25f) << "channel " << ch << " sample " << i;
    EXPECT_EQ (engine.blocksCompleted.load(), 4u);
}

// Four blocks of 64 at 48 kHz; the third is skipped because the engine is
// busy. The declicker's time constant is 1.5 ms = 72 samples, so a step s
// decays as s * e^(-i/72): the skipped block falls from 0.5 as 0.5 e^(-i/72),
// and the next climbs back as 0.5 - (0.5 - 0.5 e^(-63/72)) e^(-j/72).
TEST (OfflineRender, ABlockSkippedMidRenderFadesOutAndBackIn)
{
    ToneEngine engine;
    engine.level = 0.5f;
    const auto result = renderOffline (engine, {64, 64, 64, 64},
                                       [&] (int block, const std::function<void()>& render)
                                       {
                                           if (block != 2)
                                               return render();
                                           LockHolder projectLoad (engine.getEngineLock());
                                           render();
                                       });

    const struct
    {
        int sample;
        float expected;
    } cases[] = {
        {0, 0.5f},          {127, 0.5f},                            // before: the tone
        {128, 0.5f},        {129, 0.49310356f}, {130, 0.48630224f}, // skipped: 0.5 e^(-i/72)
        {138, 0.43516236f}, {191, 0.20843101f},                     // i = 10, i = 63
        {192, 0.20843101f}, {193, 0.21245259f}, {202, 0.24624030f}, // back: j = 0, 1, 10
        {255, 0.37845596f},                                         // j = 63
    };
    for (int ch = 0; ch < 2; ++ch)
        for (const auto& c : cases)
            EXPECT_NEAR (result.getSample (ch, c.sample), c.expected, 2.0e-6f)
                << "channel " << ch << " sample " << c.sample;

    EXPECT_EQ (engine.blocksCompleted.load(), 3u) << "the skipped block is not counted";
}
} // namespace
