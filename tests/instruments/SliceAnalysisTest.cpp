/*
 * Checks the analysis functions behind slicing, which work on plain buffers and file names without
 * an engine. Noise bursts at chosen positions act as onsets, so expected slice starts and tempos
 * follow from simple arithmetic. Silent, very short or otherwise unusable input is expected to
 * give a harmless fallback: a single slice at 0, or a tempo of 0.
 */
#include "instruments/slicer/SliceAnalysis.h"

#include <gtest/gtest.h>

using namespace SliceAnalysis;

namespace
{
// Short decaying noise bursts at the given sample positions, silence between.
juce::AudioBuffer<float> clicks (const std::vector<int>& at, int length, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, length);
    b.clear();
    // The fixed seed makes the bursts identical on every run. After 2000 samples the envelope is
    // down to about 0.0013. Bursts closer than that overwrite each other instead of adding up.
    juce::Random random (7);
    for (const int p : at)
        for (int i = 0; i < 2000 && p + i < length; ++i)
        {
            const float v = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float)i / 300.0f);
            for (int c = 0; c < channels; ++c)
                b.setSample (c, p + i, v);
        }
    return b;
}
} // namespace

TEST (SliceAnalysis, TempoFromFileNames)
{
    // A number next to "bpm" wins over a bare one, as in "99bpm 140". Numbers out of range are
    // passed over and the search goes on: "take 45 128" gives 128 and "5000 bpm 90" gives 90.
    // Digits attached to letters other than bpm do not count.
    const std::pair<const char*, double> cases[] = {
        {"/loops/drum 128bpm.wav", 128},       {"C:\\loops\\Funk_BPM128.wav", 128},
        {"/x/loop bpm_128.aif", 128},          {"/x/loop 128 groove.wav", 128},
        {"/x/loop300bpm.wav", 0},              {"/x/a1280.wav", 0},
        {"", 0},                               {"/x/take 45 128.wav", 128},
        {"/x/120.5BPM.wav", 120.5},            {"/x/bpm.wav", 0},
        {"/x/.128", 128},                      {"/x/track 99bpm 140.wav", 99},
        {"/x/abc90.wav", 0},                   {"/x/5000 bpm 90.wav", 90},
    };
    for (const auto& [path, tempo] : cases)
        EXPECT_DOUBLE_EQ (tempoFromFileName (path), tempo) << path;
}

TEST (SliceAnalysis, FixedGrids)
{
    // A beat at 120 BPM is 24000 samples and division 2 steps by a quarter of it, 6000, so 192000
    // samples hold 32 slices.
    const auto quarter = computeFixedSlices (4 * 48000, 48000.0, 120.0, 2);
    ASSERT_EQ (quarter.size(), 32u);
    EXPECT_EQ (quarter[1], 6000);
    EXPECT_EQ (quarter.back(), 31 * 6000);
    // A tempo of 0 is treated as 120: division 4 is a sixth of a beat, 24000 / 6 = 4000.
    const auto sixth = computeFixedSlices (48000, 48000.0, 0.0, 4);
    EXPECT_EQ (sixth[1], 4000);
    // An unknown division falls back to whole beats.
    EXPECT_EQ (computeFixedSlices (48000, 48000.0, 120.0, 9)[1], 24000);
    // 1000000 / 48000 is 20.8, and the incomplete last step still gets its slice, which makes 21.
    // The next check hits the limit of 128.
    EXPECT_EQ (computeFixedSlices (1000000, 48000.0, 60.0, 0).size(), 21u);
    EXPECT_EQ (computeFixedSlices (100000000, 48000.0, 200.0, 4).size(), 128u);
    EXPECT_EQ (computeFixedSlices (48000, 100.0, 120.0, 4), std::vector<int> {0}); // step below 64
    EXPECT_EQ (computeFixedSlices (0, 48000.0, 120.0, 0), std::vector<int> {0});
}

TEST (SliceAnalysis, TransientsOfAClickLoopWithinAMillisecond)
{
    const double rate = 44100.0;
    std::vector<int> at;
    for (int k = 0; k < 8; ++k)
        at.push_back (5000 + k * 11025); // eighth notes at 120 BPM
    const auto buffer = clicks (at, 5000 + 8 * 11025);
    const auto slices = detectTransientSlices (buffer, rate, 0.5f, 0.05f, 128);
    // Eight bursts and the slice that begins at 0 whatever the audio holds there, hence the offset
    // of one in the loop below.
    ASSERT_EQ (slices.size(), 9u);
    EXPECT_EQ (slices[0], 0);
    for (size_t k = 0; k < at.size(); ++k)
        EXPECT_NEAR (slices[k + 1], at[k], rate * 0.001) << k;

    // Closer than the minimum gap: one slice start.
    const auto close = clicks ({5000, 5000 + 1500, 30000}, 60000);
    const auto merged = detectTransientSlices (close, rate, 0.5f, 0.05f, 128);
    EXPECT_EQ (merged.size(), 3u);
    EXPECT_EQ (detectTransientSlices (clicks ({5000, 30000}, 60000), rate, 0.5f, 0.05f, 2).size(), 2u); // the limit

    juce::AudioBuffer<float> silent (2, 48000);
    silent.clear();
    EXPECT_EQ (detectTransientSlices (silent, rate, 1.0f, 0.05f, 128), std::vector<int> {0});
    EXPECT_EQ (detectTransientSlices (clicks ({10}, 511), rate, 1.0f, 0.05f, 128), std::vector<int> {0});
    EXPECT_EQ (detectTransientSlices (buffer, 0.0, 1.0f, 0.05f, 128), std::vector<int> {0});
}

TEST (SliceAnalysis, TempoEstimate)
{
    const double rate = 44100.0;
    std::vector<int> beats;
    for (int k = 0; k < 16; ++k)
        beats.push_back (k * 22050); // 120 BPM
    const auto loop = clicks (beats, 16 * 22050);
    EXPECT_NEAR (estimateTempo (loop, rate, "/x/loop.wav"), 120.0, 1.5);
    const auto oneShot = clicks ({0}, (int)(0.4 * rate));
    // A clip of 0.4 seconds has no tempo even though its name states one, so the length check
    // comes before the name.
    EXPECT_EQ (estimateTempo (oneShot, rate, "/x/hit 128bpm.wav"), 0.0);
    juce::AudioBuffer<float> silent (1, 44100);
    silent.clear();
    EXPECT_EQ (estimateTempo (silent, rate, {}), 0.0);
    const auto r = estimateTempo (loop, rate, {});
    // The estimate is already rounded to one decimal.
    EXPECT_EQ (r, std::round (r * 10.0) / 10.0);
}

TEST (SliceAnalysis, LevelsAndOverview)
{
    juce::AudioBuffer<float> b (2, 4096);
    b.clear();
    b.setSample (0, 10, 0.6f);
    b.setSample (1, 10, -0.8f);
    b.setSample (0, 4095, -0.5f);
    // One value per sample, taken across the channels: the root of (0.36 + 0.64) / 2, about 0.707.
    const auto rms = computeChannelRms (b);
    ASSERT_EQ (rms.size(), 4096u);
    EXPECT_NEAR (rms[10], std::sqrt ((0.36 + 0.64) / 2.0), 1e-6);
    EXPECT_EQ (computeHighPassedRms (b, 0.0)[10], 0.0f);
    EXPECT_GT (computeHighPassedRms (b, 48000.0)[10], 0.0f);

    // 4096 samples over 1024 bins make 4 per bin, so sample 10 falls in bin 2 and sample 4095 in
    // bin 1023. The lowest and highest values are taken over both channels together.
    float lo[overviewBins], hi[overviewBins];
    computePeakOverview (b, lo, hi);
    EXPECT_FLOAT_EQ (lo[2], -0.8f);
    EXPECT_FLOAT_EQ (hi[2], 0.6f);
    EXPECT_FLOAT_EQ (lo[1023], -0.5f);
    EXPECT_FLOAT_EQ (hi[1023], 0.0f);
    EXPECT_FLOAT_EQ (hi[500], 0.0f);
    juce::AudioBuffer<float> empty;
    computePeakOverview (empty, lo, hi);
    EXPECT_EQ (lo[0], 0.0f);

    // Without an envelope the position comes back unchanged; with one of two values, position 7 is
    // brought back to the last index, 1.
    EXPECT_EQ (refineOnsetPosition ({}, 17, 0, 10, 0, 1, 1, 1), 17);
    EXPECT_EQ (refineOnsetPosition ({0.0f, 0.0f}, 7, 0, 10, 5, 1, 1, 1), 1);
}
