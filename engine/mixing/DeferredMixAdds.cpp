#include "engine/mixing/DeferredMixAdds.h"

#include <algorithm>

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

void DeferredMixAdds::runSlice (int slice) noexcept
{
    const int begin = slice * sliceSamples, end = begin + sliceSamples;
    for (int i = 0; i < count; ++i)
    {
        const auto& e = entries[(size_t)i];
        const int from = std::max (begin, e.start), to = std::min (end, e.start + e.length);
        if (to > from)
            juce::FloatVectorOperations::addWithMultiply (e.dest + from, e.source + (from - e.start), e.gain,
                                                          to - from);
    }
}

void DeferredMixAdds::run() noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto& e = entries[(size_t)i];
        juce::FloatVectorOperations::addWithMultiply (e.dest + e.start, e.source, e.gain, e.length);
    }
    count = lastEnd = 0;
}

void DeferredMixAdds::open() noexcept
{
    slicesDone.store (0, std::memory_order_relaxed);
    work.store ((uint64_t)(uint32_t)sliceCount() << 32, std::memory_order_release);
}

int DeferredMixAdds::help() noexcept
{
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

void DeferredMixAdds::finish() noexcept
{
    const int slices = sliceCount();
    help();
    while (slicesDone.load (std::memory_order_acquire) < slices)
    {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }
    work.store (0, std::memory_order_relaxed);
    count = lastEnd = 0;
}
} // namespace Virodad
