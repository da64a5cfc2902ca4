/*
 * Feeds known signals through VisualizerEffectProcessor and compares its spectra, spectrogram
 * rows, meters, scope and stereo history with values worked out by hand. Settings go in through
 * setState first, then prepareToPlay fixes the rate, then processBlock is called block by block
 * and the getters are read. Block counts are chosen to land on or cross the 2048-sample transform,
 * so changing a block size also changes the expected row counts and levels.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/framework/BuiltInProcessorFactories.h"
#include "effects/processors/VisualizerEffectProcessor.h"

#include <gtest/gtest.h>

using EffectTest::object;

namespace
{
constexpr double rate = 48000.0;
using V = VisualizerEffectProcessor;

// The right value is written only when a second channel exists, and further channels keep what
// they held.
void fillConstant (juce::AudioBuffer<float>& b, float left, float right)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        b.setSample (0, i, left);
        if (b.getNumChannels() > 1)
            b.setSample (1, i, right);
    }
}

// Bin 100 of the 2048-point transform at 48 kHz: 2343.75 Hz.
constexpr double binHundred = 100.0 * rate / V::fftSize;
} // namespace

TEST (VisualizerState, ReadsOlderSizesAndLimits)
{
    // The old sizeMode 2 turns into a width of 390 and 0 into 0, while a state with neither key
    // gets 190. When both keys are present extraWidth wins and is then capped, so 700 becomes 600.
    const auto wide = VisualizerState::fromVar (object ({{"sizeMode", 2}}));
    EXPECT_EQ (wide.extraWidth, 390);
    const auto written = wide.toVar();
    EXPECT_EQ ((int)written["extraWidth"], 390);
    EXPECT_FALSE (written.hasProperty ("sizeMode"));
    // A key added to or dropped from toVar fails here, so the saved format cannot change
    // unnoticed.
    EXPECT_EQ (EffectTest::keysOf (written),
               juce::StringArray ({"enabled", "displayMode", "channelMode", "extraWidth", "smoothing"}));

    EXPECT_EQ (VisualizerState::fromVar (object ({{"sizeMode", 0}})).extraWidth, 0);
    EXPECT_EQ (VisualizerState::fromVar (object ({})).extraWidth, 190);
    EXPECT_EQ (VisualizerState::fromVar (object ({{"extraWidth", 700}, {"sizeMode", 0}})).extraWidth, 600);

    // Out-of-range values are pulled to the nearest limit. Smoothing must stay below 1: as the
    // base of the fall factor, 1 would give 1 for any exponent and a spectrum would never fall.
    const auto limited =
        VisualizerState::fromVar (object ({{"displayMode", 9}, {"channelMode", -1}, {"smoothing", 1.0}}));
    EXPECT_EQ (limited.displayMode, 5);
    EXPECT_EQ (limited.channelMode, 0);
    EXPECT_FLOAT_EQ (limited.smoothing, 0.99f);
}

TEST (VisualizerEffect, OutputAlwaysEqualsInput)
{
    auto factory = builtInEffectProcessorFactory ("visualizer");
    ASSERT_TRUE (factory);
    auto p = factory();
    p->setState (object ({{"channelMode", 1}, {"smoothing", 0.3}}));
    // 300 does not divide 2048, so transforms fall due in the middle of blocks. The 20 blocks give
    // 6000 samples, enough for two full transforms.
    p->prepareToPlay (rate, 300);
    juce::AudioBuffer<float> b (3, 300), original (3, 300);
    // The fixed seed makes a failing run repeatable.
    juce::Random random (11);
    for (int block = 0; block < 20; ++block)
    {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 300; ++i)
                b.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        original.makeCopyOf (b);
        p->processBlock (b);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ (b.getSample (c, i), original.getSample (c, i));
    }
}

TEST (VisualizerEffect, SpectraRiseAndFallWithRateCorrectedSmoothing)
{
    // At 48 kHz and smoothing 0.8: rise 0.35^(44100/48000) = 0.381165 and
    // fall 0.8^(44100/48000) = 0.814637 per frame. A sine of amplitude 0.5 on
    // bin 100 reads 0.5 x 1023.5 / 2 / 512 = 0.49976 before smoothing (the
    // symmetric Hann window sums to 1023.5).
    V v;
    // Four blocks of 512 make exactly one 2048-sample transform, so each loop below yields one
    // spectrogram row.
    v.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> b (2, 512);
    for (int block = 0; block < 4; ++block)
    {
        // The offset block * 512 carries the sine on from the previous block. A phase jump at a
        // block edge would spread energy out of bin 100.
        EffectTest::fillSine (b, binHundred, rate, 0.5f, 0.0, block * 512LL);
        b.clear (1, 0, 512);
        v.processBlock (b);
    }
    EXPECT_EQ (v.getRowsWritten(), 1);
    EXPECT_EQ (v.nextSpectrogramRow(), 1);
    const float first = v.spectrumLeft()[100];
    // The spectrum starts at zero, so one rising frame reaches 0.618835 x 0.49976 = 0.3093.
    EXPECT_NEAR (first, (1.0 - 0.381165) * 0.49976, 0.001);
    EXPECT_EQ (v.spectrumRight()[100], 0.0f);
    // The row holds the mean of both channels, unsmoothed.
    EXPECT_NEAR (v.spectrogramRow (0)[100], 0.49976 / 2.0, 0.001);

    // 2048 zeros replace the whole analysed window, so the next frame reads exactly 0 and only the
    // fall factor acts on the old value.
    b.clear();
    for (int block = 0; block < 4; ++block)
        v.processBlock (b);
    EXPECT_EQ (v.getRowsWritten(), 2);
    EXPECT_NEAR (v.spectrumLeft()[100] / first, 0.814637, 1.0e-4);
    EXPECT_EQ (v.spectrogramRow (1)[100], 0.0f);
}

TEST (VisualizerEffect, MetersDecayWithTheirTimeConstant)
{
    V v;
    v.prepareToPlay (rate, 480);
    juce::AudioBuffer<float> b (2, 480);
    // d = exp(-480 / (48000 x 0.0325)) = 0.735141; the RMS moves by 1 - d.
    fillConstant (b, 0.5f, -1.0f);
    v.processBlock (b);
    // A constant signal has an RMS equal to its magnitude: 0.264859 x 0.5 = 0.132429 on the left
    // and 0.264859 x 1 on the right. The peak does not ease in but jumps to the magnitude at once.
    EXPECT_NEAR (v.getRmsLeft(), 0.132429f, 1.0e-5f);
    EXPECT_NEAR (v.getRmsRight(), 0.264859f, 1.0e-5f);
    EXPECT_FLOAT_EQ (v.getPeakRight(), 1.0f);
    // One second of silence: exp(-1 / 0.0325) = 4.336e-14.
    b.clear();
    // 100 blocks of 480 samples are 48000 samples, one second at this rate.
    for (int block = 0; block < 100; ++block)
        v.processBlock (b);
    // The ratio is tested because an absolute tolerance would accept almost anything at values
    // near 1e-14.
    EXPECT_NEAR (v.getPeakRight() / 4.336036e-14f, 1.0f, 1.0e-3f);
    EXPECT_NEAR (v.getPeakLeft() / 2.168018e-14f, 1.0f, 1.0e-3f);
}

TEST (VisualizerEffect, OneChannelIsAnalysedAsBoth)
{
    V v;
    v.prepareToPlay (rate, 256);
    juce::AudioBuffer<float> b (1, 256);
    // One period is 48 samples, so the crest at sample 12 lies inside the block and the peak comes
    // close to 0.7.
    EffectTest::fillSine (b, 1000.0, rate, 0.7f);
    v.processBlock (b);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (v.scopeLeft()[(size_t)i], v.scopeRight()[(size_t)i]);
    EXPECT_EQ (v.scopeWriteIndex(), 256);
    EXPECT_EQ (v.getPeakLeft(), v.getPeakRight());
    EXPECT_GT (v.getPeakLeft(), 0.69f);
}

TEST (VisualizerEffect, HeldAnalysisLockSkipsOnlyTheAnalysis)
{
    V v;
    v.prepareToPlay (rate, 128);
    juce::AudioBuffer<float> b (2, 128);
    fillConstant (b, 0.3f, 0.3f);
    // Holding the lock here stands in for a reader busy with the analysis data. processBlock must
    // go on without waiting, so the scope stays empty while the meters and the stereo history
    // still advance.
    ASSERT_TRUE (v.tryLockAnalysis());
    v.processBlock (b);
    EXPECT_EQ (v.scopeWriteIndex(), 0);
    EXPECT_EQ (v.scopeLeft()[0], 0.0f);
    EXPECT_FLOAT_EQ (v.getPeakLeft(), 0.3f);
    EXPECT_EQ (v.getStereoHistoryReady(), 128);
    // Still locked: processBlock must not release a lock it did not take.
    EXPECT_FALSE (v.tryLockAnalysis());
    v.unlockAnalysis();
    v.processBlock (b);
    // Only the second block is in the scope. The samples of the skipped one are dropped, not
    // caught up later.
    EXPECT_EQ (v.scopeWriteIndex(), 128);
}

TEST (VisualizerEffect, StereoHistoryKeepsRightFirstAndTheNewestThatFit)
{
    // At 1 kHz the history holds one second: 1000 samples.
    V v;
    // Two blocks fill 800 of the 1000 places. The third holds 800 to 1199, of which 800 to 999 are
    // lost.
    v.prepareToPlay (1000.0, 400);
    juce::AudioBuffer<float> b (2, 400);
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < 400; ++i)
        {
            b.setSample (0, i, (float)(block * 400 + i));
            b.setSample (1, i, -(float)(block * 400 + i));
        }
        v.processBlock (b);
    }
    juce::AudioBuffer<float> out (2, 2000);
    ASSERT_EQ (v.drainStereoHistory (out), 1000);
    // Output channel 0 carries the right input, which is the negated ramp, so the sign tells the
    // channels apart.
    EXPECT_EQ (out.getSample (0, 0), -0.0f);
    EXPECT_EQ (out.getSample (1, 799), 799.0f);
    EXPECT_EQ (out.getSample (0, 799), -799.0f);
    // The third block found room for 200: its newest 200 samples.
    EXPECT_EQ (out.getSample (1, 800), 1000.0f);
    EXPECT_EQ (out.getSample (1, 999), 1199.0f);

    // Mono: both channels the mix; a buffer marked clear pushes zeros.
    V m;
    m.setState (object ({{"channelMode", 1}}));
    m.prepareToPlay (1000.0, 100);
    juce::AudioBuffer<float> block (2, 100);
    fillConstant (block, 0.25f, -0.75f);
    // The mix is (0.25 - 0.75) / 2 = -0.25.
    m.processBlock (block);
    block.clear();
    m.processBlock (block);
    ASSERT_EQ (m.drainStereoHistory (out), 200);
    EXPECT_EQ (out.getSample (0, 0), -0.25f);
    EXPECT_EQ (out.getSample (1, 99), -0.25f);
    EXPECT_EQ (out.getSample (0, 150), 0.0f);
}

TEST (VisualizerEffect, ProcessingIsRealtimeSafe)
{
    V v;
    v.prepareToPlay (rate, 128);
    juce::AudioBuffer<float> b (2, 128), drained (2, 4096);
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 200; ++block)
        {
            EffectTest::fillSine (b, 440.0, rate, 0.5f, 0.0, block * 128LL);
            v.processBlock (b);
        }
        // The counts are read while the checker is still in scope, and the expectations run after
        // it ends, so their own allocations are not counted.
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    // 200 x 128 = 25600 samples hold 12 full transforms (24576), with 1024 samples left over.
    EXPECT_EQ (v.getRowsWritten(), 12);
    EXPECT_EQ (v.drainStereoHistory (drained), 4096);
}
