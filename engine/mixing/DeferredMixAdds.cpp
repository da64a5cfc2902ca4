#include "engine/mixing/DeferredMixAdds.h"

#include <algorithm>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Virodad
{
DeferredMixAdds::Gathered DeferredMixAdds::gather (juce::AudioBuffer<float>& dest,
                                                   const juce::AudioBuffer<float>& source, int numSamples,
                                                   float gainL, float gainR, float monoGain, int destStart) noexcept
{
    // The checks and channel pairing of addBufferWithGains, kept in step with it.
    if (destStart < 0 || dest.getNumChannels() == 0 || source.getNumChannels() == 0)
        return Gathered::nothing;
    const int n = std::min ({numSamples, dest.getNumSamples() - destStart, source.getNumSamples()});
    if (n <= 0)
        return Gathered::nothing;
    if (source.hasBeenCleared())
        return Gathered::added;

    const int destChannels = dest.getNumChannels();
    const int sourceChannels = source.getNumChannels();
    std::array<int, 3> to{}, from{};
    std::array<float, 3> gains{};
    int pairs = 0;
    if (destChannels >= 2 && sourceChannels >= 2)
    {
        to = {0, 1, 0};
        from = {0, 1, 0};
        gains = {gainL, gainR, 0.0f};
        pairs = 2;
    }
    else
    {
        const bool monoSide = sourceChannels < 2 || destChannels < 2;
        for (int ch = 0; ch < std::min ({destChannels, sourceChannels, 2}); ++ch)
        {
            to[(size_t)pairs] = ch;
            from[(size_t)pairs] = ch;
            gains[(size_t)pairs++] = monoSide ? monoGain : gainL;
        }
        if (destChannels >= 2 && sourceChannels == 1)
        {
            to[(size_t)pairs] = 1;
            from[(size_t)pairs] = 0;
            gains[(size_t)pairs++] = monoGain;
        }
    }
    // More than two channels on both sides cannot happen in this branch: a
    // buffer of two or more channels takes the stereo pair above.
    if (count + pairs > capacity)
        return Gathered::noRoom;
    for (int k = 0; k < pairs; ++k)
        entries[(size_t)count++] = {dest.getWritePointer (to[(size_t)k]), source.getReadPointer (from[(size_t)k]),
                                    gains[(size_t)k], destStart, n};
    lastEnd = std::max (lastEnd, destStart + n);
    return Gathered::added;
}

namespace
{
void pause() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}
} // namespace

void DeferredMixAdds::runSlice (int slice) noexcept
{
    runEntries (0, count, slice * sliceSamples, (slice + 1) * sliceSamples);
}

namespace
{
// dest[i] = dest[i] + source_k[i] * gain_k for k in turn, dest kept in a
// register between the adds: the same rounding steps as one add after
// another (a product, then a sum, no fused step). A few sources a pass, as
// more streams at once than the cache's prefetch follows cost more than the
// stores they save.
void addInTurnPass (float* dest, const float* const* sources, const float* gains, int adds, int n) noexcept
{
    int i = 0;
#if defined(__x86_64__) || defined(__i386__)
    for (; i + 4 <= n; i += 4)
    {
        __m128 sum = _mm_loadu_ps (dest + i);
        for (int k = 0; k < adds; ++k)
            sum = _mm_add_ps (sum, _mm_mul_ps (_mm_set1_ps (gains[k]), _mm_loadu_ps (sources[k] + i)));
        _mm_storeu_ps (dest + i, sum);
    }
#endif
    for (; i < n; ++i)
    {
        float sum = dest[i];
        for (int k = 0; k < adds; ++k)
            sum += sources[k][i] * gains[k];
        dest[i] = sum;
    }
}

void addInTurn (float* dest, const float* const* sources, const float* gains, int adds, int n) noexcept
{
    constexpr int sourcesPerPass = 8;
    for (int k = 0; k < adds; k += sourcesPerPass)
        addInTurnPass (dest, sources + k, gains + k, std::min (sourcesPerPass, adds - k), n);
}

bool overlaps (const float* a, int aLength, const float* b, int bLength) noexcept
{
    return a < b + bLength && b < a + aLength;
}
} // namespace

void DeferredMixAdds::runEntries (int first, int last, int begin, int end) noexcept
{
    // The adds go destination by destination, each keeping its sum in a
    // register, when each destination's adds cover the same samples and no
    // source reads a destination; else one after another.
    constexpr int maxGroups = 8, maxGroupAdds = 64;
    struct Group
    {
        float* dest;
        int from, to, adds;
        bool same;
    };
    std::array<Group, maxGroups> groups;
    std::array<std::array<const float*, maxGroupAdds>, maxGroups> sources;
    std::array<std::array<float, maxGroupAdds>, maxGroups> gains;
    int groupCount = 0;
    bool grouped = last - first <= maxGroupAdds;
    for (int i = first; i < last && grouped; ++i)
    {
        const auto& e = entries[(size_t)i];
        const int from = std::max (begin, e.start), to = std::min (end, e.start + e.length);
        if (to <= from)
            continue;
        int g = 0;
        while (g < groupCount && groups[(size_t)g].dest != e.dest)
            ++g;
        if (g == groupCount)
        {
            if (groupCount == maxGroups)
            {
                grouped = false;
                break;
            }
            groups[(size_t)groupCount++] = {e.dest, from, to, 0, true};
        }
        auto& group = groups[(size_t)g];
        group.same = group.same && group.from == from && group.to == to;
        sources[(size_t)g][(size_t)group.adds] = e.source + (from - e.start);
        gains[(size_t)g][(size_t)group.adds++] = e.gain;
    }
    if (grouped)
        for (int g = 0; g < groupCount && grouped; ++g)
        {
            const auto& a = groups[(size_t)g];
            grouped = a.same;
            for (int k = 0; k < a.adds && grouped; ++k)
                for (int h = 0; h < groupCount && grouped; ++h)
                {
                    const auto& b = groups[(size_t)h];
                    grouped = !overlaps (sources[(size_t)g][(size_t)k], a.to - a.from, b.dest + b.from, b.to - b.from);
                }
        }
    if (grouped)
    {
        for (int g = 0; g < groupCount; ++g)
        {
            const auto& group = groups[(size_t)g];
            addInTurn (group.dest + group.from, sources[(size_t)g].data(), gains[(size_t)g].data(), group.adds,
                       group.to - group.from);
        }
        return;
    }
    for (int i = first; i < last; ++i)
    {
        const auto& e = entries[(size_t)i];
        const int from = std::max (begin, e.start), to = std::min (end, e.start + e.length);
        if (to > from)
            juce::FloatVectorOperations::addWithMultiply (e.dest + from, e.source + (from - e.start), e.gain,
                                                          to - from);
    }
}

void DeferredMixAdds::prefetchSources (int first, int last, int begin, int end) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    for (int i = first; i < last; ++i)
    {
        const auto& e = entries[(size_t)i];
        const int from = std::max (begin, e.start), to = std::min (end, e.start + e.length);
        for (int k = from; k < to; k += 16)
            _mm_prefetch ((const char*)(e.source + (k - e.start)), _MM_HINT_T0);
    }
#else
    juce::ignoreUnused (first, last, begin, end);
#endif
}

void DeferredMixAdds::run() noexcept
{
    if (rangesOpened > 0)
    {
        finishRanges();
        ++runs;
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const auto& e = entries[(size_t)i];
        juce::FloatVectorOperations::addWithMultiply (e.dest + e.start, e.source, e.gain, e.length);
    }
    count = lastEnd = 0;
    ++runs;
}

void DeferredMixAdds::openRangesAhead (int ranges, int spanHint) noexcept
{
    ranges = std::clamp (ranges, 1, maxRanges);
    epoch = (epoch + 1) & 0x7fffffffu;
    if (epoch == 0)
        epoch = 1;
    // About sixteen cells a range: each cell waits for the range before,
    // so fewer cost that wait less often, more let the next range start
    // sooner.
    rangeStep = std::clamp ((spanHint / 16 + sliceSamples - 1) / sliceSamples * sliceSamples, sliceSamples,
                            8 * sliceSamples);
    rangeBounds[0] = 0;
    rangesOpened = ranges;
    rangesPublished = 0;
    cellsPublished = 0;
    cellsDone.store (0, std::memory_order_relaxed);
    rangeWork.store ((uint64_t)epoch << 32 | (uint32_t)ranges, std::memory_order_release);
}

void DeferredMixAdds::publishUpTo (int range, int end) noexcept
{
    range = std::min (range, rangesOpened - 1);
    for (; rangesPublished <= range; ++rangesPublished)
    {
        const int r = rangesPublished;
        const int begin = rangeBounds[(size_t)r];
        rangeBounds[(size_t)r + 1] = r == range ? std::clamp (end, begin, count) : begin;
        // Spans only grow, so a range never has fewer cells than the one before.
        const int cells = std::min ((lastEnd + rangeStep - 1) / rangeStep, maxCells);
        cellsPublished += cells;
        rangeNext[(size_t)r].word.store ((uint64_t)epoch << 32 | (uint64_t)cells << 16, std::memory_order_release);
    }
}

void DeferredMixAdds::publishRange (int range) noexcept
{
    if (rangesOpened > 0)
        publishUpTo (range, count);
}

void DeferredMixAdds::openRanges (const int* bounds, int ranges) noexcept
{
    openRangesAhead (ranges, lastEnd);
    for (int r = 0; r + 1 < rangesOpened; ++r)
        publishUpTo (r, bounds[r + 1]);
}

bool DeferredMixAdds::cellReady (int range, int cell, uint32_t openedEpoch) const noexcept
{
    if (range == 0)
        return true;
    const uint64_t above = rangeNext[(size_t)range - 1].word.load (std::memory_order_acquire);
    if ((uint32_t)(above >> 32) != openedEpoch)
        return false;
    // Past the range before's cells nothing before adds to these samples.
    return cell >= (int)((above >> 16) & cellCountMask)
           || cellDone[(size_t)range - 1][(size_t)cell].load (std::memory_order_acquire) == openedEpoch;
}

int DeferredMixAdds::claimCell (int range, uint32_t openedEpoch, bool onlyReady, int upTo) noexcept
{
    auto& next = rangeNext[(size_t)range].word;
    uint64_t word = next.load (std::memory_order_acquire);
    for (;;)
    {
        const int cell = (int)(word & 0xffffu);
        if ((uint32_t)(word >> 32) != openedEpoch || cell >= (int)((word >> 16) & cellCountMask) || cell > upTo
            || (onlyReady && !cellReady (range, cell, openedEpoch)))
            return -1;
        if (next.compare_exchange_weak (word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            return cell;
    }
}

void DeferredMixAdds::runCell (int range, int cell, uint32_t openedEpoch) noexcept
{
    // A cell whose range before has not come to it after a moment (its
    // helper asleep, or busy elsewhere) has that range's next cell taken by
    // the thread waiting, one at a time.
    constexpr int stealAfterPauses = 128;
    const int step = rangeStep;
    const int begin = cell * step;
    const int end = cell == maxCells - 1 ? std::numeric_limits<int>::max() : begin + step;
    const int first = rangeBounds[(size_t)range], last = std::max (first, rangeBounds[(size_t)range + 1]);
    if (!cellReady (range, cell, openedEpoch))
    {
        // Waiting for the range before, the cell's sources are brought into
        // this core's cache, so the cell, once free, costs only its adds.
        prefetchSources (first, last, begin, end);
        for (int pauses = 0; !cellReady (range, cell, openedEpoch); ++pauses)
        {
            if (pauses >= stealAfterPauses)
                if (const int above = claimCell (range - 1, openedEpoch, false, cell); above >= 0)
                {
                    runCell (range - 1, above, openedEpoch);
                    continue;
                }
            pause();
        }
    }
    runEntries (first, last, begin, end);
    cellDone[(size_t)range][(size_t)cell].store (openedEpoch, std::memory_order_release);
    cellsDone.fetch_add (1, std::memory_order_release);
}

int DeferredMixAdds::helpCells (uint32_t openedEpoch, int from, int ranges) noexcept
{
    int ran = 0;
    for (int r = from; r < ranges; ++r)
        for (int cell; (cell = claimCell (r, openedEpoch, true, maxCells)) >= 0; ++ran)
            runCell (r, cell, openedEpoch);
    return ran;
}

void DeferredMixAdds::open() noexcept
{
    slicesDone.store (0, std::memory_order_relaxed);
    work.store ((uint64_t)(uint32_t)sliceCount() << 32, std::memory_order_release);
}

int DeferredMixAdds::help (int ownRange) noexcept
{
    if (const uint64_t opened = rangeWork.load (std::memory_order_acquire); (uint32_t)opened != 0)
    {
        const auto openedEpoch = (uint32_t)(opened >> 32);
        const int ranges = (int)(uint32_t)opened;
        if (ownRange < 0 || ownRange >= ranges - 1)
            return 0;
        // The range's own helper comes once (it may find its cells taken).
        auto& next = rangeNext[(size_t)ownRange].word;
        uint64_t word = next.load (std::memory_order_acquire);
        bool came = false;
        while ((uint32_t)(word >> 32) == openedEpoch && (word & helperCameBit) == 0 && !came)
            came = next.compare_exchange_weak (word, word | helperCameBit, std::memory_order_acq_rel,
                                               std::memory_order_acquire);
        if ((uint32_t)(word >> 32) != openedEpoch)
            return 0;
        for (int cell; (cell = claimCell (ownRange, openedEpoch, false, maxCells)) >= 0;)
            runCell (ownRange, cell, openedEpoch);
        // Its own range taken, a thread takes later ranges' cells that can
        // run now, so the last ranges' tails do not wait on one thread each.
        helpCells (openedEpoch, ownRange + 1, ranges);
        return came ? 1 : 0;
    }
    int ran = 0;
    while ((work.load (std::memory_order_relaxed) >> 32) != 0)
    {
        const uint64_t claimed = work.fetch_add (1, std::memory_order_acq_rel);
        const auto slices = (uint32_t)(claimed >> 32), slice = (uint32_t)claimed;
        if (slice >= slices)
            break;
        runSlice ((int)slice);
        slicesDone.fetch_add (1, std::memory_order_release);
        ++ran;
    }
    return ran;
}

void DeferredMixAdds::finishRanges() noexcept
{
    const int ranges = rangesOpened;
    publishUpTo (ranges - 1, count);
    for (int cell; (cell = claimCell (ranges - 1, epoch, false, maxCells)) >= 0;)
        runCell (ranges - 1, cell, epoch);
    // Its cells done means every range's are, as each waited for the one
    // before; those helpers still run are waited for here.
    while (cellsDone.load (std::memory_order_acquire) < cellsPublished)
        if (helpCells (epoch, 0, ranges) == 0)
            pause();
    rangeWork.store (0, std::memory_order_relaxed);
    rangesOpened = rangesPublished = 0;
    count = lastEnd = 0;
}

void DeferredMixAdds::finish() noexcept
{
    if (rangesOpened > 0)
    {
        finishRanges();
        return;
    }
    const int slices = sliceCount();
    help();
    while (slicesDone.load (std::memory_order_acquire) < slices)
        pause();
    work.store (0, std::memory_order_relaxed);
    count = lastEnd = 0;
}
} // namespace Virodad
