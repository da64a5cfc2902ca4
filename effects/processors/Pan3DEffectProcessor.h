#pragma once

#include "effects/framework/InternalEffectProcessor.h"
#include "effects/hrtf/BinauralPanner.h"
#include "effects/processors/Pan3DState.h"

#include <atomic>

// The "pan3d" effect: the two channels move as two binaural sources along
// one of nine motion paths. Without the HRTF data set it passes audio through.
//
// Hand-over: setState stores each value of the record into its atomic pending
// field and raises pendingStateDirty. Positions, preset and mono flag are
// read at every block; speed, strength and sync through applyPendingState.
// Nothing is retired.
class Pan3DEffectProcessor final : public InternalEffectProcessor
{
public:
    Pan3DEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setTempo (double bpm) override { tempo = (float)bpm; }
    double getTempo() const override { return tempo; }
    double getSampleRate() const override { return sampleRate; }
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;

    double getPhase() const noexcept { return phase; }
    BinauralPanner& getPanner() noexcept { return panner; }

private:
    struct Pending
    {
        std::atomic<bool> enabled{true}, monoInput{true}, tempoSync{true};
        std::atomic<int> preset{0}, syncDivision{8};
        std::atomic<float> speed{0.1f}, strength{1.0f}, lx{-0.3f}, ly{0.0f}, lz{0.5f}, rx{0.3f}, ry{0.0f}, rz{0.5f};
    };
    Pan3DState pendingState() const noexcept;
    void setStaticPositions() noexcept;

    BinauralPanner panner;
    Pending pending;
    float tempo = 120.0f;
    double sampleRate = 44100.0;
    int blockSize = 512;
    double phase = 0.0;
    float appliedSpeed = 0.1f, appliedStrength = 1.0f;
    bool appliedTempoSync = true;
    int appliedDivision = 8;
};
