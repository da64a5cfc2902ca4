#pragma once

#include "effects/dsp/AdsrEchoEngine.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/DelayState.h"

#include <atomic>
#include <mutex>

// The "delay" effect: up to 64 echoes under an ADSR envelope, tempo sync,
// tone and drift, all rendered by its echo engine.
//
// Hand-over: setState stores the whole record under stateMutex (what
// getState reads, never locked on the audio thread), then the pending
// fields (atomics) and raises pendingStateDirty; applyPendingState takes them
// into the live values that automation and modulators write. Nothing is retired.
class DelayEffectProcessor final : public InternalEffectProcessor
{
public:
    DelayEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setTempo (double bpm) override;
    double getTempo() const override { return tempo; }
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;

    const AdsrEchoEngine& engine() const noexcept { return echo; }

private:
    struct Parameters
    {
        float timeL = 500.0f, timeR = 500.0f, echoVolume = 0.5f, dryWet = 0.5f, attack = 0.0f, decay = 200.0f,
              sustain = 0.5f, release = 1000.0f, tone = 1.0f, drift = 0.0f;
    };

    struct Pending
    {
        std::atomic<bool> enabled{true}, stereoLinked{true}, tempoSync{false};
        std::atomic<int> divisionL{2}, divisionR{2};
        std::atomic<float> timeL{500.0f}, timeR{500.0f}, echoVolume{0.5f}, dryWet{0.5f}, attack{0.0f}, decay{200.0f},
            sustain{0.5f}, release{1000.0f}, tone{1.0f}, drift{0.0f};
    };

    Parameters pendingLimited() const noexcept;
    void pushParametersToEngine (bool force) noexcept;

    mutable std::mutex stateMutex;
    DelayState stateCopy;
    Pending pending;

    bool liveTempoSync = false, liveStereoLinked = true;
    float liveDivisionL = 2.0f, liveDivisionR = 2.0f;
    Parameters live;

    struct Pushed
    {
        bool tempoSync = false;
        int divisionL = 2, divisionR = 2;
        Parameters values;
    } pushed;

    double tempo = 120.0;
    AdsrEchoEngine echo;
};
