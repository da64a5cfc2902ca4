#pragma once

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/GateState.h"

#include <atomic>
#include <mutex>

// The "gate" effect: opens when a fast peak envelope reaches the threshold,
// stays open above the lower closing threshold, holds, then falls to the floor.
//
// Hand-over: setState stores the preset name under stateMutex (never taken
// on the audio thread) and the numbers into atomic pending fields, then
// raises pendingStateDirty; applyPendingState copies them into the live
// parameters. Meters are atomics read by the editor. Nothing is retired.
class GateEffectProcessor final : public InternalEffectProcessor
{
public:
    GateEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;
    DynamicsMeterReading getDynamicsMeter() const override;
    GateMeterReading getGateMeter() const override;
    double getSampleRate() const override { return sampleRate; }

    enum GateStateCode
    {
        closed = 0,
        open = 1,
        holding = 2,
        closing = 3
    };

private:
    struct Pending
    {
        std::atomic<bool> enabled{true};
        std::atomic<float> thresholdDb{-45.0f}, returnDb{6.0f}, attackMs{5.0f}, holdMs{60.0f}, releaseMs{120.0f},
            floorDb{-80.0f};
    };
    GateState pendingLimited() const;

    mutable std::mutex stateMutex;
    juce::String presetName;
    Pending pending;
    float thresholdDb = -45.0f, returnDb = 6.0f, attackMs = 5.0f, holdMs = 60.0f, releaseMs = 120.0f, floorDb = -80.0f;
    double sampleRate = 44100.0;
    bool isOpen = false;
    int holdCounter = 0;
    float envelope = 0.0f, gain = 1.0e-4f;
    std::atomic<float> meterGain{0.0f}, meterInputDb{-100.0f}, meterOutputDb{-100.0f}, meterReductionDb{0.0f};
    std::atomic<int> meterState{0};
    std::atomic<bool> meterValid{false};
};
