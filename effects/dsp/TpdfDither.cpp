/*
 * Adds seeded triangular noise, scaled to the target bit depth, to a range of samples in place.
 */
#include "effects/dsp/TpdfDither.h"

#include <algorithm>
#include <cmath>

// Full scale is 1, so 16 bits give a step of 2^-15.
TpdfDither::TpdfDither (int32_t bitDepth, juce::int64 seed)
    : random (seed), amplitude ((float)std::ldexp (1.0, -(std::clamp (bitDepth, 8, 32) - 1)))
{
}

void TpdfDither::apply (juce::AudioBuffer<float>& buffer, int start, int count) noexcept
{
    if (start < 0)
        return;
    const int end = std::min (start + std::max (count, 0), buffer.getNumSamples());
    if (start >= end)
        return;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch); // also marks the buffer as not clear
        for (int i = start; i < end; ++i)
        {
            // The difference of two uniform draws is triangular, centred on 0 and within one step
            // either way.
            const float r1 = random.nextFloat();
            const float r2 = random.nextFloat();
            samples[i] += (r1 - r2) * amplitude;
        }
    }
}
