#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace Virodad
{
// The spectrogram's colours: a 256-step ramp from near black through the
// base colour to its brighter form, and the mapping of a dB table (row by
// row, width values a row) onto an RGB image of the same size, -80 dB below
// the gain to the first step and 0 dB to the last. Any thread.
std::array<juce::PixelRGB, 256> spectrogramRamp (juce::Colour base);
// The ramp step of one level: -80 dB below the gain is 0, 0 dB is 255.
inline int spectrogramRampIndex (float levelDb, float gainDb) noexcept
{
    return juce::jlimit (0, 255, (int)((gainDb + levelDb + 80.0f) * 0.0125f * 255.0f));
}
// Only tests call it: the editor paints columns as their levels arrive, with the same ramp and index.
bool renderSpectrogramImage (juce::Image& image, const std::vector<float>& table, juce::Colour base, float gainDb);
} // namespace Virodad
