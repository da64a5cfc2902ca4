/*
 * Checks a cache of waveform peaks held at several bucket sizes: which sizes a zoom gives, what
 * one bucket measures, and when levels are rebuilt. ensureLevels is the way in; it keeps the
 * levels it has while the fingerprint of the buffer and rate stands, unless the cache was marked
 * stale or RMS is newly asked for. The last test compares its levels with ones built directly from
 * the samples.
 */
#include "Common/WaveformLevelCache.h"

#include <gtest/gtest.h>

namespace
{
juce::AudioBuffer<float> noise (int frames, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, frames);
    // The fixed seed makes each call with the same arguments give the same samples, so a later
    // call can stand in for the unedited buffer.
    juce::Random r (7);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.setSample (c, i, r.nextFloat() * 2.0f - 1.0f);
    return b;
}

std::vector<int> sizes (const WaveformLevelCache& cache)
{
    std::vector<int> out;
    for (const auto& l : cache.getLevels())
        out.push_back (l.bucketSize);
    // Sorted so that the tests don't depend on the order in which the cache holds its levels.
    std::sort (out.begin(), out.end());
    return out;
}
} // namespace

TEST (WaveformLevelCache, BuildsThreeLevelsAroundTheZoom)
{
    struct Case
    {
        int frames;
        double framesPerPixel;
        std::vector<int> expected;
    };
    // For 100000 frames, 49 is 100000 / 2048 rounded up and 98 is its double, so this case ends
    // with two sizes rather than three.
    const Case cases[] = {{100000, 10.0, {49, 98}}, {1000, 100.0, {128, 256, 512}}};
    for (const auto& c : cases)
    {
        WaveformLevelCache cache;
        const auto buffer = noise (c.frames);
        ASSERT_NE (cache.ensureLevels (buffer, 48000.0, c.framesPerPixel, 0.5, 2048, 4, false), nullptr);
        EXPECT_EQ (sizes (cache), c.expected) << c.frames;
        const auto* level = cache.findLevel (c.expected.back());
        ASSERT_NE (level, nullptr);
        // The count rounds up, so a partial last bucket is kept: 1000 frames at 512 give 2
        // buckets, the second covering 488 frames.
        EXPECT_EQ (level->bucketCount, (c.frames + c.expected.back() - 1) / c.expected.back());
        EXPECT_EQ (level->channels.size(), 2u);
    }
    WaveformLevelCache cache;
    // A buffer without frames has nothing to measure, and the caller gets null instead of a level.
    EXPECT_EQ (cache.ensureLevels (juce::AudioBuffer<float> (2, 0), 48000.0, 10, 0.5, 2048, 4, false), nullptr);
}

TEST (WaveformLevelCache, BucketsMeasurePeaksBodiesAndRms)
{
    // The range 0 to 3 includes its last frame: RMS is the root of 1/4, or 0.5, stored as 16384.
    // Leaving out frame 3 would give the root of 1/3.
    const float spike[] = {0.0f, 1.0f, 0.0f, 0.0f};
    auto b = WaveformLevelCache::measureBucket (spike, 0, 3, 4, true);
    EXPECT_EQ (b.maximum, 1.0f);
    EXPECT_EQ (b.minimum, 0.0f) << "minimum starts at 0";
    EXPECT_EQ (b.positiveBody, 0) << "a single spike has no body";
    EXPECT_EQ (b.rms, (uint16_t) std::round (0.5 * 32767.5));

    // The body is relative to the bucket's own peak, not to full scale: three samples at the 0.5
    // peak give the full 65535, while the lone -0.25 counts as a spike and gives 0.
    const float plateau[] = {0.5f, 0.5f, 0.5f, -0.25f};
    b = WaveformLevelCache::measureBucket (plateau, 0, 3, 4, false);
    EXPECT_EQ (b.positiveBody, 65535);
    EXPECT_EQ (b.negativeBody, 0);
    EXPECT_EQ (b.rms, 0) << "not asked for";

    const float silence[] = {0.0f, 0.0f, 0.0f};
    b = WaveformLevelCache::measureBucket (silence, 0, 2, 3, true);
    EXPECT_EQ (b.minimum, 0.0f);
    EXPECT_EQ (b.maximum, 0.0f);
    EXPECT_EQ (b.positiveBody, 0);
    EXPECT_EQ (b.negativeBody, 0);
}

TEST (WaveformLevelCache, RebuildsWhenTheFingerprintMovesOrWhenStale)
{
    WaveformLevelCache cache;
    auto buffer = noise (9000);
    cache.ensureLevels (buffer, 48000.0, 100.0, 0.5, 2048, 4, false);
    const float before = cache.getLevels().front().channels[0][5].maximum;

    // A sample the fingerprint does not read: the cache keeps its levels until told.
    buffer.setSample (0, 5 * cache.getLevels().front().bucketSize + 1, 1.5f);
    // The edit above left the fingerprint equal to that of untouched noise, which is what makes
    // the next call a test of kept levels.
    EXPECT_EQ (WaveformLevelCache::fingerprint (buffer, 48000.0), WaveformLevelCache::fingerprint (noise (9000), 48000.0));
    cache.ensureLevels (buffer, 48000.0, 100.0, 0.5, 2048, 4, false);
    // The noise stays within -1 and 1, so the 1.5 written into bucket 5 would show here had the
    // level been rebuilt.
    EXPECT_EQ (cache.getLevels().front().channels[0][5].maximum, before);
    // An edit that the fingerprint misses reaches the levels only through this call.
    cache.markStale();
    cache.ensureLevels (buffer, 48000.0, 100.0, 0.5, 2048, 4, false);
    EXPECT_FLOAT_EQ (cache.findLevel (cache.getLevels().front().bucketSize)->channels[0][5].maximum, 1.5f);

    // A sampled frame that changes, or another rate, moves the fingerprint.
    const auto print = WaveformLevelCache::fingerprint (buffer, 48000.0);
    EXPECT_NE (WaveformLevelCache::fingerprint (buffer, 44100.0), print);
    // Frame 8999 is the last one, and the edit is in the second channel, so the fingerprint has to
    // read beyond the first.
    buffer.setSample (1, 8999, 0.123f);
    EXPECT_NE (WaveformLevelCache::fingerprint (buffer, 48000.0), print);

    // RMS asked for later replaces a level built without it.
    cache.ensureLevels (buffer, 48000.0, 100.0, 0.5, 2048, 4, true);
    for (const auto& l : cache.getLevels())
        EXPECT_TRUE (l.hasRms);
}

TEST (WaveformLevelCache, FoldedLevelsEqualScannedOnes)
{
    // 100003 is prime, so whatever the bucket size above 1, the last bucket is partial and the
    // folding has to handle it.
    const auto buffer = noise (100003);
    WaveformLevelCache folded;
    folded.ensureLevels (buffer, 48000.0, 300.0, 0.5, 2048, 4, true);
    ASSERT_EQ (sizes (folded).size(), 3u);
    for (const int size : sizes (folded))
    {
        // A fresh cache holds no finer level to fold from, so this one has to be measured from the
        // samples.
        WaveformLevelCache scanned;
        scanned.buildLevel (buffer, buffer.getNumSamples(), 2, size, true);
        const auto* a = folded.findLevel (size);
        const auto* b = scanned.findLevel (size);
        ASSERT_NE (b, nullptr);
        ASSERT_EQ (a->bucketCount, b->bucketCount);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a->bucketCount; ++i)
            {
                const auto& x = a->channels[(size_t) c][(size_t) i];
                const auto& y = b->channels[(size_t) c][(size_t) i];
                // Peaks and bodies must match exactly; RMS may be one step off, since rounding can
                // fall differently when it is combined from smaller buckets.
                ASSERT_TRUE (x.minimum == y.minimum && x.maximum == y.maximum && x.positiveBody == y.positiveBody
                             && x.negativeBody == y.negativeBody && std::abs ((int) x.rms - (int) y.rms) <= 1)
                    << size << " " << c << " " << i;
            }
    }
}
