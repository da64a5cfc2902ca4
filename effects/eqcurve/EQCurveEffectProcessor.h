#pragma once

// The "eqcurve" effect: nine parametric or dynamic bands with placements, a
// listen filter and a 96-band analyser before or after the EQ, keyed from the
// sidechain where a band asks. 72 modulatable parameters ("band1Freq" ..
// "band9DynRelease"); a frequency, gain or Q that moves within a block splits
// the block at its control points.
//
// Hand-over: setState writes the pending state and then raises the dirty flag
// (the base's rule); applyPendingState, first thing of every block, exchanges
// it and copies. presetName alone is under the lock, which the audio thread
// never takes. Nothing is retired.

#include "effects/eq/SpectrumAnalyser.h"
#include "effects/eqcurve/EQCurveDsp.h"
#include "effects/framework/InternalEffectProcessor.h"

class EQCurveEffectProcessor final : public InternalEffectProcessor
{
public:
    static constexpr int maxBands = EQCurveDspState::maxBands;
    static constexpr int parametersPerBand = 8;

    EQCurveEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    bool producesSoundWithoutInput() const override { return false; }
    bool acceptsSidechain() const override { return true; }
    void setSidechainBuffer (const juce::AudioBuffer<float>* sidechain) override { sidechainBuffer = sidechain; }
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;
    bool hasSpectrum() const override { return true; }
    bool copySpectrum (float* bins96) override;
    double getSampleRate() const override { return sampleRate; }

    // For the editor: the nine dynamic gain changes in dB, and the band it listens to (-1: none).
    void copyDynamicGains (float* gains9) const noexcept;
    void setListenBand (int band) noexcept { dsp.listenBand.store (band, std::memory_order_relaxed); }
    const EQCurveDsp& getDsp() const noexcept { return dsp; }

private:
    // The last state set, clamped as the JSON reader does.
    EQCurveState pendingStateSnapshot() const;
    void pushParameters() noexcept;
    void pullParameters() noexcept;
    static void clampContinuous (EQBandState& band) noexcept;

    EQCurveDsp dsp;
    SpectrumAnalyser analyser;
    double sampleRate = 44100.0;

    // Band fields and width only: the name must not be copied on the audio thread.
    EQCurveDspState pending = EQCurveState::makeInitial();
    int32_t pendingVizExtraWidth = 0;
    mutable juce::CriticalSection presetNameLock;
    juce::String presetName;
    std::atomic<int> analyzerMode{0};

    EQCurveDspState working, lastApplied;
    bool lastAppliedValid = false;

    // Live values: frequency, gain, Q, threshold, range, ratio, attack, release.
    std::array<std::array<float, maxBands>, parametersPerBand> live{};
    std::array<std::array<ParameterRamp*, maxBands>, 3> ramps{};

    const juce::AudioBuffer<float>* sidechainBuffer = nullptr;
};
