#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// Audio through a juce::AbstractFifo whose ring is an AudioBuffer with the
// same channel count: one writer thread and one reader thread.

// Appends the first `length` samples of every channel of `source`; false,
// and nothing written, when the FIFO has no room for all of them.
inline bool writeToFifo (juce::AbstractFifo& fifo, juce::AudioBuffer<float>& ring,
                         const juce::AudioBuffer<float>& source, int length) noexcept
{
    int start1, size1, start2, size2;
    fifo.prepareToWrite (length, start1, size1, start2, size2);
    if (size1 + size2 < length)
        return false;
    for (int c = 0; c < ring.getNumChannels(); ++c)
    {
        if (size1 > 0)
            ring.copyFrom (c, start1, source, c, 0, size1);
        if (size2 > 0)
            ring.copyFrom (c, start2, source, c, size1, size2);
    }
    fifo.finishedWrite (size1 + size2);
    return true;
}

// Moves up to dest's length into dest; returns the count.
inline int readFromFifo (juce::AbstractFifo& fifo, const juce::AudioBuffer<float>& ring,
                         juce::AudioBuffer<float>& dest) noexcept
{
    const int wanted = std::min (dest.getNumSamples(), fifo.getNumReady());
    if (wanted <= 0 || dest.getNumChannels() < ring.getNumChannels())
        return 0;
    int start1, size1, start2, size2;
    fifo.prepareToRead (wanted, start1, size1, start2, size2);
    for (int c = 0; c < ring.getNumChannels(); ++c)
    {
        if (size1 > 0)
            dest.copyFrom (c, 0, ring, c, start1, size1);
        if (size2 > 0)
            dest.copyFrom (c, size1, ring, c, start2, size2);
    }
    fifo.finishedRead (size1 + size2);
    return size1 + size2;
}
