#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Band-limited cubic resampling of a whole buffer to max(count, 1) samples:
// when shrinking, a zero-phase 4th-order Butterworth low-pass (run forward
// and backward) removes what would alias; then Catmull-Rom interpolation.
juce::AudioBuffer<float> resampleBufferToLength (const juce::AudioBuffer<float>& input, int count);
