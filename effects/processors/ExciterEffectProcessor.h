#pragma once

#include "effects/dsp/ExciterKernel.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/ExciterState.h"

#include <atomic>

// The "exciter" effect: the oversampled harmonic-exciter kernel with one
// amount; the knob's full travel spans 0..0.75 of the kernel's amount.
//
// Hand-over: setState writes the pending atomics and raises
// pendingStateDirty; applyPendingState takes the amount. Nothing is retired.
class ExciterEffectProcessor final : public InternalEffectProcessor
{
public:
    ExciterEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    int getLatencySamples() const override { return kernel.getLatencySamples(); }
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;

private:
    std::atomic<float> pendingAmount{0.2f};
    std::atomic<bool> pendingEnabled{true};
    float amount = 0.2f;
    ParameterRamp* amountRamp = nullptr;
    ExciterKernel kernel{ExciterKernel::oversampled};
};
