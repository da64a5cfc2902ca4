#pragma once

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/Pan2DState.h"
#include "realtime/SeqlockValue.h"

#include <atomic>
#include <mutex>

// The path of the Pan 2D LFO at a phase: triangle (roundness 0), raised
// cosine (1/3), rounded square (2/3), an eight-point pattern (1); 0..1.
float pan2DPathShape (float phase, float roundness) noexcept;

// What the kernel last ran with, for the editor's picture; the fields must
// agree, so they travel together.
struct Pan2DReading
{
    float phase = 0.0f, spread = 1.0f, roundness = 0.33f, offset = 0.0f, speed = 0.5f;
};

class Pan2DKernel
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (juce::AudioBuffer<float>& buffer, float spread, float rateHz, float roundness, float offset,
                  int mode);

    double phase = 0.0;

    // Any thread. Hand-off: the audio thread stores a whole reading after
    // each block (and on reset); readers copy it whole (SeqlockValue). Retire
    // rule: lives as long as the kernel.
    Pan2DReading readReported() const noexcept
    {
        Pan2DReading r;
        reported.tryLoad (r, 8);
        return r;
    }

private:
    Virodad::SeqlockValue<Pan2DReading> reported;
    Pan2DReading last; // the audio thread's own copy of what it stored

    double sampleRate = 44100.0;
    float pole = 0.0f;
    float spreadSmoothed = 1.0f, roundnessSmoothed = 0.33f, offsetSmoothed = 0.0f, speedSmoothed = 0.5f;
    bool firstBlock = true;
};

// "pan2d": auto-pan or tremolo along a morphing path.
//
// Hand-over: setState parses into `pending` under pendingMutex (the message
// thread's only lock; getState reads it) and into the atomic copies the
// audio thread reads, then raises pendingStateDirty; applyPendingState takes
// them into the live values that modulation writes. Nothing is retired.
class Pan2DEffectProcessor final : public InternalEffectProcessor
{
public:
    Pan2DEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setTempo (double bpm) override { tempo = (float)bpm; }
    double getTempo() const override { return tempo; }
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;

    const Pan2DKernel& path() const noexcept { return kernel; }

    float spread = 1.0f, speed = 0.5f, roundness = 0.33f, phaseOffset = 0.0f;

private:
    mutable std::mutex pendingMutex;
    Pan2DState pending;
    std::atomic<int> pendingMode{0}, pendingDivision{8};
    std::atomic<bool> pendingSync{true};
    std::atomic<float> pendingSpread{1.0f}, pendingSpeed{0.5f}, pendingRoundness{0.33f}, pendingPhase{0.0f};

    float tempo = 120.0f;
    bool liveSync = true;
    int liveDivision = 8;
    Pan2DKernel kernel;
};
