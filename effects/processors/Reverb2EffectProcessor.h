#pragma once

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DiffusionTank.h"
#include "effects/dsp/GrainPitchShifter.h"
#include "effects/dsp/JpReverbEngine.h"
#include "effects/dsp/MaximizeKernel.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/Reverb2State.h"

#include <atomic>

// The "reverb2" effect (Aero): "Shimmer", "JPverb" or "Dark Star", each into
// the maximize stage and the dry/wet mix, then a runaway guard on the wet
// signal and the output level.
//
// Hand-over: three copies of the state behind a spin flag. setState writes
// the last-set copy (what getState returns) and the working copy (which
// modulators write directly) under the flag; the audio thread tries the flag
// once per block and, when it gets it, copies the working copy's numbers into
// its audio copy (never the preset name, whose release could free memory);
// when it does not, the previous block's copy serves. Nothing is retired.
class Reverb2EffectProcessor final : public InternalEffectProcessor
{
public:
    Reverb2EffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setTempo (double bpm) override { tempo = bpm > 1.0 ? bpm : 120.0; }
    double getTempo() const override { return tempo; }
    void setState (const juce::var& state) override;
    juce::var getState() const override;
    double getSampleRate() const override { return sampleRate; }

    // The shimmer halo is in use: its amount moves once per block, so the
    // output then depends on the block size.
    bool haloFollowsTheBlock() const noexcept;

    // Seams for tests: the runaway guard's state, which nothing in the program shows.
    int consecutiveTrips() const noexcept { return trips; }
    int muteSamplesLeft() const noexcept { return muteCountdown; }

private:
    void lock() const noexcept;
    void unlock() const noexcept { spin.store (0, std::memory_order_release); }
    bool tryLock() const noexcept;

    void copyDryInput (const juce::AudioBuffer<float>& buffer, int channels, int n) noexcept;
    void processShimmer (juce::AudioBuffer<float>& buffer, int channels, int n) noexcept;
    void processJpverb (juce::AudioBuffer<float>& buffer, int channels, int n) noexcept;
    void processDarkStar (juce::AudioBuffer<float>& buffer, int channels, int n) noexcept;
    void guardOutput (juce::AudioBuffer<float>& buffer, int channels, int n) noexcept;
    void applyOutputLevel (juce::AudioBuffer<float>& buffer, int channels) noexcept;
    void resetEngines() noexcept;
    void setMaximizeAmounts() noexcept;

    mutable std::atomic<int> spin{0};
    Reverb2State working, lastSet, audio;

    double sampleRate = 44100.0;
    int quarterSecond = 11025, oneSecond = 44100, fiveSeconds = 220500, fadeLength = 88;
    int hot = 0, muteCountdown = 0, healthy = 0, trips = 0;
    double tempo = 120.0;

    StereoBiquad inputLowPass, inputHighPass;
    JpReverbEngine jp;
    DiffusionTank darkStarTank, shimmerTank;
    GrainPitchShifter haloLeft, haloRight;
    float haloStateL = 0.0f, haloStateR = 0.0f;
    float crossL = 0.0f, crossR = 0.0f;
    float buildUp = 0.0f, envelope = 0.0f;
    MaximizeKernel maximizer;
    juce::AudioBuffer<float> dry;
    juce::AudioBuffer<float> jpOut; // the JPverb engine's output of a block, before the maximize stage
    bool dryKnownClear = false;
    // The three engines' lines hold only zeros: set where they are cleared
    // (prepare, reset), cleared by each block that runs them. A reset then
    // leaves their megabytes untouched. Atomic: the block and a reset may run
    // on different threads, one after the other.
    std::atomic<bool> linesSilent{false};
};
