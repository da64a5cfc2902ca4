#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace Virodad
{
// Read-only view of an audio buffer shared with the engine side: a channel
// pointer may be null (that channel is left out).
struct PeakAudio
{
    int channels = 0;
    juce::int64 samples = 0;
    const float* const* data = nullptr;

    bool hasSamples() const { return channels > 0 && samples > 0 && data != nullptr; }
    const float* channel (int c) const { return data != nullptr && c >= 0 && c < channels ? data[c] : nullptr; }
};

// One bucket's summary. Sustained peaks are the largest level two consecutive
// samples both exceed (positive) or both stay below (negative), so single
// overs do not count.
struct PeakBucket
{
    float minimum = 0.0f, maximum = 0.0f, rms = 0.0f, sustainedPositive = 0.0f, sustainedNegative = 0.0f;
};

// One resolution. RMS is stored as v with value v * 2 / 65535; sustained
// peaks as fractions v / 65535 of the bucket's maximum or minimum.
struct PeakLevel
{
    struct Channel
    {
        std::vector<float> minimum, maximum;
        std::vector<std::uint16_t> rms, sustainedPositive, sustainedNegative;
    };
    int samplesPerBucket = 0;
    int bucketCount = 0;
    std::vector<Channel> channels;

    size_t bytes() const;
};

struct PeakPyramid
{
    juce::int64 sampleCount = 0;
    int channelCount = 0;
    std::vector<PeakLevel> levels; // sorted by bucket size; the base level is always kept
    bool built = false;
    int baseBucketSize = 0;
    double sampleRate = 0.0;
    std::uint64_t contentHash = 0;

    const PeakLevel* findLevel (int bucketSize) const;
    size_t bytes() const;
};

// Summary of samples [first, last] of one channel (inclusive; clamped).
PeakBucket computePeakBucket (const float* samples, juce::int64 first, juce::int64 last);

// Hash of the sizes and three probed samples per channel of the first n
// samples: cheap enough for every frame, changes with the sizes or the probes.
std::uint64_t audioContentHash (const PeakAudio& audio, juce::int64 n);

// Makes the level of that bucket size present and filled. Levels other than
// the base are merged from the base level, so a zoom step never rereads the
// samples; the base itself is read from the samples.
bool ensurePeakLevel (PeakPyramid& pyramid, const PeakAudio& audio, juce::int64 sampleCount, int channelCount,
                      int bucketSize, bool withSustained);

// A finished clip's pyramid: reset when the sizes, rate or content hash
// differ; base bucket max(minBucket, ceil(samples / maxBaseBuckets)); the
// levels of half, equal and double the bucket size a column needs are kept
// beside the base, others dropped. Null for a buffer without samples.
PeakPyramid* buildPeakPyramid (PeakPyramid& pyramid, const PeakAudio& audio, double sampleRate,
                               double samplesPerColumn, double columnsPerBucket, int maxBaseBuckets, int minBucket,
                               bool withSustained);

// A recording clip's pyramid: the base is a power of two, and a pyramid whose
// first samples are unchanged is extended from its last partial bucket
// instead of rebuilt. Null for a buffer without samples.
PeakPyramid* updateGrowingPeakPyramid (PeakPyramid& pyramid, const PeakAudio& audio, double sampleRate,
                                       double samplesPerColumn, double columnsPerBucket, int maxBaseBuckets,
                                       int minBucket, bool withSustained);

// Grows one level to m samples, recomputing from the last partial bucket of
// the previous count on. The base level reads samples, others the base.
void extendPeakLevel (PeakPyramid& pyramid, PeakLevel& level, const PeakAudio& audio, juce::int64 m, int channels,
                      juce::int64 previousCount);
} // namespace Virodad
