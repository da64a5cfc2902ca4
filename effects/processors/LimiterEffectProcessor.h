#pragma once

#include "effects/dsp/LegacyOptoKernel.h"
#include "effects/dsp/InputHistoryRing.h"
#include "effects/dsp/LookaheadLimiterKernel.h"
#include "effects/dsp/OptoCompressorEngine.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/CeilingSoftClipper.h"
#include "effects/processors/LimiterEffectState.h"

#include <atomic>

// The "limiter" effect: legacy opto (opto kernel and ceiling soft clipper),
// opto (opto engine and a fixed 1.5 ms look-ahead limiter) or brickwall
// (input gain and the look-ahead limiter with the state's settings).
//
// Hand-over: setState writes the pending fields (each its own atomic) and
// then raises pendingStateDirty; applyPendingState on the audio thread takes
// them into the live values. A setState overlapping that copy gives at most a
// mix of whole old and new fields for one block. Nothing is retired.
// The block's largest |sample| over all channels (0 for a cleared buffer or a
// non-finite result, at most 8), and its RMS in dB over the channels (-60 floor).
float limiterPeakLevel (const juce::AudioBuffer<float>& buffer) noexcept;
float limiterRmsDb (const juce::AudioBuffer<float>& buffer) noexcept;

class LimiterEffectProcessor final : public InternalEffectProcessor
{
public:
    LimiterEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    int getLatencySamples() const override;
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;
    DynamicsMeterReading getDynamicsMeter() const override;
    float getCurrentGain() const override;
    double getSampleRate() const override { return sampleRate > 0.0 ? sampleRate : 44100.0; }

    const InputHistoryRing& inputHistory() const noexcept { return history; }
    // The editor's level match makes the channels beyond the first two here (message thread).
    InputHistoryRing& inputHistory() noexcept { return history; }
    // Kept for tests: they check the opto kernel's state.
    const LegacyOptoKernel& legacyKernel() const noexcept { return legacy; }

private:
    struct PendingState
    {
        std::atomic<bool> enabled{true};
        std::atomic<float> threshold{0.5f}, gain{0.0f}, ceiling{0.0f};
        std::atomic<bool> brickwall{false};
        std::atomic<float> lookaheadMs{1.5f}, releaseMs{100.0f};
        std::atomic<bool> truePeak{true};
        std::atomic<int> optoVersion{2};
        std::atomic<float> colour{0.5f};
    };

    LimiterEffectState pendingSnapshot() const noexcept;
    void processOpto (juce::AudioBuffer<float>& buffer);
    void processBrickwall (juce::AudioBuffer<float>& buffer);
    void processLegacy (juce::AudioBuffer<float>& buffer);
    float followPeak (float follower, float blockPeak, int n) const noexcept;
    void publishStageGains() noexcept;

    LegacyOptoKernel legacy;
    CeilingSoftClipper clipper;
    LookaheadLimiterKernel lookahead;
    OptoCompressorEngine optoEngine;
    InputHistoryRing history;
    PendingState pending;
    double sampleRate = 0.0;

    std::atomic<float> meterInputDb{-60.0f}, meterOutputDb{-60.0f}, meterReductionDb{0.0f};
    std::atomic<bool> meterValid{false};
    float inputFollower = 0.0f, outputFollower = 0.0f;

    float liveThreshold = 0.5f, liveGain = 0.0f, liveCeiling = 0.0f, liveColour = 0.5f;
    bool liveBrickwall = false, optoSelected = true;
    int activeMode = 0;
    ParameterRamp* thresholdRamp = nullptr;
    ParameterRamp* gainRamp = nullptr;
    ParameterRamp* colourRamp = nullptr;

    // Gains of the stages after the last block, for getCurrentGain on any thread.
    std::atomic<float> lookaheadGain{1.0f}, clipperGain{1.0f}, legacyGain{1.0f}, optoGain{1.0f};
};
