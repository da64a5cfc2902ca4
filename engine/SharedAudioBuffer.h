#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// The one process-wide empty buffer (0 channels, 0 samples) that stands for
// "no audio" wherever a shared buffer pointer must not be null. Created on
// first use, kept until exit.
const std::shared_ptr<const juce::AudioBuffer<float>>& emptySharedAudioBuffer();
