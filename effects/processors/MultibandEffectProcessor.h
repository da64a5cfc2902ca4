#pragma once

#include "effects/dsp/MultibandDsp.h"
#include "effects/eq/SpectrumAnalyser.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/MultibandState.h"

#include <array>
#include <atomic>

// The "multiband" effect: up to six compressed bands on a phase-compensated
// crossover, sidechain keys per band, modulation of every band value, band
// meters and a spectrum of its output.
//
// Hand-over: setState writes the pending fields (atomics; the preset name
// under presetLock, never taken on the audio thread) and raises
// pendingStateDirty; applyPendingState copies them into the active fields that
// the modulatable parameters point at. Meters and the listen band are relaxed
// atomics of the DSP, read and written whole. Nothing is retired.
class MultibandEffectProcessor final : public InternalEffectProcessor
{
public:
    static constexpr int maxBands = MultibandDspConfig::maxBands;

    MultibandEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    bool acceptsSidechain() const override { return true; }
    void setSidechainBuffer (const juce::AudioBuffer<float>* sidechain) override { pendingSidechain = sidechain; }
    void setDryInputBuffer (const juce::AudioBuffer<float>* dryInput) override { pendingDry = dryInput; }
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;
    bool hasSpectrum() const override { return true; }
    bool copySpectrum (float* bins96) override;
    double getSampleRate() const override { return sampleRate; }

    void getBandMeters (float* reductionDb6, float* levelDb6) const noexcept;
    void setListenBand (int band) noexcept { dsp.listenBand.store (band, std::memory_order_relaxed); }
    int getListenBand() const noexcept { return dsp.listenBand.load (std::memory_order_relaxed); }
    // Kept for tests: they read the crossovers and band states.
    const MultibandDsp& signalCore() const noexcept { return dsp; }

private:
    struct Pending
    {
        std::atomic<bool> enabled{true};
        std::atomic<int> numBands{0}, mode{0}, vizExtraWidth{0};
        std::array<std::atomic<bool>, maxBands> bandEnabled{}, ext{};
        std::array<std::array<std::atomic<float>, maxBands>, MultibandParams::count> values{};
    };

    MultibandDspConfig buildDspConfig (int subBlock, bool useModulation) const noexcept;
    void copyPendingToActive() noexcept;
    void tapSpectrum (const juce::AudioBuffer<float>& buffer) noexcept;

    MultibandDsp dsp;
    SpectrumAnalyser analyser;
    double sampleRate = 44100.0;
    Pending pending;
    juce::CriticalSection presetLock;
    juce::String presetName;

    bool activeEnabled = true;
    int activeBands = 0, activeMode = 0;
    std::array<bool, maxBands> activeBandEnabled{}, activeExt{};
    std::array<std::array<float, maxBands>, MultibandParams::count> activeValues{};
    std::array<std::array<ParameterRamp*, maxBands>, MultibandParams::count> ramps{};

    const juce::AudioBuffer<float>* pendingSidechain = nullptr;
    const juce::AudioBuffer<float>* pendingDry = nullptr;
};
