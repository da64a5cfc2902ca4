#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace Virodad
{
// The audio the sample editor copied, for its paste: one process-wide slot.
// Message thread only.
struct SampleAudioClipboard
{
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double sampleRate = 0.0;

    bool hasAudio() const noexcept { return audio != nullptr && audio->getNumSamples() > 0 && sampleRate > 0.0; }
    static SampleAudioClipboard& instance();
};

// Samples first .. first + length of every channel, as a buffer of their own
// (cleared when the source is).
juce::AudioBuffer<float> copySampleRange (const juce::AudioBuffer<float>& source, int first, int length);
} // namespace Virodad
