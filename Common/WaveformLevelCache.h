#pragma once

// Per-bucket minima and maxima of an audio buffer for drawing its waveform at
// any zoom: three levels around the asked frames per pixel, built on demand
// and kept until the buffer changes (a fingerprint of a few samples tells).
// Body fractions say how much of a bucket's peak is sustained rather than one
// spike. One owner thread (a view or its background job); no locks.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

class WaveformLevelCache
{
public:
    struct Bucket
    {
        float minimum = 0.0f, maximum = 0.0f;
        uint16_t rms = 0, positiveBody = 0, negativeBody = 0;
    };

    struct Level
    {
        int32_t bucketSize = 0;
        int32_t bucketCount = 0;
        bool hasRms = false;
        std::vector<std::vector<Bucket>> channels; // [channel][bucket]
    };

    // The cache, or null when the buffer has no frames or channels.
    const WaveformLevelCache* ensureLevels (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                            double framesPerPixel, double oversampling, int maximumBuckets,
                                            int minimumBucketSize, bool withRms);

    void buildLevel (const juce::AudioBuffer<float>& buffer, int frames, int channels, int bucketSize, bool withRms);
    // Only tests call it; scanLevel runs its two halves itself because it also keeps the raw sums.
    static Bucket measureBucket (const float* samples, int first, int last, int frames, bool withRms) noexcept;
    static uint64_t fingerprint (const juce::AudioBuffer<float>& buffer, double sampleRate) noexcept;
    void reset();
    // Only tests call this: it forces the next read to rebuild, as a changed buffer does.
    void markStale() noexcept { stale = true; }

    // The level with exactly this bucket size, or null.
    const Level* findLevel (int bucketSize) const noexcept;
    // The finest level whose buckets hold at least `framesPerBucket` frames, else the coarsest.
    const Level* levelFor (double framesPerBucket) const noexcept;
    const std::vector<Level>& getLevels() const noexcept { return levels; }

private:
    // What a coarser level is folded from: per channel and bucket the raw
    // bodies and the sum of squares, before they are turned into fractions.
    struct Raw
    {
        std::vector<std::vector<float>> positive, negative;
        std::vector<std::vector<double>> squares;
    };
    Level scanLevel (const juce::AudioBuffer<float>& buffer, int frames, int channels, int size, bool withRms, Raw& raw) const;
    static Level foldLevel (const Level& fine, const Raw& raw, int factor, int frames, bool withRms);
    void addLevel (Level level);

    int32_t frameCount = 0, channelCount = 0;
    uint64_t print = 0;
    std::vector<Level> levels;
    bool stale = false;
};
