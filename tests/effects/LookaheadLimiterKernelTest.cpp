/*
 * Runs a lookahead limiter kernel on sines, a single peak and silence, and checks its delay, its
 * gain curve and its ceiling. The usual path is prepare, then the settings, then process in place,
 * where the output is the input one lookahead later, times the gain. Delay and gain carry over
 * between blocks, so several tests feed consecutive blocks and judge the later ones.
 */
#include "effects/dsp/LookaheadLimiterKernel.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
// The amplitude of a steady sine from its mean square.
float sineAmplitude (const juce::AudioBuffer<float>& b, int channel, int start, int count)
{
    // A sine of amplitude A has a mean square of A * A / 2, hence the factor 2. It needs whole
    // periods: 480 samples at a quarter of the rate are 120 of them.
    double sum = 0.0;
    for (int i = start; i < start + count; ++i)
        sum += (double)b.getSample (channel, i) * b.getSample (channel, i);
    return (float)std::sqrt (2.0 * sum / count);
}
} // namespace

TEST (LookaheadLimiterKernel, UnpreparedPassesUnchanged)
{
    LookaheadLimiterKernel k;
    juce::AudioBuffer<float> b (2, 64);
    // An amplitude of 2 is well over full scale, and sample 17 is about 1.59, so limiting of any
    // kind would show.
    EffectTest::fillSine (b, 1000.0, 48000.0, 2.0f);
    juce::AudioBuffer<float> copy (b);
    k.process (b);
    EXPECT_EQ (b.getSample (0, 17), copy.getSample (0, 17));
    EXPECT_FLOAT_EQ (k.currentGain(), 1.0f);
}

TEST (LookaheadLimiterKernel, QuietSignalComesOutDelayedByTheLookahead)
{
    LookaheadLimiterKernel k;
    k.prepare (48000.0, 512);
    k.setCeilingDb (0.0f);
    k.setLookaheadMs (1.5f);
    // 1.5 ms * 48 samples per ms = 72.
    const int L = LookaheadLimiterKernel::lookaheadSamples (1.5f, 48000.0);
    ASSERT_EQ (L, 72);
    juce::AudioBuffer<float> in (2, 512);
    EffectTest::fillSine (in, 700.0, 48000.0, 0.8f);
    juce::AudioBuffer<float> b (in);
    k.process (b);
    for (int i = 0; i < L; ++i)
        ASSERT_EQ (b.getSample (0, i), 0.0f);
    for (int i = L; i < 512; ++i)
        ASSERT_EQ (b.getSample (1, i), in.getSample (1, i - L)) << i;
    EXPECT_EQ (k.currentGain(), 1.0f);
}

TEST (LookaheadLimiterKernel, SinglePeakMeetsTheCeilingWithALinearFadeBeforeIt)
{
    LookaheadLimiterKernel k;
    k.prepare (44100.0, 512);
    // With true peak off, the lone sample counts as exactly 1.0, with no interpolated values
    // around it to ask for another gain.
    k.setTruePeak (false);
    const float ceiling = k.setCeilingDb (-6.0f);
    // 66.15 samples come out as 66.
    const int L = LookaheadLimiterKernel::lookaheadSamples (1.5f, 44100.0);
    ASSERT_EQ (L, 66);

    juce::AudioBuffer<float> b (1, 512);
    b.clear();
    for (int i = 0; i < 512; ++i)
        b.setSample (0, i, 0.25f); // a steady bed shows the gain
    b.setSample (0, 200, 1.0f);
    k.process (b);

    for (int i = 0; i < 512; ++i)
        ASSERT_LE (std::abs (b.getSample (0, i)), ceiling + 1e-6f);
    // The peak of 1.0 leaves at 266, scaled by about 0.501; the bed of 0.25 lies below the ceiling
    // and would need no reduction of its own.
    EXPECT_NEAR (b.getSample (0, 200 + L), ceiling, 1e-4f);
    // Before the peak leaves the delay the gain falls on a straight line.
    const float g1 = b.getSample (0, 200 + L - 40) / 0.25f, g2 = b.getSample (0, 200 + L - 30) / 0.25f,
                g3 = b.getSample (0, 200 + L - 20) / 0.25f;
    // Equal steps alone would also fit a constant gain, so the fall is checked first.
    EXPECT_GT (g1, g2);
    EXPECT_NEAR (g1 - g2, g2 - g3, 1e-4f);
    // Afterwards it recovers through the release.
    EXPECT_GT (b.getSample (0, 511), b.getSample (0, 200 + L + 1));
}

TEST (LookaheadLimiterKernel, TruePeakCatchesPeaksBetweenSamples)
{
    // A quarter-rate sine at 45 degrees: every sample sits at 0.707 of the peak.
    const double sr = 48000.0;
    for (bool truePeak : {false, true})
    {
        LookaheadLimiterKernel k;
        k.prepare (sr, 480);
        k.setTruePeak (truePeak);
        const float ceiling = k.setCeilingDb (-6.0f);
        juce::AudioBuffer<float> b (2, 480);
        for (int block = 0; block < 20; ++block)
        {
            EffectTest::fillSine (b, sr / 4.0, sr, 0.9f, juce::MathConstants<double>::pi / 4.0, block * 480LL);
            k.process (b);
            for (int i = 0; i < 480; ++i)
                ASSERT_LE (std::abs (b.getSample (0, i)), ceiling);
        }
        // Only the last block is measured, once the gain has settled. With samples held at the
        // ceiling, the wave between them reaches about 1.41 times the ceiling, hence the bound of
        // 1.2 below.
        const float amplitude = sineAmplitude (b, 0, 0, 480);
        if (truePeak)
            EXPECT_LE (amplitude, ceiling * 1.005f);
        else
            EXPECT_GT (amplitude, ceiling * 1.2f); // sample peaks alone let the true peak through
    }
}

TEST (LookaheadLimiterKernel, ChannelsPastTwelvePassUntouchedAndUndelayed)
{
    LookaheadLimiterKernel k;
    k.prepare (48000.0, 256);
    juce::AudioBuffer<float> b (14, 256);
    EffectTest::fillSine (b, 500.0, 48000.0, 0.5f);
    juce::AudioBuffer<float> in (b);
    k.process (b);
    EXPECT_EQ (b.getSample (12, 10), in.getSample (12, 10));
    EXPECT_EQ (b.getSample (13, 200), in.getSample (13, 200));
    EXPECT_EQ (b.getSample (11, 10), 0.0f); // delayed
    // The twelfth channel is the last one delayed: 100 - 72 = 28.
    EXPECT_EQ (b.getSample (11, 100), in.getSample (11, 28));
}

// A channel that drops out for a block and comes back must not replay the
// delayed audio it held when it left.
TEST (LookaheadLimiterKernel, AChannelThatComesBackStartsFromSilence)
{
    LookaheadLimiterKernel k;
    k.prepare (48000.0, 256);
    k.setCeilingDb (0.0f);
    const int L = LookaheadLimiterKernel::lookaheadSamples (1.5f, 48000.0);
    juce::AudioBuffer<float> stereo (2, 256);
    EffectTest::fillSine (stereo, 700.0, 48000.0, 0.5f);
    k.process (stereo);
    juce::AudioBuffer<float> mono (1, 256);
    EffectTest::fillSine (mono, 700.0, 48000.0, 0.5f);
    // Channel 1 still holds its last 72 samples from the stereo block while only channel 0 is
    // processed.
    k.process (mono);
    juce::AudioBuffer<float> back (2, 256);
    back.clear();
    k.process (back);
    for (int i = 0; i < L; ++i)
        ASSERT_EQ (back.getSample (1, i), 0.0f) << "the returning channel replayed its old tail at " << i;
    // Sample 36 comes from the mono block. Without this check, a kernel that emptied all channels
    // on a change of count would pass too.
    EXPECT_NE (back.getSample (0, L / 2), 0.0f) << "channel 0 keeps its delayed audio";
}

TEST (LookaheadLimiterKernel, CeilingAtMinus100dBClipsAtTheFloor)
{
    LookaheadLimiterKernel k;
    k.prepare (48000.0, 256);
    // The returned linear ceiling is exactly 0 here, not the 0.00001 that -100 dB works out to, so
    // the kernel must cope with a ceiling of zero.
    EXPECT_EQ (k.setCeilingDb (-100.0f), 0.0f);
    juce::AudioBuffer<float> b (2, 256);
    EffectTest::fillSine (b, 500.0, 48000.0, 0.5f);
    k.process (b);
    EXPECT_LE (b.getMagnitude (0, 256), 1e-4f);
}
