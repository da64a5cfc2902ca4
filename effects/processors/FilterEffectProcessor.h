#pragma once

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/FilterKernel.h"
#include "effects/processors/FilterState.h"

#include <atomic>

// The "filter" effect: a resonant state-variable filter with drive and
// characters, and an output guard that keeps the filtered peak at or below
// the input's (and 0.98).
//
// Hand-over: setState stores the record's values into atomic pending fields
// and raises pendingStateDirty; cutoff, resonance and drive reach the live
// values in applyPendingState, type, slope and character are read every block.
class FilterEffectProcessor final : public InternalEffectProcessor
{
public:
    FilterEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;
    double getSampleRate() const override { return sampleRate; }

    float getGuardGain() const noexcept { return guardGain; }
    const FilterKernel& getKernel() const noexcept { return kernel; }

private:
    struct Pending
    {
        std::atomic<bool> enabled{true};
        std::atomic<float> cutoff{1000.0f}, resonance{0.0f}, drive{0.0f};
        std::atomic<int> filterType{0}, slope{0}, character{0};
    };
    void pushParametersToKernel() noexcept;

    FilterKernel kernel;
    Pending pending;
    float liveCutoff = 1000.0f, liveResonance = 0.0f, liveDrive = 0.0f;
    float guardGain = 1.0f, guardFalling = 0.45f, guardRising = 0.08f;
    double sampleRate = 44100.0;
    int blockSize = 512;
};
