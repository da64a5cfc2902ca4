#include "Common/WaveformLevelCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
void combine (uint64_t& hash, uint64_t value) noexcept
{
    hash ^= (hash << 6) + (hash >> 2) + 0x9E3779B97F4A7C15ull + value;
}

uint64_t bitsOf (float v) noexcept
{
    uint32_t bits = 0;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits;
}

uint16_t fraction (float body, float peak) noexcept
{
    if (peak == 0.0f)
        return 0;
    const float f = body / peak;
    return f > 0.0f ? (uint16_t) std::floor (std::min (f, 1.0f) * 65535.0f) : (uint16_t) 0;
}
} // namespace

uint64_t WaveformLevelCache::fingerprint (const juce::AudioBuffer<float>& buffer, double sampleRate) noexcept
{
    const int frames = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    uint64_t hash = 0x51ED270B27AB3C1Dull ^ (uint64_t) (uint32_t) frames;
    combine (hash, (uint64_t) (uint32_t) frames);
    combine (hash, (uint64_t) (uint32_t) channels);
    combine (hash, (uint64_t) std::max (0.0, std::isfinite (sampleRate) ? sampleRate : 0.0));
    if (frames <= 0)
        return hash;
    const int picks[] = {0, std::min (frames - 1, frames / 3), std::min (frames - 1, (int) ((int64_t) frames * 2 / 3)), frames - 1};
    for (int c = 0; c < channels; ++c)
        for (const int i : picks)
            combine (hash, bitsOf (buffer.getSample (c, i)));
    return hash;
}

WaveformLevelCache::Bucket WaveformLevelCache::measureBucket (const float* s, int first, int last, int frames,
                                                              bool withRms) noexcept
{
    Bucket b;
    if (first > last || frames <= 0)
        return b;
    float mn = 0.0f, mx = 0.0f, positive = 0.0f, negative = 0.0f;
    double squares = 0.0;
    const int pairEnd = std::min (last, frames - 2); // pairs (i, i + 1) up to one past last
    for (int i = first; i <= last; ++i)
    {
        const float x = s[i];
        mn = x < mn ? x : mn;
        mx = x > mx ? x : mx;
    }
    for (int i = first; i <= pairEnd; ++i)
    {
        const float x = s[i], y = s[i + 1];
        const float lower = x < y ? x : y, upper = x > y ? x : y;
        positive = lower > positive ? lower : positive;
        negative = upper < negative ? upper : negative;
    }
    if (withRms)
    {
        for (int i = first; i <= last; ++i)
            squares += (double) s[i] * s[i];
        const double rms = std::sqrt (squares / (double) (last - first + 1));
        b.rms = (uint16_t) juce::jlimit (0.0, 65535.0, std::round (rms * 32767.5));
    }
    b.minimum = mn;
    b.maximum = mx;
    b.positiveBody = fraction (positive, mx);
    b.negativeBody = fraction (negative, mn);
    return b;
}

void WaveformLevelCache::buildLevel (const juce::AudioBuffer<float>& buffer, int frames, int channels, int size, bool withRms)
{
    if (frames <= 0 || channels <= 0 || size <= 0)
        return;
    for (auto it = levels.begin(); it != levels.end(); ++it)
        if (it->bucketSize == size)
        {
            if (!withRms || it->hasRms)
                return;
            levels.erase (it);
            break;
        }
    Level level;
    level.bucketSize = size;
    level.bucketCount = std::max (1, (int) (((int64_t) frames + size - 1) / size));
    level.hasRms = withRms;
    level.channels.resize ((size_t) channels);
    for (int c = 0; c < channels; ++c)
    {
        const float* s = buffer.getReadPointer (c);
        auto& out = level.channels[(size_t) c];
        out.resize ((size_t) level.bucketCount);
        for (int i = 0; i < level.bucketCount; ++i)
        {
            const int first = (int) ((int64_t) i * size);
            const int last = (int) std::min ((int64_t) (i + 1) * size, (int64_t) frames) - 1;
            out[(size_t) i] = measureBucket (s, first, last, frames, withRms);
        }
    }
    levels.push_back (std::move (level));
}

const WaveformLevelCache* WaveformLevelCache::ensureLevels (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                                            double framesPerPixel, double oversampling, int maximumBuckets,
                                                            int minimumBucketSize, bool withRms)
{
    const int frames = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    if (frames <= 0 || channels <= 0)
        return nullptr;

    const auto printNow = fingerprint (buffer, sampleRate);
    if (stale || frames != frameCount || channels != channelCount || printNow != print)
    {
        frameCount = frames;
        channelCount = channels;
        print = printNow;
        stale = false;
        levels.clear();
    }

    const int most = maximumBuckets > 0 ? maximumBuckets : 32768;
    const int minimum = std::max ({minimumBucketSize, 1, (int) (((int64_t) frames + most - 1) / most)});
    const double target = std::max (std::max (framesPerPixel, 0.0) / std::max (oversampling, 0.01), 1.0);
    int64_t t = minimum;
    while (t < target && t < (1 << 30))
        t *= 2;
    for (const auto size : {std::max<int64_t> (minimum, t / 2), t, std::max<int64_t> (minimum, 2 * t)})
        buildLevel (buffer, frames, channels, (int) std::min<int64_t> (size, 1 << 30), withRms);
    return this;
}

void WaveformLevelCache::reset()
{
    levels.clear();
    stale = false;
}

const WaveformLevelCache::Level* WaveformLevelCache::findLevel (int bucketSize) const noexcept
{
    for (const auto& l : levels)
        if (l.bucketSize == bucketSize)
            return &l;
    return nullptr;
}

const WaveformLevelCache::Level* WaveformLevelCache::levelFor (double framesPerBucket) const noexcept
{
    const Level* best = nullptr;
    for (const auto& l : levels)
        if (l.bucketSize >= framesPerBucket && (best == nullptr || l.bucketSize < best->bucketSize))
            best = &l;
    if (best != nullptr)
        return best;
    for (const auto& l : levels)
        if (best == nullptr || l.bucketSize > best->bucketSize)
            best = &l;
    return best;
}
