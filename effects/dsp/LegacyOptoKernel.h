#pragma once

#include "effects/dsp/GainReductionKernel.h"

#include <juce_audio_basics/juce_audio_basics.h>

// An opto-style gain-reduction stage: RMS detector, a release that slows with
// recent reduction, and a soft-saturating output. Limit mode (the limiter's
// legacy mode) or compress mode (the compressor's legacy engine). One owner,
// one thread; nothing allocates.
class LegacyOptoKernel : public GainReductionKernel
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setLimitMode (bool shouldLimit) noexcept { limitMode = shouldLimit; }
    bool isLimitMode() const noexcept { return limitMode; }

    // In place; the sidechain counts when it has a channel and enough samples.
    void process (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* sidechain = nullptr) noexcept;

    float thresholdDb() const noexcept;
    float envelopeLevel() const noexcept { return envelope; }

private:
    void updateCoefficients() noexcept;

    double sampleRate = 0.0;
    bool limitMode = false;
    float envelope = 0.0f;
    float meanSquare = 0.0f;
    float fastMemory = 0.0f, slowMemory = 0.0f;

    float attack = 0.0f, fastRelease = 0.0f, slowRelease = 0.0f, meanSquareCoeff = 0.0f, gainCoeff = 0.0f;
    float fastRise = 0.0f, fastFall = 0.0f, slowRise = 0.0f, slowFall = 0.0f;
};
