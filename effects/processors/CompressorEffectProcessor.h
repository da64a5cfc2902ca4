#pragma once

#include "effects/dsp/InputHistoryRing.h"
#include "effects/dsp/LegacyOptoKernel.h"
#include "effects/dsp/OptoCompressorEngine.h"
#include "effects/dsp/VcaCompressorKernel.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/CompressorState.h"

#include <atomic>
#include <vector>

// The "compressor" effect: a programme compressor with three gain engines
// (legacy opto, opto, VCA with its density colour); an engine change
// crossfades the two engines' outputs over 50 ms.
//
// Hand-over: setState stores the pending fields (atomics) and raises
// pendingStateDirty; applyPendingState, at the start of every block, takes
// them. The meter values are atomics written at the end of each block. The
// input history ring has its own hand-over. Nothing is retired.
class CompressorEffectProcessor final : public InternalEffectProcessor
{
public:
    static constexpr int maxChannels = 12;

    CompressorEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    bool acceptsSidechain() const override { return true; }
    void setSidechainBuffer (const juce::AudioBuffer<float>* sidechain) override { pendingSidechain = sidechain; }
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;
    DynamicsMeterReading getDynamicsMeter() const override;
    double getSampleRate() const override { return sampleRate; }

    // The latest second of input, for the editor's level matching (message thread).
    bool copyRecentInput (juce::AudioBuffer<float>& out, double& historySampleRate) const;
    InputHistoryRing& inputHistory() noexcept { return history; }

    // Kept for tests (with fadeProgress): they check an engine switch and its crossfade.
    CompressorState::Engine appliedEngine() const noexcept { return engine; }
    bool fading() const noexcept { return fadePosition < 1.0f; }
    float fadeProgress() const noexcept { return fadePosition; }

private:
    struct Plan
    {
        int parts = 1;
        bool modulated = false;
    };
    struct Pending
    {
        std::atomic<bool> enabled{true};
        std::atomic<int> mode{0}, optoVersion{2};
        std::atomic<float> peakReduction{0.45f}, gainDb{10.0f}, colour{0.5f}, vcaColour{0.0f};
    };

    CompressorState pendingState() const;
    Plan makePlan (int samples) const noexcept;
    void runEngine (CompressorState::Engine which, juce::AudioBuffer<float>& b, const juce::AudioBuffer<float>* sc,
                    const Plan& plan) noexcept;
    template <typename Kernel>
    void runKernel (Kernel& kernel, CompressorState::Engine which, juce::AudioBuffer<float>& b,
                    const juce::AudioBuffer<float>* sc, const Plan& plan) noexcept;
    void runVcaColour (juce::AudioBuffer<float>& b, const Plan& plan, bool perSample) noexcept;
    void resetEngine (CompressorState::Engine which) noexcept;
    void clearMeters() noexcept;
    const GainReduction::Meters& metersOf (CompressorState::Engine which) const noexcept;

    Pending pending;
    CompressorState::Engine engine = CompressorState::opto;
    float peakReduction = 0.45f, makeupDb = 10.0f, colour = 0.5f, vcaColour = 0.0f;
    ParameterRamp* peakRamp = nullptr;
    ParameterRamp* gainRamp = nullptr;
    ParameterRamp* colourRamp = nullptr;
    ParameterRamp* vcaColourRamp = nullptr;
    const juce::AudioBuffer<float>* pendingSidechain = nullptr;

    float fadePosition = 1.0f, fadeIncrement = 1.0f / 2205.0f;
    CompressorState::Engine fadeFrom = CompressorState::opto;
    bool firstBlock = true;
    juce::AudioBuffer<float> scratch;
    double sampleRate = 44100.0;

    LegacyOptoKernel legacy;
    OptoCompressorEngine optoEngine;
    VcaCompressorKernel vcaKernel;
    ColourFilterState vcaColourFilter;
    ParameterSmoother vcaColourSmoother;
    std::vector<float> reductionPerSample;
    InputHistoryRing history;

    std::atomic<float> meterDetectorDb{-60.0f}, meterOutputDb{-60.0f}, meterReductionDb{0.0f};
    std::atomic<bool> meterSelfKeyed{false};
};
