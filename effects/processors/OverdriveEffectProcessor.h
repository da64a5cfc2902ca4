#pragma once

#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/processors/OverdriveState.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// The "overdrive" effect: five clipping models at four times the rate, then
// a tone low-pass, a DC blocker and an output gain, on channels 0 and 1.
// The kernel parameters are atomics: updateFromState also runs from setState
// on the message thread.
class OverdriveEffectProcessor final : public StatefulEffectProcessor<OverdriveState>
{
public:
    OverdriveEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void updateFromState() override;
    int getLatencySamples() const override;
    double getSampleRate() const override { return hostRate; }

    float getInputPeak() const noexcept { return peak.load (std::memory_order_relaxed); }
    // Renders with the C library's tanh instead of the fast form, so tests can
    // measure how far the two outputs lie apart.
    void setExactShapingForTesting (bool exact) noexcept { exactShaping = exact; }

private:
    struct ChannelState
    {
        float low = 0.0f, shaped = 0.0f, tone = 0.0f, dcIn = 0.0f, dcOut = 0.0f;
    };
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int n) noexcept;
    template <typename Math>
    void shapeChannel (ChannelState& st, float* x, int n, int model, float drive, float b, float& blockPeak) noexcept;
    void processPart (juce::AudioBuffer<float>& part) noexcept;
    void clearChannels() noexcept;

    juce::dsp::Oversampling<float> oversampler{2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                               false};
    juce::AudioBuffer<float> scratch;
    int blockSize = 512;
    double hostRate = 44100.0;
    std::atomic<int> model{0};
    std::atomic<float> drive{0.2f}, tone{0.5f}, gainDb{0.0f};
    double fs = 44100.0;
    float k1 = 0.1f, k2 = 0.1f, dcPole = 0.9986f;
    std::array<ChannelState, 2> channels{};
    std::atomic<float> peak{0.0f};
    std::array<ParameterRamp*, 3> ramps{};
    bool exactShaping = false;
};
