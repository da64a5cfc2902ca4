#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Virodad
{
// The pitch track of a clip: one record per analysis hop. Frame k covers
// source samples [k * hopSize, k * hopSize + windowSize).
struct PitchContour
{
    struct Frame
    {
        float f0Hz = 0.0f; // 0 = unvoiced
        float clarity = 0.0f;
        float levelDb = -120.0f;
        float voicing = 0.0f;
    };

    double sampleRate = 44100.0;
    int hopSize = 256;
    int windowSize = 2048;
    std::vector<Frame> frames;

    // The frame whose centre is nearest the sample; -1 when there is none.
    int frameForSample (juce::int64 s) const noexcept
    {
        if (frames.empty() || hopSize < 1)
            return -1;
        const auto k = std::llround (((double)s - windowSize * 0.5) / hopSize);
        return (int)std::clamp<long long> (k, 0, (long long)frames.size() - 1);
    }
};
} // namespace Virodad
