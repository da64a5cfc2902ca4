#pragma once

#include "effects/framework/StatefulEffectProcessor.h"

#include <atomic>
#include <vector>

struct ScratchState
{
    bool enabled = true;

    static ScratchState fromVar (const juce::var& v);
    juce::var toVar() const;
};

// "scratch": records the input into a ten-second ring and plays it from a
// read head whose rate the editor's platter sets, with grit while the record
// is worked, a mute while it is held, and a squeak burst on request.
//
// The editor's inputs are plain fields written on the message thread and read
// once per block; the reset request and the burst trigger are exchanged
// atomically so that each fires once. lagFraction goes the other way.
class ScratchEffectProcessor final : public StatefulEffectProcessor<ScratchState>
{
public:
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;

    // The hand on the record: touch and intensity 0..1; a trigger fires the squeak burst.
    void setHandInput (float touch, float intensity, bool trigger);

    std::atomic<float> playbackRate{1.0f}; // 1 normal, negative backwards
    std::atomic<bool> resetRequest{false};
    std::atomic<float> lagFraction{0.0f};

private:
    double sampleRate = 44100.0;
    std::vector<float> ringL, ringR;
    int writeIndex = 0;
    double readPosition = 0.0;
    bool primed = false;

    std::atomic<float> touch{0.0f}, intensity{0.0f}, burstTrigger{0.0f};

    float a220 = 0.0f, a3200 = 0.0f, a1400 = 0.0f;
    float low220 = 0.0f, band = 0.0f, low1400 = 0.0f, gritLevel = 0.0f;
    float burstLevel = 0.0f, burstPhase = 0.0f, burstSmoothed = 0.0f, muteSmoothed = 0.0f;
};
