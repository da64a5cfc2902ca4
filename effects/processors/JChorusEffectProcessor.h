#pragma once

#include "effects/dsp/JChorusKernels.h"
#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/processors/JChorusState.h"

// "jchorus": the classic two-circuit chorus in modes I, II and I+II, and the
// companded CE-1 circuit in mode 4.
class JChorusEffectProcessor final : public StatefulEffectProcessor<JChorusState>
{
public:
    JChorusEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setTempo (double bpm) override { tempo = (float)bpm; }
    double getTempo() const override { return tempo; }

    // The LFO rate the next block runs at.
    double currentRateHz() const noexcept;

private:
    float tempo = 120.0f;
    JChorusClassicKernel classic;
    JChorusCe1Kernel ce1;
    bool ce1InUse = false;
};
