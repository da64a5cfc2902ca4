/*
 * Feeds synthetic blocks to four dynamics kernels and checks the samples, meters and filter gains
 * that come back. Each test builds its own kernel, so no state passes between tests, but within
 * one test a kernel carries its state from one process call to the next. Kernels that render audio
 * are prepared with the sample rate first.
 */
#include "TestSignals.h"
#include "effects/dsp/CrossoverFilterKernel.h"
#include "effects/dsp/LegacyOptoKernel.h"
#include "effects/dsp/OptoCompressorEngine.h"
#include "effects/dsp/VcaCompressorKernel.h"

#include <gtest/gtest.h>

#include <limits>

TEST (LegacyOptoKernel, SilenceStaysSilentWithFloorMeters)
{
    LegacyOptoKernel k;
    k.prepare (48000.0);
    k.setLimitMode (true);
    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    k.process (b);
    EXPECT_EQ (b.getMagnitude (0, 256), 0.0f);
    EXPECT_FLOAT_EQ (k.meters().inputDb, -60.0f);
    EXPECT_FLOAT_EQ (k.meters().outputDb, -60.0f);
    EXPECT_FLOAT_EQ (k.meters().reductionDb, 0.0f);
}

TEST (LegacyOptoKernel, ThresholdCurveOfBothModes)
{
    LegacyOptoKernel k;
    k.setLimitMode (true);
    k.setThreshold (0.0f);
    EXPECT_FLOAT_EQ (k.thresholdDb(), -12.0f);
    k.setLimitMode (false);
    k.setThreshold (1.0f);
    EXPECT_FLOAT_EQ (k.thresholdDb(), -45.0f); // -45.5 clamped
    // With limit mode off the curve starts at -13 dB and falls by 32.5 dB to -45.5, which the -45
    // dB floor catches.
    k.setThreshold (0.0f);
    EXPECT_NEAR (k.thresholdDb(), -13.0f, 1e-5f);
}

TEST (LegacyOptoKernel, ShortSidechainIsIgnored)
{
    LegacyOptoKernel k;
    k.prepare (48000.0);
    // A sidechain must cover the block: 64 samples against 128 leave it unused, while a single
    // channel of full length is enough for a stereo block.
    juce::AudioBuffer<float> b (2, 128), shortSide (1, 64), side (1, 128);
    EffectTest::fillSine (b, 440.0, 48000.0, 0.5f);
    shortSide.clear();
    side.clear();
    k.process (b, &shortSide);
    EXPECT_FALSE (k.meters().sidechainUsed);
    k.process (b, &side);
    EXPECT_TRUE (k.meters().sidechainUsed);
}

TEST (LegacyOptoKernel, LoudInputInLimitModeIsReduced)
{
    LegacyOptoKernel k;
    k.prepare (48000.0);
    k.setLimitMode (true);
    k.setThreshold (0.5f); // -27 dB
    juce::AudioBuffer<float> b (2, 4800);
    EffectTest::fillSine (b, 200.0, 48000.0, 0.9f);
    k.process (b);
    // The 0.9 peak is about -0.9 dB, some 26 dB above the threshold, and 4800 samples last 100 ms.
    // A gain of 0.3 is about -10.5 dB, so the two limits ask for much the same.
    EXPECT_GT (k.meters().reductionDb, 10.0f);
    EXPECT_LT (k.meters().gain, 0.3f);
    EXPECT_LE (b.getMagnitude (0, 4800), 1.0f);
}

TEST (VcaCompressorKernel, MakeupRampOverrideReachesTargetAfterExactlyThatManySamples)
{
    VcaCompressorKernel k;
    k.prepare (48000.0);
    juce::AudioBuffer<float> b (1, 128);
    b.clear();
    k.process (b); // primes the ramp at 0 dB
    k.setMakeupGainDb (20.0f);
    k.setGainRampLength (64);
    for (int i = 0; i < 128; ++i)
        b.setSample (0, i, 0.001f);
    k.process (b);
    // 20 dB is a factor of 10. Index 62 is the 63rd sample and still on the way up; index 63 is
    // the 64th and must sit on the target.
    EXPECT_LT (b.getSample (0, 62), 0.001f * 10.0f);
    EXPECT_FLOAT_EQ (b.getSample (0, 63), 0.001f * 10.0f);
    EXPECT_FLOAT_EQ (b.getSample (0, 127), 0.001f * 10.0f);
}

TEST (VcaCompressorKernel, DetectsOnTwelveChannelsAndGainsAllTwenty)
{
    VcaCompressorKernel k;
    k.prepare (48000.0);
    k.setThreshold (1.0f);
    juce::AudioBuffer<float> b (20, 2048);
    b.clear();
    juce::AudioBuffer<float> loud (1, 2048);
    EffectTest::fillSine (loud, 300.0, 48000.0, 0.9f);
    for (int c = 12; c < 20; ++c)
        b.copyFrom (c, 0, loud, 0, 0, 2048);
    k.process (b);
    EXPECT_FLOAT_EQ (k.meters().reductionDb, 0.0f); // channels 12..19 are not detected
    EXPECT_EQ (b.getSample (19, 100), loud.getSample (0, 100));

    // Processing is in place, so the loud channels are copied afresh. Channel 0 is now loud too
    // and lies among the twelve detected, and the gain it causes must also reach channel 19.
    b.copyFrom (0, 0, loud, 0, 0, 2048);
    for (int c = 12; c < 20; ++c)
        b.copyFrom (c, 0, loud, 0, 0, 2048);
    k.process (b);
    EXPECT_GT (k.meters().reductionDb, 3.0f);
    EXPECT_EQ (b.getSample (19, 2000), b.getSample (0, 2000));
    EXPECT_LT (std::abs (b.getSample (19, 2000)), std::abs (loud.getSample (0, 2000)));
}

TEST (CrossoverFilterKernel, FrequencyIsClampedAndLowPassIsHalfPowerAtItsCorner)
{
    CrossoverFilterKernel k;
    k.prepare (44100.0);
    // The upper limit is 0.49 of the sample rate, 44100 x 0.49 = 21609 Hz, which keeps the corner
    // below Nyquist.
    k.setFrequency (30000.0f);
    EXPECT_FLOAT_EQ (k.getFrequency(), 21609.0f);
    k.setFrequency (5.0f);
    EXPECT_FLOAT_EQ (k.getFrequency(), 10.0f);
    k.setFrequency (1000.0f);
    EXPECT_NEAR (biquadMagnitudeAt (k.lowPass, 1000.0f, 44100.0), 0.70710678f, 1e-4f);
    EXPECT_NEAR (biquadMagnitudeAt (k.highPass, 1000.0f, 44100.0), 0.70710678f, 1e-4f);
    EXPECT_NEAR (biquadMagnitudeAt (k.allPass, 300.0f, 44100.0), 1.0f, 1e-4f);
    EXPECT_NEAR (biquadMagnitudeAt (k.lowPass, 20.0f, 44100.0), 1.0f, 1e-3f);
}

TEST (OptoCompressorEngine, ReducesLoudInputAndPublishesItsGain)
{
    OptoCompressorEngine e;
    e.prepare (48000.0);
    EXPECT_FLOAT_EQ (e.publishedGain(), 1.0f);
    EXPECT_FLOAT_EQ (e.publishedInputDb(), -60.0f);
    e.setPeakReduction (1.0f);                                 // -45 dB
    e.setColour (std::numeric_limits<float>::quiet_NaN()); // ignored
    juce::AudioBuffer<float> b (2, 9600);
    EffectTest::fillSine (b, 200.0, 48000.0, 0.5f);
    e.beginBlock();
    e.process (b);
    e.endBlock();
    EXPECT_LT (e.publishedGain(), 0.2f);
    // The published level is an RMS: a sine of peak 0.5 gives 0.354, about -9 dB.
    EXPECT_NEAR (e.publishedInputDb(), 20.0f * std::log10 (0.5f / std::sqrt (2.0f)), 1.0f);
    EXPECT_TRUE (EffectTest::allFinite (b));
}
