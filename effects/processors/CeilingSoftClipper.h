#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>

// The limiter's legacy-mode output stage: a 4x oversampled soft knee that
// starts at 0.8 of the ceiling, then a hard clip at the ceiling. Its reported
// gain is for display only.
class CeilingSoftClipper
{
public:
    CeilingSoftClipper();
    ~CeilingSoftClipper();

    void prepare (double sampleRate, int maximumBlock);
    void reset() noexcept;
    void setCeiling (float linear) noexcept { ceiling = linear; }
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    float reportedGain() const noexcept { return reported; }
    float latencySamples() const noexcept;

private:
    void processExtraChannels (juce::AudioBuffer<float>& buffer, int channels, float h) noexcept;

    double sampleRate = 44100.0;
    float ceiling = 1.0f;
    float gainState = 1.0f;
    float reported = 1.0f;
    std::unique_ptr<juce::dsp::Oversampling<float>> stereo;
    int preparedBlock = 0;
    juce::AudioBuffer<float> scratch;
    std::unique_ptr<juce::dsp::Oversampling<float>> extra;
    int extraChannels = 0;
};
