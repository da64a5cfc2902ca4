#pragma once

#include "effects/dsp/UniVibeKernel.h"
#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/processors/UniVibeState.h"

// "viber": the photocell phase shifter in chorus or vibrato mode. A speed or
// width modulation splits the block at its control points.
class UniVibeEffectProcessor final : public StatefulEffectProcessor<UniVibeState>
{
public:
    UniVibeEffectProcessor();

    void prepareToPlay (double sampleRate, int) override { kernel.prepare (sampleRate); }
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override { kernel.reset(); }
    void setTempo (double bpm) override { tempo = (float)bpm; }
    double getTempo() const override { return tempo; }

    const UniVibeKernel& lfo() const noexcept { return kernel; }

private:
    float tempo = 120.0f;
    UniVibeKernel kernel;
    ParameterRamp* speedRamp = nullptr;
    ParameterRamp* widthRamp = nullptr;
};
