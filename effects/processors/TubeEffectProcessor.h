#pragma once

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/TubeState.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

// The "tube" effect: a model's tone filter, a sagging asymmetric saturation
// at four times the rate, a DC blocker, a presence filter and automatic
// make-up gain. Model 0 passes the audio untouched.
//
// Hand-over of filter sets: setState builds one on the message thread and
// puts it into `waiting` under a spin lock (an atomic int); the audio thread
// only tries the lock, installs a waiting set and moves the current one to
// `retired`, which the next setState releases on the message thread. The
// numeric pending values are atomics behind pendingStateDirty.
class TubeEffectProcessor final : public InternalEffectProcessor
{
public:
    TubeEffectProcessor();
    ~TubeEffectProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;
    int getLatencySamples() const override;
    double getSampleRate() const override { return sampleRate; }

    // The input's peak (before the tone filter), held with a 0.3 s fall; the editor's level dot.
    float getInputLevel() const noexcept { return inputLevel.load (std::memory_order_relaxed); }
    float getMakeUpGain() const noexcept { return makeUpGain; }
    // A seam for tests: how often the presence filter was designed again.
    int presenceRecomputations() const noexcept { return presenceUpdates; }
    // Saturates with the C library's tanh, exp and log1p instead of the fast
    // forms, so tests can measure how far the two outputs lie apart.
    void setExactShapingForTesting (bool exact) noexcept { exactShaping = exact; }

    // The model's fixed tone filter and its presence filter at a sample rate
    // above 0, as biquad coefficients b0 b1 b2 a0 a1 a2 (not normalised).
    static std::array<float, 6> toneDesign (int model, double rate) noexcept;
    static std::array<float, 6> tubeToneFilter (int model, float presence, double rate) noexcept;

private:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    struct FilterSet
    {
        Coefficients::Ptr tone, presence;
    };
    static std::shared_ptr<FilterSet> makeTubeFilters (int model, float presence, double rate);
    void installFilterSet (const FilterSet& set) noexcept;
    void updatePresence (float presence) noexcept;
    void loadModel (int model) noexcept;
    void resetKernel() noexcept;
    void saturate (float* x, int n, float kS, float kB, int channel) noexcept;
    template <typename Math> void saturateWith (float* x, int n, float kS, float kB, int channel) noexcept;
    void decayInputLevel (float peak, int n) noexcept;

    mutable std::mutex stateMutex; // guards `pendingRecord`, message thread only
    TubeState pendingRecord;
    std::atomic<int> pendingModel{1};
    std::atomic<float> pendingDriveValue{0.5f}, pendingSagValue{0.35f}, pendingPresenceValue{0.5f};
    float drive = 0.5f, sag = 0.35f, presence = 0.5f; // modulatable

    int appliedModel = 1;
    float appliedDrive = 0.5f, appliedSag = 0.35f, appliedPresence = 0.5f;
    int builtModel = -1;
    float builtPresence = -1.0f;
    double builtRate = 0.0;

    double sampleRate = 0.0;
    int maxBlock = 0;
    int model = 1;
    TubeModelParameters parameters = tubeModelParameters (1);
    float curveGain = 1.0f;
    std::array<juce::dsp::IIR::Filter<float>, 2> toneFilters, presenceFilters;
    Coefficients::Ptr presenceCoefficients;
    float kS = 0.0f, kB = 0.0f, kSOs = 0.0f, kBOs = 0.0f, dcPole = 0.0f;
    std::array<float, 2> supply{1.0f, 1.0f}, bias{}, dcIn{}, dcOut{};
    juce::dsp::Oversampling<float> oversampler{2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                               false};
    juce::AudioBuffer<float> scratch;
    bool oversampling = false;

    std::atomic<int> setLock{0};
    std::shared_ptr<FilterSet> waiting, current, retired;

    float makeUpGain = 1.0f, makeUpLevelDb = 0.0f;
    std::atomic<float> inputLevel{0.0f};
    int presenceUpdates = 0;
    bool exactShaping = false;
};
