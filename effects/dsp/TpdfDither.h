#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// Triangular dither of one least significant bit, added to float samples
// just before they are converted to an integer format, so quiet material
// fades into noise instead of stopping at the truncation floor.
class TpdfDither
{
public:
    // The noise follows the seed alone, so a render made again with the same
    // seed writes the same file.
    TpdfDither (int32_t bitDepth, juce::int64 seed);

    // Adds dither to every channel of samples start..start + count - 1 (cut at the buffer's end).
    void apply (juce::AudioBuffer<float>& buffer, int start, int count) noexcept;

    float getAmplitude() const noexcept { return amplitude; }

private:
    juce::Random random;
    float amplitude;
};
