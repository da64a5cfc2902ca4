#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

namespace Virodad
{
// Whether the finished file reads back with exactly `samples` samples: a full
// disk shows up in the finished file, not always in a block write.
bool fileHoldsSamples (juce::AudioFormat& format, const juce::File& file, int64_t samples);
} // namespace Virodad
