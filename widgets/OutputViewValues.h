#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The master output view's 48 display values (three rows of 16) follow the
// analyser quickly upwards and slowly downwards: one step per update.
inline void smoothDisplayValues (float* display, const float* analysed, int count = 48) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float difference = analysed[i] - display[i];
        display[i] += difference * (difference > 0.0f ? 0.55f : 0.2f);
    }
}

// A 50 dB meter range: -50 dB at the bottom, 0 dB at the top.
inline float meterFractionFromDb (float db) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (db + 50.0f) / 50.0f);
}
} // namespace Virodad
