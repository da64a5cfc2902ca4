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

void DeferredMixAdds::runEntries (int first, int last, int begin, int end) noexcept
{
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
    // About sixteen slices a range: each slice waits for the range before,
    // so fewer cost that wait less often, more let the next range start
    // sooner.
    rangeStep = std::clamp ((spanHint / 16 + sliceSamples - 1) / sliceSamples * sliceSamples, sliceSamples,
                            8 * sliceSamples);
    for (int r = 0; r < ranges; ++r)
    {
        rangeClaims[(size_t)r].store (epoch << 1, std::memory_order_relaxed);
        rangePassed[(size_t)r].slices.store (0, std::memory_order_relaxed);
    }
    rangeBounds[0] = 0;
    rangesOpened = ranges;
    rangesPublished = 0;
    rangesDone.store (0, std::memory_order_relaxed);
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
        rangeSpan[(size_t)r] = lastEnd;
        rangeReady[(size_t)r].store (epoch, std::memory_order_release);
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

bool DeferredMixAdds::claimRange (int range, uint32_t openedEpoch) noexcept
{
    uint32_t expected = openedEpoch << 1;
    return rangeClaims[(size_t)range].compare_exchange_strong (expected, expected | 1u, std::memory_order_acq_rel);
}

void DeferredMixAdds::runClaimedRange (int range, uint32_t openedEpoch) noexcept
{
    // A helper that has not come for the range before this one after a
    // moment (asleep, or busy elsewhere) has it taken from it; one try, as
    // a range once claimed stays with a thread that runs it.
    constexpr int stealAfterPauses = 128;
    constexpr int32_t allPassed = std::numeric_limits<int32_t>::max();
    const auto waitForRangeBefore = [&] (int32_t slice)
    {
        if (range > 0)
            for (int pauses = 0; rangePassed[(size_t)range - 1].slices.load (std::memory_order_acquire) <= slice;
                 ++pauses)
            {
                if (pauses == stealAfterPauses && claimRange (range - 1, openedEpoch))
                    runClaimedRange (range - 1, openedEpoch);
                else
                    pause();
            }
    };
    const int step = rangeStep;
    const int slices = (rangeSpan[(size_t)range] + step - 1) / step;
    const int first = rangeBounds[(size_t)range], last = std::max (first, rangeBounds[(size_t)range + 1]);
    for (int s = 0; s < slices; ++s)
    {
        // Waiting for the range before, the slice's sources are brought
        // into this core's cache, so the slice, once free, costs only its adds.
        if (range > 0 && rangePassed[(size_t)range - 1].slices.load (std::memory_order_acquire) <= s)
            prefetchSources (first, last, s * step, (s + 1) * step);
        waitForRangeBefore (s);
        runEntries (first, last, s * step, (s + 1) * step);
        rangePassed[(size_t)range].slices.store (s + 1, std::memory_order_release);
    }
    // A range ends after the one before it, even one with nothing to add:
    // the owner's range done then means every range is, and one whose
    // helper never comes is still taken.
    waitForRangeBefore (allPassed - 1);
    // Past its span the range adds nothing: a later range with a longer
    // span need not wait for it there.
    rangePassed[(size_t)range].slices.store (allPassed, std::memory_order_release);
    rangesDone.fetch_add (1, std::memory_order_release);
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
        if (ownRange < 0 || ownRange >= (int)(uint32_t)opened - 1
            || rangeReady[(size_t)ownRange].load (std::memory_order_acquire) != openedEpoch
            || !claimRange (ownRange, openedEpoch))
            return 0;
        runClaimedRange (ownRange, openedEpoch);
        return 1;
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
    if (claimRange (ranges - 1, epoch))
        runClaimedRange (ranges - 1, epoch);
    while (rangesDone.load (std::memory_order_acquire) < ranges)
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
