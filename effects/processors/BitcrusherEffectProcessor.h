#pragma once

#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/processors/BitcrusherState.h"

#include <array>

// The "bitcrusher" effect: sample-and-hold at a lower rate (optionally
// low-passed first), quantised to fewer bits, with dither and hold jitter.
// Near-silent input is held at exact zero.
class BitcrusherEffectProcessor final : public StatefulEffectProcessor<BitcrusherState>
{
public:
    BitcrusherEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void updateFromState() override;
    double getSampleRate() const override { return sampleRate; }

    // Fixes the dither and jitter sequence, for tests.
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }

private:
    // The kernel's settings are relaxed atomics: updateFromState also runs from
    // setState on the message thread while the audio thread renders.
    struct Kernel
    {
        Virodad::RelaxedValue<float> bits = 8.0f, holdRate = 5000.0f, noise = 0.0f, jitter = 0.0f;
        Virodad::RelaxedValue<bool> antiAlias = false;
    };
    struct Channel
    {
        float filter = 0.0f, held = 0.0f;
        bool silent = true;
    };
    void crush (juce::AudioBuffer<float>& buffer) noexcept;

    static constexpr int maxTrackedChannels = 16;
    double sampleRate = 44100.0;
    Kernel kernel;
    float holdPhase = 1.0f, holdStep = 0.0f;
    bool filterWasOn = false;
    std::array<Channel, maxTrackedChannels> channels{};
    juce::Random random;
    std::array<ParameterRamp*, 4> ramps{};
};
