#pragma once

#include "effects/dsp/PlateReverbNetwork.h"
#include "effects/dsp/ReverbDelayLine.h"
#include "effects/dsp/ReverbModeRoutines.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/ReverbState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

// Per-mode tuning of the reverb, chosen per block.
struct ReverbModeProfile
{
    int diffusionStages = 0;
    float diffusionCoefficient = 0.7f;
    bool modulated = false;
    float modulationDepthMs = 0.0f;
    float rateAHz = 0.45f, rateBHz = 0.31f;
    float cutoff0Hz = 20000.0f, cutoff1Hz = 20000.0f;
    float trimDb = 0.0f;
    float excursionMs = 1.6f;

    static ReverbModeProfile forMode (int mode) noexcept;
    ReverbModeTuning tuning() const noexcept;
};

// Mutes a runaway or non-finite reverb tail for 1, 2, 4, then 8 s; the
// escalation decays after 5 s without a trip.
struct ReverbSafetyGuard
{
    int sustainLimit = 11025, baseMute = 44100, recoveryTime = 220500, fadeLength = 88;
    int overRange = 0, muteRemaining = 0, recovery = 0, escalation = 0;

    void prepare (double sampleRate) noexcept;
    void clearCounters() noexcept { overRange = muteRemaining = recovery = escalation = 0; }
    // True when it tripped: the wet channels are faded or cleared and the caller clears its engines.
    bool check (juce::AudioBuffer<float>& wet, int numChannels, int numSamples) noexcept;
};

// The "reverb" effect: ten modes, five on JUCE's reverb with pre-diffusion,
// modulation, filtering, gating and early reflections, five on the plate,
// spring and expanse networks; a guard mutes a runaway tail.
//
// Hand-over: setState stores the whole record under stateMutex (message
// thread only, for getState), writes the pending atomics and raises
// pendingStateDirty; applyPendingState, at the start of every block, copies
// them into the block parameters that modulation acts on. Nothing is retired.
class ReverbEffectProcessor final : public InternalEffectProcessor
{
public:
    ReverbEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;
    double getSampleRate() const override { return sampleRate; }

    const ReverbSafetyGuard& guard() const noexcept { return safety; }
    // Kept for tests: they check the plate and classic settings the mode made.
    const PlateReverbNetwork& plateNetwork() const noexcept { return plate; }
    const juce::Reverb::Parameters& classicParameters() const noexcept { return lastClassic; }
    float lastInputGain() const noexcept { return classicInputGain; }

private:
    struct Params
    {
        int mode = 0;
        float roomSize = 0.5f, damping = 0.5f, wet = 0.33f, dry = 1.0f, width = 1.0f, freeze = 0.0f,
              shimmerAmount = 0.5f, warp = 0.5f;
    };
    struct Pending
    {
        std::atomic<int> mode{0};
        std::atomic<bool> enabled{true};
        std::array<std::atomic<float>, 8> values{};
    };

    void renderPiece (juce::AudioBuffer<float>& io, int channels, int numSamples) noexcept;
    void runClassic (const juce::AudioBuffer<float>& input, int channels, int numSamples,
                     const ReverbModeProfile& profile) noexcept;
    // The block routines, each in place on the wet buffer (a copy of the input).
    void applyModulatedDiffusion (juce::AudioBuffer<float>& wet, const ReverbModeTuning& tuning, int numSamples,
                                  int numChannels) noexcept;
    void applyModeTone (juce::AudioBuffer<float>& wet, int mode, const ReverbModeTuning& tuning, float damping,
                        int numSamples, int numChannels) noexcept;
    void applyWidthAndLevel (juce::AudioBuffer<float>& wet, float width, float wetLevel, int numSamples,
                             int numChannels) noexcept;
    void renderSpring (juce::AudioBuffer<float>& wet, const ReverbShape& shape, const ReverbModeTuning& tuning,
                       int numSamples, int numChannels) noexcept;
    void renderPlate (juce::AudioBuffer<float>& wet, const ReverbShape& shape, const ReverbModeTuning& tuning,
                      int numSamples, int numChannels) noexcept;
    void renderExpanse (juce::AudioBuffer<float>& wet, const ReverbShape& shape, int numSamples,
                        int numChannels) noexcept;
    void changeMode (int from, int to) noexcept;
    void clearEngines() noexcept;
    void clearDiffusers() noexcept;
    void clearEarly() noexcept;

    mutable std::mutex stateMutex;
    ReverbState stored;
    Pending pending;
    Params block;
    double sampleRate = 44100.0;
    int maximumBlock = 512;
    int lastMode = -1;

    juce::AudioBuffer<float> wetBuffer;
    juce::Reverb classic;
    juce::Reverb::Parameters lastClassic;
    float classicInputGain = 1.0f;
    std::array<std::array<ReverbDelayLine, 4>, 2> diffusers;
    ModulatedDiffusion modulatedAllPasses;
    ModeToneStage toneStage;
    std::array<std::vector<float>, 2> earlyRings;
    int earlyIndex = 0;
    std::array<int, 4> earlyTaps{};
    float gateGain = 1.0f, gateRelease = 0.0f;
    int gateHold = 0;
    ReverbSafetyGuard safety;
    PlateReverbNetwork plate;
    SpringReverbNetwork spring;
    ExpanseReverbNetwork expanse;
};
