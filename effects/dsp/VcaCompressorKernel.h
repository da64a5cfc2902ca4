#pragma once

#include "effects/dsp/GainReductionKernel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// A VCA-style gain-reduction stage: a 90 Hz high-passed peak/RMS detector on
// up to 12 channels and a 6:1 soft knee; the gain reaches every channel.
class VcaCompressorKernel : public GainReductionKernel
{
public:
    static constexpr int maxDetectorChannels = 12;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void process (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* sidechain = nullptr) noexcept;

    float thresholdDb() const noexcept;
    // Receives each sample's reduction in dB when set (owner's buffer, at least the block long).
    float* reductionOutput = nullptr;

private:
    double sampleRate = 0.0;
    float smoothedLevel = 0.0f, power = 0.0f, peak = 0.0f;
    std::array<float, maxDetectorChannels> highPassIn{}, highPassOut{};
    float levelAttack = 0.0f, levelRelease = 0.0f, powerCoeff = 0.0f, gainCoeff = 0.0f, peakRelease = 0.0f;
    float highPassFactor = 0.0f;
};
