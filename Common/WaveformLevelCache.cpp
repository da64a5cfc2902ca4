/*
 * Summarises an audio buffer into levels of fixed-size buckets, so a waveform can be drawn without
 * reading every sample. ensureLevels checks by fingerprint that the stored levels still belong to
 * the buffer, works out three bucket sizes around the requested zoom, scans the finest missing one
 * and folds the coarser ones from it where the sizes divide. levelFor then picks a level to draw
 * from. Pointers to a level must not be kept across calls that add or clear levels.
 */
#include "Common/WaveformLevelCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
void combine (uint64_t& hash, uint64_t value) noexcept
{
    // Mixes in the running hash, so the order of the values counts as well as the values.
    hash ^= (hash << 6) + (hash >> 2) + 0x9E3779B97F4A7C15ull + value;
}

uint64_t bitsOf (float v) noexcept
{
    // Hashes the exact bit pattern; converting the float to an integer would make all samples
    // between -1 and 1 equal to 0.
    uint32_t bits = 0;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits;
}

// The share of the peak that the body reaches, scaled to 16 bits. Body and peak have the same
// sign, so the ratio is positive for the negative side too: -0.25 / -0.5 = 0.5 is stored as 32767.
uint16_t fraction (float body, float peak) noexcept
{
    if (peak == 0.0f)
        return 0;
    const float f = body / peak;
    return f > 0.0f ? (uint16_t) std::floor (std::min (f, 1.0f) * 65535.0f) : (uint16_t) 0;
}
} // namespace

// Reads only four frames per channel, so its cost does not grow with the length of the buffer. It
// can therefore miss a change at other frames; the stale flag forces a rebuild whatever the print
// says.
uint64_t WaveformLevelCache::fingerprint (const juce::AudioBuffer<float>& buffer, double sampleRate) noexcept
{
    const int frames = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    uint64_t hash = 0x51ED270B27AB3C1Dull ^ (uint64_t) (uint32_t) frames;
    combine (hash, (uint64_t) (uint32_t) frames);
    combine (hash, (uint64_t) (uint32_t) channels);
    // A rate that is negative or not finite counts as 0, since converting it to an unsigned
    // integer would be undefined.
    combine (hash, (uint64_t) std::max (0.0, std::isfinite (sampleRate) ? sampleRate : 0.0));
    if (frames <= 0)
        return hash;
    // Start, one third, two thirds and end: 10 frames give 0, 3, 6 and 9. A single frame gives 0
    // four times.
    const int picks[] = {0, std::min (frames - 1, frames / 3), std::min (frames - 1, (int) ((int64_t) frames * 2 / 3)), frames - 1};
    for (int c = 0; c < channels; ++c)
        for (const int i : picks)
            combine (hash, bitsOf (buffer.getSample (c, i)));
    return hash;
}

namespace
{
struct RawBucket
{
    // All start at zero, so minimum <= 0 <= maximum holds for every bucket: one filled with 0.5
    // has minimum 0, not 0.5.
    float minimum = 0.0f, maximum = 0.0f, positive = 0.0f, negative = 0.0f;
    double squares = 0.0;
};

RawBucket scanBucket (const float* s, int first, int last, int frames, bool withRms) noexcept
{
    RawBucket r;
    if (first > last || frames <= 0)
        return r;
    // Four lanes of minima and maxima, so the compiler can keep them in one vector register.
    float lo[4] = {0.0f, 0.0f, 0.0f, 0.0f}, hi[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int i = first;
    for (; i + 3 <= last; i += 4)
        for (int k = 0; k < 4; ++k)
        {
            lo[k] = s[i + k] < lo[k] ? s[i + k] : lo[k];
            hi[k] = s[i + k] > hi[k] ? s[i + k] : hi[k];
        }
    // The up to three samples left over go into lane 0.
    for (; i <= last; ++i)
    {
        lo[0] = s[i] < lo[0] ? s[i] : lo[0];
        hi[0] = s[i] > hi[0] ? s[i] : hi[0];
    }
    r.minimum = std::min (std::min (lo[0], lo[1]), std::min (lo[2], lo[3]));
    r.maximum = std::max (std::max (hi[0], hi[1]), std::max (hi[2], hi[3]));
    // Pairs (i, i + 1) reach one sample past the bucket, within the buffer.
    for (int i = first, end = std::min (last, frames - 2); i <= end; ++i)
    {
        const float x = s[i], y = s[i + 1];
        // The pair's lower value is at most s[i], so a body cannot exceed its own bucket's peak,
        // even when y lies in the next bucket.
        const float lower = x < y ? x : y, upper = x > y ? x : y;
        r.positive = lower > r.positive ? lower : r.positive;
        r.negative = upper < r.negative ? upper : r.negative;
    }
    if (withRms)
        for (int i = first; i <= last; ++i)
            r.squares += (double) s[i] * s[i];
    return r;
}

WaveformLevelCache::Bucket toBucket (const RawBucket& r, int64_t count, bool withRms) noexcept
{
    WaveformLevelCache::Bucket b;
    b.minimum = r.minimum;
    b.maximum = r.maximum;
    b.positiveBody = fraction (r.positive, r.maximum);
    b.negativeBody = fraction (r.negative, r.minimum);
    // RMS 1.0 is stored as 32768, which leaves room up to 2.0 before the value saturates at 65535.
    if (withRms && count > 0)
        b.rms = (uint16_t) juce::jlimit (0.0, 65535.0, std::round (std::sqrt (r.squares / (double) count) * 32767.5));
    return b;
}
} // namespace

// Only tests call it: scanLevel runs the same two steps and keeps the raw values for folding.
WaveformLevelCache::Bucket WaveformLevelCache::measureBucket (const float* s, int first, int last, int frames,
                                                              bool withRms) noexcept
{
    return toBucket (scanBucket (s, first, last, frames, withRms), last - first + 1, withRms);
}

// Besides the level it fills raw with the bodies and sums of squares before rounding, which
// foldLevel needs because the 16-bit fractions are relative to each bucket's own peak.
WaveformLevelCache::Level WaveformLevelCache::scanLevel (const juce::AudioBuffer<float>& buffer, int frames, int channels,
                                                       int size, bool withRms, Raw& raw) const
{
    Level level;
    level.bucketSize = size;
    // Rounds up, so a partial last bucket is kept: 1000 frames at size 256 give 4 buckets, the
    // last holding frames 768 to 999. The 64-bit sum cannot overflow.
    level.bucketCount = std::max (1, (int) (((int64_t) frames + size - 1) / size));
    level.hasRms = withRms;
    level.channels.resize ((size_t) channels);
    raw.positive.assign ((size_t) channels, std::vector<float> ((size_t) level.bucketCount));
    raw.negative.assign ((size_t) channels, std::vector<float> ((size_t) level.bucketCount));
    raw.squares.assign ((size_t) channels, std::vector<double> ((size_t) level.bucketCount));
    for (int c = 0; c < channels; ++c)
    {
        const float* s = buffer.getReadPointer (c);
        auto& out = level.channels[(size_t) c];
        out.resize ((size_t) level.bucketCount);
        for (int i = 0; i < level.bucketCount; ++i)
        {
            const int first = (int) ((int64_t) i * size);
            const int last = (int) std::min ((int64_t) (i + 1) * size, (int64_t) frames) - 1;
            const auto r = scanBucket (s, first, last, frames, withRms);
            out[(size_t) i] = toBucket (r, last - first + 1, withRms);
            raw.positive[(size_t) c][(size_t) i] = r.positive;
            raw.negative[(size_t) c][(size_t) i] = r.negative;
            raw.squares[(size_t) c][(size_t) i] = r.squares;
        }
    }
    return level;
}

// Merges each run of factor fine buckets into a coarse one without reading samples. For a level
// with RMS, raw must come from a scan with RMS, otherwise its squares are all zero.
WaveformLevelCache::Level WaveformLevelCache::foldLevel (const Level& fine, const Raw& raw, int factor, int frames, bool withRms)
{
    // A coarse bucket's pairs are exactly its fine buckets' pairs, so folding gives what a scan would.
    Level level;
    level.bucketSize = fine.bucketSize * factor;
    level.bucketCount = std::max (1, (int) (((int64_t) frames + level.bucketSize - 1) / level.bucketSize));
    level.hasRms = withRms;
    level.channels.resize (fine.channels.size());
    for (size_t c = 0; c < fine.channels.size(); ++c)
    {
        auto& out = level.channels[c];
        out.resize ((size_t) level.bucketCount);
        for (int i = 0; i < level.bucketCount; ++i)
        {
            RawBucket r;
            // The last coarse bucket may have fewer than factor fine ones.
            const int from = i * factor, to = std::min (from + factor, fine.bucketCount);
            for (int j = from; j < to; ++j)
            {
                const auto& f = fine.channels[c][(size_t) j];
                r.minimum = std::min (r.minimum, f.minimum);
                r.maximum = std::max (r.maximum, f.maximum);
                r.positive = std::max (r.positive, raw.positive[c][(size_t) j]);
                r.negative = std::min (r.negative, raw.negative[c][(size_t) j]);
                r.squares += raw.squares[c][(size_t) j];
            }
            const int64_t first = (int64_t) i * level.bucketSize;
            // The RMS needs the true number of frames: 1000 frames at size 512 leave 488 in the
            // second bucket.
            out[(size_t) i] = toBucket (r, std::min ((int64_t) frames, first + level.bucketSize) - first, withRms);
        }
    }
    return level;
}

// Replaces a level of the same bucket size, so each size occurs once and findLevel has a single
// answer. This is also how a level without RMS gives way to one with it.
void WaveformLevelCache::addLevel (Level level)
{
    for (auto it = levels.begin(); it != levels.end(); ++it)
        if (it->bucketSize == level.bucketSize)
        {
            *it = std::move (level);
            return;
        }
    levels.push_back (std::move (level));
}

void WaveformLevelCache::buildLevel (const juce::AudioBuffer<float>& buffer, int frames, int channels, int size, bool withRms)
{
    if (frames <= 0 || channels <= 0 || size <= 0)
        return;
    // A level with RMS also serves a request without it, but not the reverse.
    if (const auto* existing = findLevel (size); existing != nullptr && (!withRms || existing->hasRms))
        return;
    Raw raw;
    addLevel (scanLevel (buffer, frames, channels, size, withRms, raw));
}

// Returns null for an empty buffer, leaving the stored levels as they are, and otherwise this
// cache.
const WaveformLevelCache* WaveformLevelCache::ensureLevels (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                                            double framesPerPixel, double oversampling, int maximumBuckets,
                                                            int minimumBucketSize, bool withRms)
{
    const int frames = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    if (frames <= 0 || channels <= 0)
        return nullptr;

    const auto printNow = fingerprint (buffer, sampleRate);
    // Levels of another buffer state are useless at every size, so all go before any size is
    // looked up.
    if (stale || frames != frameCount || channels != channelCount || printNow != print)
    {
        frameCount = frames;
        channelCount = channels;
        print = printNow;
        stale = false;
        levels.clear();
    }

    const int most = maximumBuckets > 0 ? maximumBuckets : 32768;
    // The smallest size that keeps the bucket count within the limit: 1000000 frames and 32768
    // buckets give 31, unless minimumBucketSize is larger.
    const int minimum = std::max ({minimumBucketSize, 1, (int) (((int64_t) frames + most - 1) / most)});
    // Frames one bucket should cover. The lower bounds keep the division defined and the target at
    // one frame or more.
    const double target = std::max (std::max (framesPerPixel, 0.0) / std::max (oversampling, 0.01), 1.0);
    int64_t t = minimum;
    // Doubling from the minimum makes sizes multiples of one another, which folding needs. From 31
    // with a target of 100, t goes 62, 124, and the sizes wanted are 62, 124 and 248.
    while (t < target && t < (1 << 30))
        t *= 2;
    std::vector<int> missing;
    for (const auto size : {std::max<int64_t> (minimum, t / 2), t, std::max<int64_t> (minimum, 2 * t)})
    {
        // Caps the size so that it fits an int. When t is still the minimum, the first two sizes
        // coincide and the search below drops the repeat.
        const int bucket = (int) std::min<int64_t> (size, 1 << 30);
        const auto* existing = findLevel (bucket);
        if ((existing == nullptr || (withRms && !existing->hasRms))
            && std::find (missing.begin(), missing.end(), bucket) == missing.end())
            missing.push_back (bucket);
    }
    if (missing.empty())
        return this;
    // One scan at the finest missing size; the coarser ones are folded from it.
    std::sort (missing.begin(), missing.end());
    Raw raw;
    auto fine = scanLevel (buffer, frames, channels, missing.front(), withRms, raw);
    for (size_t k = 1; k < missing.size(); ++k)
        if (missing[k] % missing.front() == 0)
            addLevel (foldLevel (fine, raw, missing[k] / missing.front(), frames, withRms));
        else
            buildLevel (buffer, frames, channels, missing[k], withRms);
    // Stored last, because the move empties fine, which the folds above still read.
    addLevel (std::move (fine));
    return this;
}

// Dropping the levels is enough to force new scans: the next ensureLevels finds every size
// missing, even if the fingerprint still matches.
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

// The finest level whose buckets cover at least framesPerBucket, else the coarsest there is. With
// 62, 124 and 248 stored, 100 gives 124 and 300 gives 248. Null only when there are no levels.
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
