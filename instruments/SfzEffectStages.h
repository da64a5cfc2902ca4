#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The exciter, maximizer and five-band EQ stages of the SFZ player's master
// chain and of its output groups. Their kernels belong to the effect
// framework; until it provides them these stages keep their settings and pass
// the audio unchanged, so the player's routing, levels and reverb work now.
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

class SfzMaximizerStage
{
public:
    void prepare (double, int, int) {}
    void reset() {}
    void setLowAmount (float a) { low = a; }
    void setHighAmount (float a) { high = a; }
    void process (juce::AudioBuffer<float>&) {}

private:
    float low = 0.0f, high = 0.0f;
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
