#pragma once

#include "effects/framework/ModulatableParameter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <initializer_list>

// A block cut into the parts that the modulation ramps describe: the first
// parameter (in registration order) with a usable ramp of n points cuts it into n - 1.
struct SubBlocks
{
    int count = 1;
    const ParameterRamp* driver = nullptr;
};

inline SubBlocks planSubBlocks (std::initializer_list<const ParameterRamp*> ramps) noexcept
{
    for (const auto* r : ramps)
        if (r != nullptr && r->usable())
            return {std::min (r->pointCount, ParameterRamp::maxPoints) - 1, r};
    return {};
}

inline bool modulated (const ParameterRamp* r) noexcept
{
    return r != nullptr && r->usable();
}

inline int pointsOf (const ParameterRamp* r) noexcept
{
    return std::min (r->pointCount, ParameterRamp::maxPoints);
}

// Mean of points k and k + 1 for part j; a shorter ramp repeats its last segment.
inline float segmentMean (const ParameterRamp* r, int j) noexcept
{
    const int k = std::min (pointsOf (r) - 2, j);
    return (r->points[(size_t)k] + r->points[(size_t)k + 1]) * 0.5f;
}

// Part j covers samples [n j / count, n (j + 1) / count).
template <typename Body> void forEachSubBlock (juce::AudioBuffer<float>& buffer, int count, Body&& body)
{
    const juce::int64 n = buffer.getNumSamples();
    for (int j = 0; j < count; ++j)
    {
        const int start = (int)(n * j / count);
        const int end = (int)(n * (j + 1) / count);
        if (end <= start)
            continue;
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, end - start);
        body (view, j);
    }
}
