#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The exciter and five-band EQ stages of the SFZ player's master chain and of
// its output groups (the maximizer is the effect framework's MaximizeKernel).
// Their kernels belong to the effect framework; until it provides them these
// stages keep their settings and pass the audio unchanged.
class SfzExciterStage
{
public:
    void prepare (double, int, int) {}
    void reset() {}
    void setAmount (float a) { amount = juce::jlimit (0.0f, 1.0f, std::isfinite (a) ? a : 0.0f); }
    void process (juce::AudioBuffer<float>&) {}
    float getAmount() const { return amount; }

private:
    float amount = 0.0f;
};

// Bands in order: high-pass (freq, Q), three peaks (freq, gain, Q), low-pass (freq, Q).
class SfzEqStage
{
public:
    using Values = std::array<float, 13>;

    void prepare (double, int, int) {}
    void reset() {}
    void updateBands (const Values& v) { values = v; }
    void process (juce::AudioBuffer<float>&) {}
    const Values& getValues() const { return values; }

private:
    Values values {};
};
