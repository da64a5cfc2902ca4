#pragma once

#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/processors/GainState.h"

#include <array>
#include <atomic>
#include <cstdint>

// The "gain" effect: a smoothed trim from -60 to +20 dB, channel swap,
// polarity per channel and a 20 Hz DC blocker.
//
// Hand-over: setState stores the record under the template's mutex (what
// getState reports) and then the whole record as one atomic 64-bit word,
// which processBlock loads once per block, so gain and flags always belong to
// the same state. The modulated gain "gainDb" is read from its ramp, an
// automated one from the registered value while automation marks it.
// Nothing is retired.
class GainEffectProcessor final : public StatefulEffectProcessor<GainState>
{
public:
    static constexpr int dcChannels = 8;

    GainEffectProcessor();

    void setState (const juce::var& state) override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    double getSampleRate() const override { return sampleRate; }

    float currentGain() const noexcept { return current; }
    int rampLength() const noexcept { return rampSamples; }

private:
    std::atomic<uint64_t> working{GainState{}.toWord()};
    float modulatedDb = 0.0f; // the registered live value automation writes; the word stays the stored state
    ParameterRamp* gainRamp = nullptr;
    std::array<float, dcChannels> dcIn{}, dcOut{};
    double sampleRate = 44100.0;
    float dcCoefficient = 0.997f;
    bool previousBlockDc = false;
    float current = 1.0f, target = 1.0f, step = 0.0f;
    int remaining = 0, rampSamples = 0;
};
