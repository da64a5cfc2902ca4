#pragma once

#include "effects/dsp/LinearRamp.h"
#include "effects/dsp/MaximizeStages.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/MaximizeState.h"

#include <atomic>

// The "maximize" effect: lifts lows and highs in one of two voicings (a
// three-band contour or a growing all-pass), both running side by side
// behind a 20 ms crossfade, at a fixed latency that both paths match exactly.
//
// Hand-over: setState writes the pending atomics and raises
// pendingStateDirty; applyPendingState takes amount and mode. Nothing is retired.
class MaximizeEffectProcessor final : public InternalEffectProcessor
{
public:
    MaximizeEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    int getLatencySamples() const override { return latencySamples; }
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;

    // Kept for tests: they check the contour starts and stops.
    bool contourIsRunning() const noexcept { return contourRunning; }

private:
    using Crossfade = LinearRamp;

    void passAmount() noexcept;
    void processChunk (juce::AudioBuffer<float>& chunk) noexcept;
    void runContourStage (juce::AudioBuffer<float>& view) noexcept;

    std::atomic<float> pendingAmount{0.2f};
    std::atomic<bool> pendingEnabled{true};
    std::atomic<int> pendingMode{1};
    float amount = 0.2f;
    int activeMode = 1;
    ParameterRamp* amountRamp = nullptr;
    Crossfade modeCrossfade;
    MaximizeContourStage contour;
    MaximizeAllpassStage allpass;
    int maxBlockSize = 1;
    int latencySamples = 0;
    juce::AudioBuffer<float> work, dry, contourDelay, allpassDelay;
    int contourWrite = 0, allpassWrite = 0;
    int holdCounter = 0, holdLength = 4096, fadeLength = 384;
    float contourFade = 0.0f;
    bool contourRunning = false;
};
