#pragma once

#include "instruments/analogdrums/DrumVoice.h"

// Fifteen models in one class: sine kicks with a pitch sweep, an FM snare,
// modal membranes and plates from twelve decaying partials, a bank of squares,
// a four-layer clap, a laser and a granular shaker. The sub-model is fixed at
// construction.
namespace AnalogDrums
{
class ExtendedDrumVoice : public DrumVoiceBase
{
public:
    explicit ExtendedDrumVoice (int model) noexcept : DrumVoiceBase (0.7f), model (model) {}

    void prepare (double rate) override;
    void trigger (float v) override;
    float renderSample() override;
    void setDecay (float seconds) override;
    void setPitch (float p) override;
    void setPitchRatio (float r) override;
    void stop() override;

private:
    float partialSine (int i, float f) noexcept;
    void pitchUpdate() noexcept;
    float baseFrequency() const noexcept;
    const float* ratios() const noexcept;

    bool decayValid = false, pitchValid = false;
    int model;
    LinearDecayEnvelope env;
    float partialPhase[12] {}, partialFrequency[12] {}, partialAmplitude[12] {}, partialDecay[12] {};
    juce::dsp::IIR::Filter<float> noiseFilter;
    juce::dsp::IIR::Filter<float> clapFilter[4];
    int clapDelay[4] {-1, -1, -1, -1};
    float clapLevel[4] {};
    float decay = 0.2f;
    float inverseRate = 1.0f / 44100.0f;
    float noiseLevel = 0.0f, noiseLevelCoefficient = 0.0f, pitchEnvelope = 0.0f, pitchEnvelopeCoefficient = 0.0f;
    int grainCountdown = 0;
};
} // namespace AnalogDrums
