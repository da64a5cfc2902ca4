/*
 * Tests the exciter kernel in its oversampled and direct modes, mostly by comparing output with a
 * copy of the input. The kernel works in place and may delay the signal, so such comparisons shift
 * by getLatencySamples(). Each test calls prepare before process, and some pass blocks longer than
 * the prepared size on purpose. Harmonics are measured with toneLevel, after the first half of the
 * signal has passed.
 */
#include "effects/dsp/ExciterKernel.h"
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Correlates the signal with a cosine and a sine at hz and scales the result to a peak amplitude,
// so a sine of 0.5 reads 0.5. This is exact when the window holds whole cycles: 4800 samples at 48
// kHz hold 1500 cycles of 15 kHz, and 500 of the 5 kHz tone, which therefore doesn't leak in.
double toneLevel (const juce::AudioBuffer<float>& b, int channel, int from, double hz, double sr)
{
    double re = 0.0, im = 0.0;
    for (int i = from; i < b.getNumSamples(); ++i)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * hz * i / sr;
        re += b.getSample (channel, i) * std::cos (w);
        im += b.getSample (channel, i) * std::sin (w);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (b.getNumSamples() - from);
}
} // namespace

TEST (ExciterKernel, ZeroAmountDelaysByTheReportedLatencyOnly)
{
    ExciterKernel k (ExciterKernel::oversampled);
    k.prepare (48000.0, 256, 2);
    k.setAmount (0.0f);
    const int latency = k.getLatencySamples();
    // A latency above zero also keeps the index latency - 1 below valid.
    ASSERT_GT (latency, 0);
    juce::AudioBuffer<float> b (2, 256);
    EffectTest::fillSine (b, 5000.0, 48000.0, 0.7f);
    const juce::AudioBuffer<float> in (b);
    k.process (b);
    // Compared for exact equality: at amount 0 the samples must pass through unchanged, only
    // later.
    for (int i = latency; i < 256; ++i)
        ASSERT_EQ (b.getSample (1, i), in.getSample (1, i - latency)) << i;
    EXPECT_EQ (b.getSample (0, latency - 1), 0.0f);
}

TEST (ExciterKernel, DirectModeAtZeroLimitsToEight)
{
    ExciterKernel k (ExciterKernel::direct);
    k.prepare (48000.0, 64, 1);
    EXPECT_EQ (k.getLatencySamples(), 0);
    // NaN and negative amounts both act as 0, where the signal passes except for the limit.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), -1.0f})
    {
        k.setAmount (bad);
        juce::AudioBuffer<float> b (1, 3);
        b.setSample (0, 0, 12.0f);
        b.setSample (0, 1, -0.25f);
        b.setSample (0, 2, std::numeric_limits<float>::infinity());
        k.process (b);
        EXPECT_EQ (b.getSample (0, 0), 8.0f);
        EXPECT_EQ (b.getSample (0, 1), -0.25f);
        // Infinity becomes silence instead of being limited to 8 as the finite 12 is.
        EXPECT_EQ (b.getSample (0, 2), 0.0f);
    }
}

TEST (ExciterKernel, HighSineGainsOddHarmonicsLowSineStaysClean)
{
    const double sr = 48000.0;
    for (int mode : {ExciterKernel::oversampled, ExciterKernel::direct})
    {
        ExciterKernel k (mode);
        k.prepare (sr, 512, 1);
        k.setAmount (3.0f); // limited to 1
        k.reset();
        juce::AudioBuffer<float> high (1, 9600);
        EffectTest::fillSine (high, 5000.0, sr, 0.5f);
        k.process (high);
        // The third harmonic of 5 kHz is 15 kHz, still below half the sample rate, so it shows up
        // in both modes.
        EXPECT_GT (toneLevel (high, 0, 4800, 15000.0, sr), 0.01) << mode;

        ExciterKernel clean (mode);
        clean.prepare (sr, 512, 1);
        clean.setAmount (1.0f);
        clean.reset();
        juce::AudioBuffer<float> low (1, 9600);
        // 400 Hz lies far below the 3 kHz corner, so even the full amount should leave it nearly
        // untouched.
        EffectTest::fillSine (low, 400.0, sr, 0.3f);
        const juce::AudioBuffer<float> in (low);
        clean.process (low);
        const int shift = clean.getLatencySamples();
        double diff = 0.0;
        // The input is read shift samples earlier, or the delay alone would count as a difference.
        for (int i = 4800; i < 9600; ++i)
            diff = std::max (diff, (double)std::abs (low.getSample (0, i) - in.getSample (0, i - shift)));
        EXPECT_LT (diff, 0.01) << mode;
    }
}

TEST (ExciterKernel, LongBlocksAreSlicedWithTheSameResult)
{
    ExciterKernel once (ExciterKernel::oversampled), sliced (ExciterKernel::oversampled);
    once.prepare (48000.0, 64, 2);
    sliced.prepare (48000.0, 64, 2);
    once.setAmount (0.8f);
    sliced.setAmount (0.8f);
    once.reset();
    sliced.reset();
    juce::AudioBuffer<float> a (2, 256);
    EffectTest::fillSine (a, 6000.0, 48000.0, 0.6f);
    juce::AudioBuffer<float> b (a);
    // 256 samples are four times the prepared 64, so the kernel has to split the block itself and
    // keep its state across the pieces.
    once.process (a);
    for (int start = 0; start < 256; start += 64)
    {
        // The view refers to b's own memory, so each slice is processed in place and b ends up
        // holding the whole result.
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, 64);
        sliced.process (view);
    }
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}

TEST (ExciterKernel, ChannelCountMismatchesAreHandled)
{
    ExciterKernel k (ExciterKernel::oversampled);
    k.prepare (48000.0, 128, 2);
    k.setAmount (1.0f);
    juce::AudioBuffer<float> b (3, 128);
    EffectTest::fillSine (b, 6000.0, 48000.0, 0.5f);
    const juce::AudioBuffer<float> in (b);
    k.process (b);
    // Prepared for two channels, the kernel leaves a third alone, without even the delay.
    EXPECT_EQ (b.getSample (2, 77), in.getSample (2, 77));
    juce::AudioBuffer<float> mono (1, 128);
    EffectTest::fillSine (mono, 6000.0, 48000.0, 0.5f);
    k.process (mono);
    EXPECT_TRUE (EffectTest::allFinite (mono));
}

TEST (ExciterKernel, FilterRateAndCorner)
{
    ExciterKernel over (ExciterKernel::oversampled);
    over.prepare (48000.0, 64, 2);
    // The filter runs at four times the sample rate when oversampled: 4 x 48000 = 192000.
    EXPECT_FLOAT_EQ (over.filterRate(), 192000.0f);
    EXPECT_FLOAT_EQ (over.cornerHz(), 3000.0f);
    ExciterKernel direct (ExciterKernel::direct);
    direct.prepare (6000.0, 64, 2);
    // At a 6 kHz rate a 3 kHz corner would sit exactly at half the rate, so it is lowered to 0.45
    // x 6000 = 2700.
    EXPECT_FLOAT_EQ (direct.cornerHz(), 2700.0f);
}

TEST (ExciterKernel, ProcessNeitherAllocatesNorLocks)
{
    for (int mode : {ExciterKernel::oversampled, ExciterKernel::direct})
    {
        ExciterKernel k (mode);
        k.prepare (48000.0, 128, 2);
        k.setAmount (0.7f);
        // Blocks are four times the prepared size, so the splitting path is covered by the check
        // as well.
        juce::AudioBuffer<float> b (2, 512);
        EffectTest::fillSine (b, 4000.0, 48000.0, 0.5f);
        VirodadTest::RealtimeCounts counts;
        {
            VirodadTest::RealtimeChecker armed;
            for (int i = 0; i < 10; ++i)
                k.process (b);
            counts = armed.counts();
        }
        EXPECT_TRUE (counts.clean()) << counts.allocations << " allocations";
    }
}
