/*
 * Tests windowed-sinc interpolation from the mathematics upwards. The Bessel series and the kernel
 * are compared with known values, then the two precomputed tables with the properties they must
 * have, and last the readers with signals whose interpolated values are known. Further tests make
 * sure that reading does not allocate and that the stereo reader agrees with two single reads.
 */
#include "effects/dsp/SampleInterpolation.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace
{
namespace SI = SampleInterpolation;

TEST (SincKernels, TheBesselSeriesAndTheKernelShape)
{
    EXPECT_NEAR (SI::besselI0 (0.0), 1.0, 1e-15);
    EXPECT_NEAR (SI::besselI0 (5.0), 27.2398718, 1e-6);

    const double i0 = SI::besselI0 (5.0);
    EXPECT_DOUBLE_EQ (SI::kaiserSinc (0.0, 8.0, i0), 1.0);
    // From the half width of 8 outwards the kernel must be exactly zero, not just small.
    EXPECT_EQ (SI::kaiserSinc (8.0, 8.0, i0), 0.0);
    EXPECT_EQ (SI::kaiserSinc (-9.5, 8.0, i0), 0.0);
    for (double x : {0.3, 1.7, 4.25, 7.9})
        EXPECT_DOUBLE_EQ (SI::kaiserSinc (-x, 8.0, i0), SI::kaiserSinc (x, 8.0, i0));
    // sinc (0.5) = 2 / pi, times the window at r = 1/16.
    const double window = SI::besselI0 (5.0 * std::sqrt (1.0 - 1.0 / 256.0)) / i0;
    // With a half width of 8, r is 0.5 / 8 = 1/16, so the window takes the root of 1 - 1/256.
    EXPECT_NEAR (SI::kaiserSinc (0.5, 8.0, i0), 2.0 / M_PI * window, 1e-12);
}

TEST (SincKernels, PhaseZeroPicksTheSampleAndEveryPhaseHasUnitGain)
{
    const auto& rows = SI::polyphaseTable.rows;
    // Tap 7 sits on the sample at the read index, with seven taps before it and eight after. Row
    // 128 stands for a fraction of 1 and so picks the next sample, tap 8.
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR (rows[0][(size_t)k], k == 7 ? 1.0f : 0.0f, 1e-6f) << k;
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR (rows[128][(size_t)k], k == 8 ? 1.0f : 0.0f, 1e-6f) << k;

    for (const auto& row : rows)
    {
        // Summed in double so that adding 16 floats does not use up the tolerance.
        double sum = 0.0;
        for (float w : row)
            sum += w;
        EXPECT_NEAR (sum, 1.0, 1e-6);
    }
    // Half way, the taps are symmetric around the read position.
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR (rows[64][(size_t)k], rows[64][(size_t)(15 - k)], 1e-7f);
}

TEST (SincKernels, TheFineTableIsTheUnnormalisedKernel)
{
    const auto& k = SI::wideKernel;
    EXPECT_EQ (k[0], 1.0f);
    // The table has 256 entries per sample of distance, so these indices are the distances 1 to 7,
    // where a sinc crosses zero. Index 2048 is the edge at 8, and the entry after it is zero too,
    // so interpolating onwards from the edge still gives zero.
    for (int i = 256; i <= 1792; i += 256)
        EXPECT_NEAR (k[(size_t)i], 0.0f, 1e-7f) << i;
    EXPECT_EQ (k[2048], 0.0f);
    EXPECT_EQ (k[2049], 0.0f);
    EXPECT_NEAR (k[128], (float)SI::kaiserSinc (0.5, 8.0, SI::besselI0 (5.0)), 1e-7f);
}

TEST (SincKernels, ReadersReproduceConstantsAndLines)
{
    std::vector<float> ramp (64);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float)i;
    const std::vector<float> flat (64, 0.25f);

    EXPECT_EQ (SI::interpolatePolyphase (ramp.data(), 64, 20, 0.0f), 20.0f);
    EXPECT_NEAR (SI::interpolatePolyphase (ramp.data(), 64, 20, 0.5f), 20.5f, 1e-4f);
    // Seven taps before index 2 would reach index -5. A flat signal shows that the edge handling
    // keeps unit gain.
    EXPECT_NEAR (SI::interpolatePolyphase (flat.data(), 64, 2, 0.3f), 0.25f, 1e-6f); // clamped at the start
    EXPECT_NEAR (SI::readAt (ramp.data(), 64, 30.25, 1.0), 30.25f, 1e-2f); // a short kernel: close, not exact
    EXPECT_NEAR (SI::readAt (flat.data(), 64, 10.7, 2.5), 0.25f, 1e-6f);
    EXPECT_NEAR (SI::readAt (ramp.data(), 64, 32.0, 2.0), 32.0f, 1e-3f);
    EXPECT_EQ (SI::readAt (ramp.data(), 64, 500.0, 1.0), 63.0f); // clamped to the last sample
    // With a length of 0 there is no last sample to clamp to, and the result is 0.
    EXPECT_EQ (SI::readAt (ramp.data(), 0, 1.0, 1.0), 0.0f);
}

TEST (SincKernels, ReadingDoesNotAllocate)
{
    std::vector<float> noise (256);
    juce::Random random (7);
    for (auto& s : noise)
        s = random.nextFloat() * 2.0f - 1.0f;

    // Created after the noise is filled, so the vector's own allocation is not counted.
    VirodadTest::RealtimeChecker checker;
    double sum = 0.0;
    for (double pos = 0.0; pos < 255.0; pos += 0.37)
        sum += SI::readAt (noise.data(), 256, pos, 1.0) + SI::readAt (noise.data(), 256, pos, 3.0);
    EXPECT_TRUE (checker.counts().clean());
    // Using the sum also keeps the reads from being dropped as unused.
    EXPECT_TRUE (std::isfinite (sum));
}
} // namespace

TEST (SampleInterpolation, StereoReadMatchesTwoSingleReads)
{
    // The channels carry different signals, so swapped or mixed outputs would fail. The positions
    // include both ends and points outside the 500 samples, 700 and -4.
    std::vector<float> left (500), right (500);
    for (int i = 0; i < 500; ++i)
    {
        left[(size_t)i] = std::sin (0.07f * (float)i);
        right[(size_t)i] = std::cos (0.31f * (float)i) * 0.5f;
    }
    for (const double step : {0.5, 1.0, 1.7, 3.7, 12.0})
        for (const double position : {0.0, 3.25, 250.5, 499.0, 700.0, -4.0})
        {
            float l = 0.0f, r = 0.0f;
            SampleInterpolation::readAtStereo (left.data(), right.data(), 500, position, step, l, r);
            EXPECT_FLOAT_EQ (l, SampleInterpolation::readAt (left.data(), 500, position, step)) << step << " " << position;
            EXPECT_FLOAT_EQ (r, SampleInterpolation::readAt (right.data(), 500, position, step)) << step << " " << position;
        }
}
