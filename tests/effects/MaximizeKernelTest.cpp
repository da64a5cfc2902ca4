/*
 * Drives the stereo kernel directly with sines, noise and single samples, and checks its output,
 * delay readings, sample rate and ring length. In the audio tests a kernel gets its amounts, then
 * prepare, then sound, either as a whole buffer or as one left and right sample at a time. The
 * level checks share a helper that measures a settled sine. The last test runs two kernels side by
 * side and needs equal bits from the sample path and the block path.
 */
#include "effects/dsp/MaximizeKernel.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Runs one second at 48 kHz and takes the left channel's peak over the second half, so the
// filters' start-up transient stays out of the reading. The kernel must already be prepared for 48
// kHz.
float peakAfterSettling (MaximizeKernel& k, double hz, float amplitude)
{
    juce::AudioBuffer<float> b (2, 48000);
    EffectTest::fillSine (b, hz, 48000.0, amplitude);
    k.processBuffer (b);
    return b.getMagnitude (0, 24000, 24000);
}
} // namespace

TEST (MaximizeKernel, ZeroAmountsPassTheInputExactly)
{
    MaximizeKernel k;
    k.setLowAmount (0.0f);
    k.setHighAmount (0.0f);
    k.prepare (48000.0, 512, 2);
    juce::AudioBuffer<float> b (2, 1024);
    EffectTest::fillSine (b, 3000.0, 48000.0, 0.8f);
    const juce::AudioBuffer<float> in (b);
    k.processBuffer (b);
    // Equality is exact and starts at sample 0, so bands that merely sum back to almost the input
    // would fail here.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (b.getSample (1, i), in.getSample (1, i)) << i;
}

TEST (MaximizeKernel, LowAmountLiftsTheLowBandOnly)
{
    MaximizeKernel low;
    low.setLowAmount (1.0f);
    low.setHighAmount (0.0f);
    low.prepare (48000.0, 512, 2);
    // The shelved, saturated low band (about 2x) returns in place of the plain low
    // band, whose phase lags the input by about 119 degrees at 100 Hz: the sum
    // nearly cancels (worked out from the filter responses: 0.0157).
    EXPECT_NEAR (peakAfterSettling (low, 100.0, 0.1f), 0.0157f, 0.004f);
    EXPECT_EQ (low.delayWhole(), 0);
    EXPECT_FLOAT_EQ (low.delayFraction(), 0.0f);

    // A 1 kHz sine lies above the low band, so even a full low amount must leave its 0.1 peak
    // within 0.01.
    MaximizeKernel mid;
    mid.setLowAmount (1.0f);
    mid.setHighAmount (0.0f);
    mid.prepare (48000.0, 512, 2);
    EXPECT_NEAR (peakAfterSettling (mid, 1000.0, 0.1f), 0.1f, 0.01f);
}

TEST (MaximizeKernel, FullHighAmountDelaysTheLowBandByTwoMilliseconds)
{
    MaximizeKernel k;
    k.setHighAmount (1.0f);
    k.prepare (44100.0, 512, 2);
    float l = 0.0f, r = 0.0f;
    k.process (l, r);
    // Two milliseconds at 44100 Hz are 88.2 samples, reported as 88 whole samples and a fraction
    // of 0.2.
    EXPECT_EQ (k.delayWhole(), 88);
    EXPECT_NEAR (k.delayFraction(), 0.2f, 1e-4f);
}

TEST (MaximizeKernel, OutOfRangeRatesFallBackAndTheRingHasAFloor)
{
    MaximizeKernel k;
    k.prepare (4000.0, 64, 2);
    EXPECT_DOUBLE_EQ (k.getSampleRate(), 44100.0);
    // At the fallback rate 3 ms are 132.3 samples; with 8 more, rounded up, the ring has 141.
    EXPECT_EQ (k.ringLength(), 141);
    k.prepare (2.0e6, 64, 2);
    EXPECT_DOUBLE_EQ (k.getSampleRate(), 44100.0);
    // 8000 Hz is accepted as it is: 24 + 8 = 32 is raised to 64, where the fallback rate would
    // give 141.
    k.prepare (8000.0, 64, 2);
    EXPECT_EQ (k.ringLength(), 64);
    k.prepare (16000.0, 64, 2); // 48 + 8 = 56, raised to 64
    EXPECT_EQ (k.ringLength(), 64);
    k.prepare (18000.0, 64, 2); // 54 + 8 = 62, raised to 64
    EXPECT_EQ (k.ringLength(), 64);
    k.prepare (19000.0, 64, 2); // 57 + 8 = 65
    EXPECT_EQ (k.ringLength(), 65);
}

TEST (MaximizeKernel, NonFiniteSamplesAndAmountsNeverReachTheFilters)
{
    MaximizeKernel k;
    k.setLowAmount (0.8f);
    k.setHighAmount (0.8f);
    k.prepare (48000.0, 512, 2);
    k.setLowAmount (std::numeric_limits<float>::quiet_NaN());
    float l = std::numeric_limits<float>::quiet_NaN(), r = std::numeric_limits<float>::infinity();
    k.process (l, r);
    EXPECT_TRUE (std::isfinite (l) && std::isfinite (r));
    juce::AudioBuffer<float> b (2, 2048);
    EffectTest::fillSine (b, 200.0, 48000.0, 0.5f);
    // A filter or ring that had stored the NaN or infinity would keep returning it, so a finite
    // sine with a peak above 0.3 shows that the state stayed usable.
    k.processBuffer (b);
    EXPECT_TRUE (EffectTest::allFinite (b));
    EXPECT_GT (b.getMagnitude (0, 1024, 1024), 0.3f);
}

// A block at rest (both amounts at 0) gives what the samples one by one give,
// and leaves the filters and the ring as they leave them: amounts that rise
// after a rest, fall back to 0 and settle, in blocks of odd lengths, over
// noise with silence, signed zeros and non-finite samples in it.
TEST (MaximizeKernel, ABlockIsTheSamplesOneByOneToTheBit)
{
    for (const int blockSize : {1, 7, 128, 509})
    {
        MaximizeKernel single, block;
        for (auto* k : {&single, &block})
        {
            k->setLowAmount (0.0f);
            k->setHighAmount (0.0f);
            k->prepare (44100.0, 512, 2);
        }
        juce::Random random (5);
        std::vector<float> left ((size_t)blockSize), right ((size_t)blockSize);
        int differences = 0;
        for (int b = 0; b < 240000 / blockSize; ++b)
        {
            const int at = b * blockSize;
            // The amount changes only at block starts, so both kernels see it at the same sample.
            // With blocks of 509 the rise comes at 118 * 509 = 60062, not at 60000.
            const float amount = at < 60000 || at >= 120000 ? 0.0f : 0.6f;
            for (auto* k : {&single, &block})
            {
                k->setLowAmount (amount);
                k->setHighAmount (0.5f * amount);
            }
            for (int i = 0; i < blockSize; ++i)
            {
                const int t = at + i;
                // The last 3000 of every 9000 samples are silent.
                float v = (t / 3000) % 3 == 2 ? 0.0f : random.nextFloat() - 0.5f;
                if (t % 4001 == 0)
                    v = -0.0f;
                // This comes last, so at t = 0, a multiple of both numbers, the NaN replaces the
                // signed zero.
                if (t % 7919 == 0)
                    v = std::numeric_limits<float>::quiet_NaN();
                left[(size_t)i] = v;
                right[(size_t)i] = -0.5f * v;
            }
            std::vector<float> oneByOneL (left), oneByOneR (right);
            for (int i = 0; i < blockSize; ++i)
                single.process (oneByOneL[(size_t)i], oneByOneR[(size_t)i]);
            block.processBlock (left.data(), right.data(), blockSize);
            // The bytes are compared because == would call 0.0 and -0.0 equal and a NaN different
            // from itself. A frame counts once even if both channels differ.
            for (int i = 0; i < blockSize; ++i)
                differences += std::memcmp (&left[(size_t)i], &oneByOneL[(size_t)i], sizeof (float)) != 0
                               || std::memcmp (&right[(size_t)i], &oneByOneR[(size_t)i], sizeof (float)) != 0;
        }
        EXPECT_EQ (differences, 0) << "blocks of " << blockSize;
    }
}
