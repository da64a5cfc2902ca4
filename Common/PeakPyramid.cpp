/*
 * Summarises audio into buckets of minimum, maximum, RMS and sustained peaks at several bucket
 * sizes, so that a change of zoom can reuse earlier work. buildPeakPyramid and
 * updateGrowingPeakPyramid compare the state stored in the pyramid with the buffer, settle the
 * base bucket size and hand over to ensureAround, which fills the base and the levels near the
 * wanted zoom. Sample data enters through computePeakBucket and is packed by storeBucket;
 * fillFromBase unpacks such buckets and merges them into coarser ones. The base must therefore
 * cover the whole buffer before another level is merged from it.
 */
#include "Common/PeakPyramid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Virodad
{
namespace
{
// Rounds to the nearest step and clamps, so 0.5 gives 32768 and anything above 1 gives 65535
// instead of wrapping round.
std::uint16_t toUnit16 (float fraction)
{
    return (std::uint16_t) juce::jlimit (0, 65535, (int) std::lround (fraction * 65535.0f));
}

// Mixes one value into the running hash. The order of the calls counts, so two hashes compare
// equal only when their values were fed in the same sequence.
void hashCombine (std::uint64_t& h, std::uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
}

// Copies the bits with memcpy because reading a float through an integer pointer is undefined
// behaviour. The hash thus sees the exact pattern: 0.0 and -0.0 count as different.
std::uint64_t bitsOf (float f)
{
    std::uint32_t u = 0;
    std::memcpy (&u, &f, sizeof (u));
    return u;
}

// Existing buckets keep their values and added ones start at zero, which extendPeakLevel relies
// on. Without withSustained the two sustained vectors are not touched; their being empty is how
// the rest of the code tells that a level carries no sustained peaks.
void resizeChannel (PeakLevel::Channel& ch, int count, bool withSustained)
{
    ch.minimum.resize ((size_t) count, 0.0f);
    ch.maximum.resize ((size_t) count, 0.0f);
    ch.rms.resize ((size_t) count, 0);
    if (withSustained)
    {
        ch.sustainedPositive.resize ((size_t) count, 0);
        ch.sustainedNegative.resize ((size_t) count, 0);
    }
}

void storeBucket (PeakLevel::Channel& ch, size_t j, const PeakBucket& b, bool withSustained)
{
    ch.minimum[j] = b.minimum;
    ch.maximum[j] = b.maximum;
    // Halving leaves room for RMS values up to 2.0; louder ones saturate. An RMS of 1.0 is stored
    // as 32768 and read back as about 1.00002.
    ch.rms[j] = toUnit16 (b.rms * 0.5f);
    if (withSustained)
    {
        // Dividing by the bucket's own peak gives a fraction from 0 to 1, also on the negative
        // side, where both numbers are negative. A peak of zero is tested first to avoid dividing
        // by it.
        ch.sustainedPositive[j] = b.maximum > 0.0f ? toUnit16 (b.sustainedPositive / b.maximum) : 0;
        ch.sustainedNegative[j] = b.minimum < 0.0f ? toUnit16 (b.sustainedNegative / b.minimum) : 0;
    }
}

// Buckets [from, count) of a level read straight from the samples.
void fillFromSamples (PeakLevel& level, const PeakAudio& audio, juce::int64 m, int channels, int from)
{
    const auto s = (juce::int64) level.samplesPerBucket;
    const bool sustained = ! level.channels.empty() && ! level.channels[0].sustainedPositive.empty();
    for (int c = 0; c < channels; ++c)
    {
        const float* x = audio.channel (c);
        // The buckets of a channel without data stay at the zeros resizeChannel gave them.
        if (x == nullptr)
            continue;
        auto& ch = level.channels[(size_t) c];
        for (int j = from; j < level.bucketCount; ++j)
        {
            const auto first = (juce::int64) j * s;
            // The last bucket may be partial: with 4 samples per bucket and 10 samples, bucket 2
            // covers samples 8 to 9.
            const auto last = std::min (first + s, m) - 1;
            if (last < first)
                break;
            storeBucket (ch, (size_t) j, computePeakBucket (x, first, last), sustained);
        }
    }
}

// Buckets [from, count) of a level merged from the base level's buckets.
void fillFromBase (PeakLevel& level, const PeakLevel& base, int channels, int from)
{
    // The level's bucket size must be a multiple of the base's, or the buckets would not line up;
    // both callers test this first.
    const int ratio = level.samplesPerBucket / base.samplesPerBucket;
    const bool sustained = ! level.channels.empty() && ! level.channels[0].sustainedPositive.empty();
    const bool baseSustained = ! base.channels.empty() && ! base.channels[0].sustainedPositive.empty();
    for (int c = 0; c < channels && c < (int) base.channels.size(); ++c)
    {
        const auto& src = base.channels[(size_t) c];
        auto& ch = level.channels[(size_t) c];
        for (int j = from; j < level.bucketCount; ++j)
        {
            const int b0 = j * ratio;
            const int b1 = std::min (b0 + ratio, base.bucketCount);
            PeakBucket b;
            double sumSquares = 0.0;
            for (int k = b0; k < b1; ++k)
            {
                b.minimum = std::min (b.minimum, src.minimum[(size_t) k]);
                b.maximum = std::max (b.maximum, src.maximum[(size_t) k]);
                const double r = src.rms[(size_t) k] * 2.0 / 65535.0;
                // Squares are averaged, not the RMS values themselves: base buckets of 0 and 1
                // merge to about 0.707, where a plain mean would give 0.5.
                sumSquares += r * r;
                if (baseSustained)
                {
                    // Each fraction belongs to its own bucket's peak, so it is turned back into a
                    // level before comparing. Fractions 0.5 of 0.8 and 0.3 of 1.0 are levels 0.4
                    // and 0.3; 0.4 wins and storeBucket writes it as 0.4 of the merged peak 1.0.
                    b.sustainedPositive = std::max (b.sustainedPositive,
                                                    src.sustainedPositive[(size_t) k] / 65535.0f * src.maximum[(size_t) k]);
                    b.sustainedNegative = std::min (b.sustainedNegative,
                                                    src.sustainedNegative[(size_t) k] / 65535.0f * src.minimum[(size_t) k]);
                }
            }
            if (b1 > b0)
                b.rms = (float) std::sqrt (sumSquares / (b1 - b0));
            storeBucket (ch, (size_t) j, b, sustained);
        }
    }
}

PeakLevel makeLevel (int bucketSize, juce::int64 m, int channels, bool withSustained)
{
    PeakLevel level;
    level.samplesPerBucket = bucketSize;
    // Rounds up so that a partial bucket at the end is counted: 10 samples in buckets of 4 need 3.
    level.bucketCount = (int) std::max<juce::int64> (1, (m + bucketSize - 1) / bucketSize);
    level.channels.resize ((size_t) channels);
    for (auto& ch : level.channels)
        resizeChannel (ch, level.bucketCount, withSustained);
    return level;
}

// The pointer goes into the levels vector, so adding, sorting or erasing levels makes it stale.
PeakLevel* findMutable (PeakPyramid& p, int bucketSize)
{
    for (auto& l : p.levels)
        if (l.samplesPerBucket == bucketSize)
            return &l;
    return nullptr;
}

void sortLevels (PeakPyramid& p)
{
    std::sort (p.levels.begin(), p.levels.end(),
               [] (const PeakLevel& a, const PeakLevel& b) { return a.samplesPerBucket < b.samplesPerBucket; });
}

// The bucket size a column needs, doubled up from the base.
int targetBucketSize (int base, double samplesPerColumn, double columnsPerBucket)
{
    // Example: base 3, 40 samples per column and 2 columns per bucket need 20, and doubling 3, 6,
    // 12, 24 stops at 24. Doubling from the base keeps the result a multiple of it, as merging
    // requires.
    const double p = std::max (1.0, std::max (samplesPerColumn, 0.0) / columnsPerBucket);
    juce::int64 t = std::max (1, base);
    while ((double) t < p && t < (1ll << 30))
        t *= 2;
    return (int) t;
}

void keepOnly (PeakPyramid& p, std::initializer_list<int> sizes)
{
    p.levels.erase (std::remove_if (p.levels.begin(), p.levels.end(),
                                    [&] (const PeakLevel& l)
                                    { return std::find (sizes.begin(), sizes.end(), l.samplesPerBucket) == sizes.end(); }),
                    p.levels.end());
}

// Leaves at most four levels. With base 4 and t 16 these are 4, 8, 16 and 32; near the base some
// sizes coincide, and ensurePeakLevel then finds the level already present.
void ensureAround (PeakPyramid& p, const PeakAudio& audio, int base, int t, bool withSustained)
{
    const int a = std::max (base, t / 2), c = std::max (base, (int) std::min<juce::int64> (2ll * t, 1ll << 30));
    // The base comes first because the other sizes are merged from it.
    ensurePeakLevel (p, audio, audio.samples, audio.channels, base, withSustained);
    for (int size : {a, t, c})
        ensurePeakLevel (p, audio, audio.samples, audio.channels, size, withSustained);
    keepOnly (p, {base, a, t, c});
}
} // namespace

size_t PeakLevel::bytes() const
{
    size_t n = 0;
    // Counts capacity, not size, since that is the memory the vectors hold.
    for (const auto& ch : channels)
        n += (ch.minimum.capacity() + ch.maximum.capacity()) * sizeof (float)
             + (ch.rms.capacity() + ch.sustainedPositive.capacity() + ch.sustainedNegative.capacity())
                   * sizeof (std::uint16_t);
    return n + sizeof (*this);
}

const PeakLevel* PeakPyramid::findLevel (int bucketSize) const
{
    for (const auto& l : levels)
        if (l.samplesPerBucket == bucketSize)
            return &l;
    return nullptr;
}

size_t PeakPyramid::bytes() const
{
    size_t n = sizeof (*this);
    for (const auto& l : levels)
        n += l.bytes();
    return n;
}

PeakBucket computePeakBucket (const float* x, juce::int64 first, juce::int64 last)
{
    // All extremes start at zero, so the minimum is never above 0 and the maximum never below it,
    // even when every sample has the same sign.
    PeakBucket b;
    if (x == nullptr || last < first || first < 0)
        return b;
    // Four independent lanes so the reductions do not wait on each other.
    float mn[4]{}, mx[4]{}, sp[4]{}, sn[4]{};
    double sq[4]{};
    const juce::int64 n = last - first + 1;
    const float* p = x + first;
    juce::int64 i = 0;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k)
        {
            const float v = p[i + k];
            mn[k] = std::min (mn[k], v);
            mx[k] = std::max (mx[k], v);
            sq[k] += (double) v * v;
        }
    for (; i < n; ++i)
    {
        mn[0] = std::min (mn[0], p[i]);
        mx[0] = std::max (mx[0], p[i]);
        sq[0] += (double) p[i] * p[i];
    }
    // Starts at 1 because each step looks back one sample. For 0.2, 0.9, 0.5 the pair minima are
    // 0.2 and 0.5, so the sustained peak is 0.5 while the maximum is 0.9. Pairs across a bucket
    // edge are not seen, and a single sample gives 0.
    i = 1;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k)
        {
            const float prev = p[i + k - 1], cur = p[i + k];
            sp[k] = std::max (sp[k], std::min (prev, cur));
            sn[k] = std::min (sn[k], std::max (prev, cur));
        }
    for (; i < n; ++i)
    {
        sp[0] = std::max (sp[0], std::min (p[i - 1], p[i]));
        sn[0] = std::min (sn[0], std::max (p[i - 1], p[i]));
    }
    b.minimum = std::min ({mn[0], mn[1], mn[2], mn[3]});
    b.maximum = std::max ({mx[0], mx[1], mx[2], mx[3]});
    b.sustainedPositive = std::max ({sp[0], sp[1], sp[2], sp[3]});
    b.sustainedNegative = std::min ({sn[0], sn[1], sn[2], sn[3]});
    b.rms = (float) std::sqrt ((sq[0] + sq[1] + sq[2] + sq[3]) / (double) n);
    return b;
}

std::uint64_t audioContentHash (const PeakAudio& audio, juce::int64 n)
{
    std::uint64_t h = 0;
    hashCombine (h, (std::uint64_t) n);
    hashCombine (h, (std::uint64_t) audio.channels);
    if (! audio.hasSamples())
        return h;
    // Probes stay inside the buffer even when n is larger. For 10 samples they are 0, 4 and 9.
    const auto np = std::min (n, audio.samples);
    for (int c = 0; c < audio.channels; ++c)
        if (const float* x = audio.channel (c); x != nullptr && np > 0)
            for (auto at : {(juce::int64) 0, (np - 1) / 2, np - 1})
                hashCombine (h, bitsOf (x[at]));
    return h;
}

bool ensurePeakLevel (PeakPyramid& p, const PeakAudio& audio, juce::int64 m, int channels, int bucketSize,
                      bool withSustained)
{
    if (bucketSize < 1 || m < 1 || channels < 1)
        return false;
    // A level already present is accepted as it is, without comparing its length with m. When the
    // audio has grown, levels must be extended or cleared before this call.
    if (findMutable (p, bucketSize) != nullptr)
        return true;
    auto level = makeLevel (bucketSize, m, channels, withSustained);
    const int base = p.baseBucketSize;
    const PeakLevel* baseLevel = base > 0 && bucketSize != base && bucketSize % base == 0 ? p.findLevel (base) : nullptr;
    // Merges only when the base has enough buckets for m samples; a shorter one would leave the
    // end of the new level empty. The merge must finish before push_back, which can move the base
    // level that baseLevel points to.
    if (baseLevel != nullptr && baseLevel->bucketCount >= (int) ((m + base - 1) / base))
        fillFromBase (level, *baseLevel, channels, 0);
    else
        fillFromSamples (level, audio, m, channels, 0);
    p.levels.push_back (std::move (level));
    sortLevels (p);
    return true;
}

PeakPyramid* buildPeakPyramid (PeakPyramid& p, const PeakAudio& audio, double sampleRate, double samplesPerColumn,
                               double columnsPerBucket, int maxBaseBuckets, int minBucket, bool withSustained)
{
    if (! audio.hasSamples())
        return nullptr;
    const auto m = audio.samples;
    auto hash = audioContentHash (audio, m);
    // The rate is part of this hash, whereas updateGrowingPeakPyramid stores the hash without it
    // and compares the rate separately. A pyramid passed from one function to the other therefore
    // does not match and is filled anew.
    hashCombine (hash, (std::uint64_t) std::llround (sampleRate * 1000.0));
    if (! p.built || p.sampleCount != m || p.channelCount != audio.channels || p.contentHash != hash)
    {
        p = {};
        p.sampleCount = m;
        p.channelCount = audio.channels;
        p.sampleRate = sampleRate;
        p.contentHash = hash;
        // Example: 1,000,000 samples with at most 16384 buckets give a base of 62, unless
        // minBucket is larger. maxBaseBuckets must be above 0.
        p.baseBucketSize = (int) std::max<juce::int64> (minBucket, (m + maxBaseBuckets - 1) / maxBaseBuckets);
        p.built = true;
    }
    ensureAround (p, audio, p.baseBucketSize, targetBucketSize (p.baseBucketSize, samplesPerColumn, columnsPerBucket),
                  withSustained);
    return &p;
}

void extendPeakLevel (PeakPyramid& p, PeakLevel& level, const PeakAudio& audio, juce::int64 m, int channels,
                      juce::int64 previousCount)
{
    const int s = std::max (1, level.samplesPerBucket);
    const int k = (int) std::max<juce::int64> (1, (m + s - 1) / s);
    const bool sustained = ! level.channels.empty() && ! level.channels[0].sustainedPositive.empty();
    level.channels.resize ((size_t) std::max ((int) level.channels.size(), channels));
    for (int c = 0; c < channels; ++c)
        resizeChannel (level.channels[(size_t) c], k, sustained);
    level.bucketCount = k;
    // Restarts at the bucket holding the last old sample, which may have been partial. Growing
    // from 10 to 17 samples with 4 per bucket gives 5 buckets, of which 0 and 1 are kept and 2 to
    // 4 computed.
    const int from = (int) std::min<juce::int64> (k - 1, std::max<juce::int64> (0, previousCount - 1) / s);
    // The base level finds no other base here and so reads the samples. For any other level the
    // base must already be extended, as the merge stops at the base's last bucket.
    const PeakLevel* base = &level != p.findLevel (p.baseBucketSize) ? p.findLevel (p.baseBucketSize) : nullptr;
    if (base != nullptr && s % base->samplesPerBucket == 0)
        fillFromBase (level, *base, channels, from);
    else
        fillFromSamples (level, audio, m, channels, from);
}

PeakPyramid* updateGrowingPeakPyramid (PeakPyramid& p, const PeakAudio& audio, double sampleRate,
                                       double samplesPerColumn, double columnsPerBucket, int maxBaseBuckets,
                                       int minBucket, bool withSustained)
{
    if (! audio.hasSamples())
        return nullptr;
    const auto m = audio.samples;
    const int u = audio.channels;
    // A power of two makes each later base a multiple of the earlier one, so old buckets can be
    // merged: a wanted size of 62 becomes 64.
    juce::int64 b = 1;
    const auto wanted = std::max<juce::int64> (minBucket, (m + maxBaseBuckets - 1) / maxBaseBuckets);
    while (b < wanted)
        b *= 2;
    const auto f = p.sampleCount;
    // Hashing just the first f samples repeats the probes made when the hash was stored, so
    // appended audio does not disturb the match.
    const bool sameStart = p.built && p.channelCount == u && f >= 1 && f <= m && p.sampleRate == sampleRate
                           && p.levels.size() <= 5 && audioContentHash (audio, f) == p.contentHash;
    // The base doubles as the take grows (every 16384 buckets): the new base
    // merges the old one's buckets instead of reading the whole take again.
    if (sameStart && p.baseBucketSize > 0 && (int) b > p.baseBucketSize && (int) b % p.baseBucketSize == 0)
        if (auto* oldBase = findMutable (p, p.baseBucketSize))
        {
            // Brings the old base up to m first, so that the merged base also covers the new
            // samples.
            extendPeakLevel (p, *oldBase, audio, m, u, f);
            const bool sustained = ! oldBase->channels.empty() && ! oldBase->channels[0].sustainedPositive.empty();
            auto merged = makeLevel ((int) b, m, u, sustained);
            fillFromBase (merged, *oldBase, u, 0);
            // This frees the level oldBase points to, so the merge has to be complete by now. The
            // sample rate needs no update, as sameStart has shown it to be equal.
            p.levels.clear();
            p.levels.push_back (std::move (merged));
            p.baseBucketSize = (int) b;
            p.sampleCount = m;
            p.contentHash = audioContentHash (audio, m);
            ensureAround (p, audio, (int) b, targetBucketSize ((int) b, samplesPerColumn, columnsPerBucket),
                          withSustained);
            return &p;
        }
    const bool extend = sameStart && p.baseBucketSize == (int) b;
    if (extend)
    {
        if (f != m)
        {
            // The base first: the other levels merge from it.
            if (auto* baseLevel = findMutable (p, (int) b))
                extendPeakLevel (p, *baseLevel, audio, m, u, f);
            for (auto& level : p.levels)
                if (level.samplesPerBucket != (int) b)
                    extendPeakLevel (p, level, audio, m, u, f);
        }
    }
    else
    {
        // With no levels left, ensureAround reads the base from the samples again.
        p.levels.clear();
        p.channelCount = u;
    }
    p.sampleCount = m;
    p.sampleRate = sampleRate;
    p.built = true;
    // Must be set before ensureAround, because ensurePeakLevel looks up its merge source by this
    // size.
    p.baseBucketSize = (int) b;
    p.contentHash = audioContentHash (audio, m);
    ensureAround (p, audio, (int) b, targetBucketSize ((int) b, samplesPerColumn, columnsPerBucket), withSustained);
    return &p;
}
} // namespace Virodad
