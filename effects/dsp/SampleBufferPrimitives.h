#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Whole-buffer helpers of the sample edit operations. Each returns a new
// buffer with the input's channel count and never touches the input.

// Linear interpolation to max(count, 1) samples; speed and pitch change together.
juce::AudioBuffer<float> resampleLinear (const juce::AudioBuffer<float>& input, int count);

// Windowed overlap-add to max(count, 1) samples; the pitch is kept.
juce::AudioBuffer<float> stretchOverlapAdd (const juce::AudioBuffer<float>& input, int count);

// Samples [0, prefix), then the insert, then [prefix + removed, end).
juce::AudioBuffer<float> spliceSamples (const juce::AudioBuffer<float>& input, int prefixLength, int removedLength,
                                        const juce::AudioBuffer<float>& insert);
