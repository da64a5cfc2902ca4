#include "effects/dsp/InputHistoryRing.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// The writer may overtake a reader's copy (an offline render runs far ahead of
// real time); the reader then discards it. Each sample goes through a relaxed
// atomic, so such a torn copy is a stale value, not a data race.
void storeSamples (float* ring, const float* source, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        std::atomic_ref<float> (ring[i]).store (source[i], std::memory_order_relaxed);
}

void loadSamples (float* dest, const float* ring, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        dest[i] = std::atomic_ref<float> (const_cast<float&> (ring[i])).load (std::memory_order_relaxed);
}
} // namespace

void InputHistoryRing::prepare (double newSampleRate, double seconds)
{
    sampleRate = std::max (newSampleRate, 0.0);
    if (sampleRate > 0.0)
    {
        capture = std::max (1, (int)std::ceil (sampleRate * seconds));
        length = capture + std::max (1, (int)std::ceil (sampleRate * 0.25));
    }
    else
        capture = length = 0;

    for (int ch = 0; ch < maxChannels; ++ch)
    {
        published[(size_t)ch].store (nullptr, std::memory_order_release);
        arrays[(size_t)ch].reset();
        firstWritten[(size_t)ch].store (-1, std::memory_order_relaxed);
    }
    inUse.store (0);
    validFrom.store (0);
    reservedEnd.store (0);
    committedEnd.store (0);
    if (length > 0)
    {
        ensureChannel (0);
        ensureChannel (1);
    }
}

void InputHistoryRing::ensureChannel (int channel)
{
    if (channel < 0 || channel >= maxChannels || length < 1 || arrays[(size_t)channel] != nullptr)
        return;
    arrays[(size_t)channel].reset (new float[(size_t)length]());
    published[(size_t)channel].store (arrays[(size_t)channel].get(), std::memory_order_release);
}

void InputHistoryRing::allocateExtraChannels()
{
    const int n = std::min (inUse.load (std::memory_order_acquire), maxChannels);
    for (int ch = 2; ch < n; ++ch)
        ensureChannel (ch);
}

void InputHistoryRing::write (const juce::AudioBuffer<float>& block) noexcept
{
    const int inputChannels = block.getNumChannels();
    const int samples = block.getNumSamples();
    if (length < 1 || inputChannels < 1 || samples < 1)
        return;

    juce::int64 pos = committedEnd.load (std::memory_order_relaxed);
    int n = samples, skip = 0;
    if (samples > length)
    {
        skip = samples - length;
        pos += skip;
        n = length;
    }
    const int c = std::clamp (inputChannels, 2, maxChannels);
    if (c != inUse.load (std::memory_order_relaxed))
    {
        validFrom.store (pos, std::memory_order_release);
        inUse.store (c, std::memory_order_release);
    }
    reservedEnd.store (pos + n, std::memory_order_seq_cst);

    const int start = (int)(pos % length);
    const int first = std::min (n, length - start);
    for (int ch = 0; ch < c; ++ch)
    {
        float* ring = published[(size_t)ch].load (std::memory_order_acquire);
        if (ring == nullptr)
            continue;
        if (firstWritten[(size_t)ch].load (std::memory_order_relaxed) < 0)
            firstWritten[(size_t)ch].store (pos, std::memory_order_release);
        const float* source = block.getReadPointer (std::min (ch, inputChannels - 1)) + skip;
        storeSamples (ring + start, source, first);
        if (first < n)
            storeSamples (ring, source + first, n - first);
    }
    committedEnd.store (pos + n, std::memory_order_release);
}

bool InputHistoryRing::readLatest (juce::AudioBuffer<float>& out, int count) const
{
    if (length <= 0 || count <= 0 || count > capture)
        return false;
    const juce::int64 end = committedEnd.load (std::memory_order_acquire);
    const int n = inUse.load (std::memory_order_acquire);
    if (end < count || n <= 0)
        return false;
    const juce::int64 start = end - count;
    if (start < validFrom.load (std::memory_order_acquire))
        return false;
    for (int ch = 0; ch < n; ++ch)
    {
        const auto first = firstWritten[(size_t)ch].load (std::memory_order_acquire);
        if (published[(size_t)ch].load (std::memory_order_acquire) == nullptr || first < 0 || first > start)
            return false;
    }

    if (out.getNumChannels() != n || out.getNumSamples() != count)
        out.setSize (n, count);
    const int ringStart = (int)(start % length);
    const int firstPart = std::min (count, length - ringStart);
    for (int ch = 0; ch < n; ++ch)
    {
        const float* ring = published[(size_t)ch].load (std::memory_order_acquire);
        float* dest = out.getWritePointer (ch);
        loadSamples (dest, ring + ringStart, firstPart);
        if (firstPart < count)
            loadSamples (dest + firstPart, ring, count - firstPart);
    }
    std::atomic_thread_fence (std::memory_order_seq_cst);
    return (juce::int64)length >= reservedEnd.load (std::memory_order_seq_cst) - start;
}
