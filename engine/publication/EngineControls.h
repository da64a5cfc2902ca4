#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

// For every set mask entry below the smallest of the three sizes, the value
// becomes the plug-in's current parameter value (the renders follow hosted
// parameters this way, through the modulation bridge). Audio thread.
void snapshotPluginParameters (std::vector<float>& values, juce::AudioProcessor& plugin,
                               const std::vector<uint8_t>& mask) noexcept;
