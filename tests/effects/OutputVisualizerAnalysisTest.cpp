#include "TestSignals.h"

#include "effects/editors/OutputVisualizerAnalysis.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double rate = 48000.0;
using Bands = std::array<float, OutputSpectrumBands::numBands>;
} // namespace

TEST (OutputSpectrumBands, LevelsAreTiltedAroundOneKilohertz)
{
    // Every magnitude at -40 dB: band i reads (4.5 log2(centre / 1000) + 20) / 60,
    // centre = 20 x 1000^(i / 47) Hz at 48 kHz: 0 (limited), 0.32352, 0.65748.
    std::vector<float> flat (OutputSpectrumBands::numMagnitudes, 5.12f);
    Bands bands{};
    OutputSpectrumBands::bandsFromMagnitudes (flat.data(), rate, bands.data());
    EXPECT_EQ (bands[0], 0.0f);
    EXPECT_NEAR (bands[26], 0.32352f, 1.0e-5f);
    EXPECT_NEAR (bands[47], 0.65748f, 1.0e-5f);

    // Band 10 (86.96 Hz) is narrower than a bin: it reads between bins 1 and
    // 2 at 1.8552 bins, 185.52 on a ramp of 100 per bin: 0.58878.
    std::vector<float> ramp (OutputSpectrumBands::numMagnitudes);
    for (size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = 100.0f * (float)k;
    OutputSpectrumBands::bandsFromMagnitudes (ramp.data(), rate, bands.data());
    EXPECT_NEAR (bands[10], 0.58878f, 1.0e-4f);
}

TEST (OutputSpectrumBands, ASineLightsItsBand)
{
    // Amplitude 0.1 on bin 21 (984.375 Hz): -20 dB in band 27 (bins 20 to
    // 24, centre 1057.9 Hz): (4.5 log2(1.0579) - 20 + 60) / 60 = 0.67275.
    juce::AudioBuffer<float> b (1, OutputSpectrumBands::blockSize);
    EffectTest::fillSine (b, 21.0 * rate / 1024.0, rate, 0.1f);
    OutputSpectrumBands spectrum;
    Bands bands{};
    spectrum.computeSpectrumBands (b.getReadPointer (0), rate, bands.data());
    EXPECT_NEAR (bands[27], 0.67275f, 1.0e-3f);
    EXPECT_LT (bands[40], 0.1f);
    // No source rate: read as 44.1 kHz.
    Bands unknown{};
    spectrum.computeSpectrumBands (b.getReadPointer (0), 0.0, unknown.data());
    EXPECT_NE (unknown, bands);
}

TEST (OutputScopeFifo, RightFirstAndTheOldestGiveWay)
{
    OutputScopeFifo scope (10);
    std::vector<float> left (12), right (12);
    for (int i = 0; i < 12; ++i)
    {
        left[(size_t)i] = (float)i;
        right[(size_t)i] = -(float)i;
    }
    scope.pushScopeSamples (left.data(), right.data(), 6);
    scope.pushScopeSamples (left.data() + 6, right.data() + 6, 6);
    juce::AudioBuffer<float> out (2, 32);
    ASSERT_EQ (scope.read (out), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (out.getSample (0, i), -(float)(i + 2)) << i;
        EXPECT_EQ (out.getSample (1, i), (float)(i + 2)) << i;
    }

    // A chunk longer than the whole FIFO is skipped (after the oldest samples
    // gave way); without a right signal the left one fills both channels.
    scope.pushScopeSamples (left.data(), right.data(), 3);
    scope.pushScopeSamples (left.data(), nullptr, 11);
    EXPECT_EQ (scope.getNumReady(), 0);
    scope.pushScopeSamples (left.data(), nullptr, 3);
    ASSERT_EQ (scope.read (out), 3);
    EXPECT_EQ (out.getSample (0, 2), 2.0f);
    EXPECT_EQ (out.getSample (1, 2), 2.0f);
}
