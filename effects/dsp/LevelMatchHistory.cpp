/*
 * Stores incoming blocks in two rings and hands out their newest samples in time order. The
 * sequence is odd while append writes and even otherwise, and copyNewest accepts a copy only if it
 * saw the same even value before and after. Since prepare replaces the rings without changing the
 * sequence, it must not overlap either call.
 */
#include "effects/dsp/LevelMatchHistory.h"

#include <algorithm>
#include <cmath>

void LevelMatchHistory::prepare (double sampleRate, double seconds)
{
    ringCapacity = sampleRate > 0.0 ? std::max (1, (int)std::ceil (sampleRate * seconds)) +
                                          std::max (1, (int)std::ceil (sampleRate * 0.25))
                                    : 0;
    rings.assign (2, std::vector<float> ((size_t)ringCapacity, 0.0f));
    writePosition = 0;
    written.store (0);
}

void LevelMatchHistory::append (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int channelsIn = buffer.getNumChannels();
    const int n = buffer.getNumSamples();
    if (ringCapacity <= 0 || channelsIn <= 0 || n <= 0)
        return;

    // A block longer than the ring leaves only its tail: capacity 100 and 130 samples start at 30.
    const int count = std::min (n, ringCapacity);
    const int first = n - count;
    sequence.fetch_add (1, std::memory_order_acq_rel);
    for (size_t c = 0; c < rings.size(); ++c)
    {
        // Mono input fills both rings.
        const auto* source = buffer.getReadPointer (std::min ((int)c, channelsIn - 1));
        auto& ring = rings[c];
        int pos = writePosition;
        for (int i = 0; i < count; ++i)
        {
            ring[(size_t)pos] = source[first + i];
            if (++pos == ringCapacity)
                pos = 0;
        }
    }
    writePosition = (writePosition + count) % ringCapacity;
    // Advancing by count, not n, keeps written % ringCapacity equal to writePosition, which
    // copyNewest relies on.
    written.fetch_add (count, std::memory_order_acq_rel);
    sequence.fetch_add (1, std::memory_order_acq_rel);
}

bool LevelMatchHistory::copyNewest (int channel, float* destination, int count) const noexcept
{
    if (channel < 0 || channel >= (int)rings.size() || count <= 0 || count > ringCapacity)
        return false;

    // Retries are bounded, so a failed call may leave a partial copy in destination.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const unsigned before = sequence.load (std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        const auto total = written.load (std::memory_order_acquire);
        if (total < count)
            return false;
        const int end = (int)(total % ringCapacity);
        const auto& ring = rings[(size_t)channel];
        // With capacity 10, end 3 and count 5, this reads slots 8, 9, 0, 1, 2.
        for (int i = 0; i < count; ++i)
            destination[i] = ring[(size_t)((end - count + i + ringCapacity) % ringCapacity)];
        if (sequence.load (std::memory_order_acquire) == before)
            return true;
    }
    return false;
}
