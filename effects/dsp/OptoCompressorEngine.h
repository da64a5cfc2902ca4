#pragma once

#include "effects/dsp/GainReductionKernel.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The compressor's opto gain-reduction engine: an RMS detector whose attack
// quickens on sharp rises and whose release slows after sustained reduction,
// a soft-kneed 3:1 curve from the threshold amount, makeup gain, and a
// colour amount that blends in a gentle saturation. The limiter runs one in
// its opto mode. One owner, one thread; nothing allocates.
class OptoCompressorEngine : public GainReductionKernel
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setColour (float amount) noexcept;
    void process (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* sidechain = nullptr) noexcept;

    float thresholdDb() const noexcept;
    float publishedGain() const noexcept { return published.gain; }
    float publishedInputDb() const noexcept { return published.inputDb; }

private:
    double sampleRate = 44100.0;
    float colour = 0.5f;
    float meanSquare = 0.0f, envelope = 0.0f, memory = 0.0f;
    float meanSquareCoeff = 0.0f, fastAttack = 0.0f, slowAttack = 0.0f, fastRelease = 0.0f, slowRelease = 0.0f;
    float memoryRise = 0.0f, memoryFall = 0.0f, gainCoeff = 0.0f;
};
