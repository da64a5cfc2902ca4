#pragma once

#include "instruments/analogdrums/DrumVoice.h"

#include <vector>

// Five models in one class: a self-oscillating tanh resonator, a hard-synced
// sine, a sine wavefolder, noise bursts that thin out, and a noise click in a
// dispersive spring-like delay loop. The strip's category sets the base
// frequency and the noise band. The spring's buffers are sized in prepare.
namespace AnalogDrums
{
class ExperimentalDrumVoice : public DrumVoiceBase
{
public:
    ExperimentalDrumVoice (int model, int category) noexcept : DrumVoiceBase (0.7f), model (model), category (category) {}

    void prepare (double rate) override;
    void trigger (float v) override;
    float renderSample() override;
    void setDecay (float seconds) override;
    void setPitch (float p) override;
    void setPitchRatio (float r) override;
    void stop() override;

private:
    void pitchUpdate() noexcept;
    float oscillator (float G) noexcept;
    float spring (float x) noexcept;

    bool decayValid = false, pitchValid = false, feedbackDirty = true;
    int model, category;
    LinearDecayEnvelope env;
    juce::dsp::IIR::Filter<float> noiseFilter;
    float decay = 0.2f, baseFrequency = 100.0f;
    float body = 0.0f, bodyCoefficient = 0.0f, click = 0.0f, clickCoefficient = 0.0f;
    float resonatorPosition = 0.0f, resonatorVelocity = 0.0f, masterPhase = 0.0f, slavePhase = 0.0f;
    float smooth1 = 0.0f, smooth2 = 0.0f;
    int grainCountdown = 0;
    std::vector<float> delayLine;
    std::vector<float> allpassBuffer[4];
    size_t allpassIndex[4] {};
    size_t writeIndex = 0;
    float currentDelay = 1.0f, targetDelay = 1.0f, feedback = 0.0f, loopLowpass = 0.0f, loopLowpassCoefficient = 0.0f,
          delaySmoothing = 0.0f;
};
} // namespace AnalogDrums
