#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// A 4096-sample circular line read before the current sample is written,
// so a delay of 1 reads the newest sample.
struct JChorusDelayLine
{
    void clear() noexcept
    {
        data.fill (0.0f);
        writeIndex = 0;
    }
    float readLinear (float delay) const noexcept;
    void write (float x) noexcept
    {
        data[(size_t)writeIndex] = x;
        writeIndex = (writeIndex + 1) & 4095;
    }

    std::array<float, 4096> data{};
    int writeIndex = 0;
};

// The rate, depth, mix and width of a chorus kernel, ramped linearly over
// 20 ms; the first block after prepare starts at its targets.
struct JChorusRamps
{
    void prepare (double sampleRate);
    // Non-finite values take the fallbacks; rate limits 0.01..20, the rest 0..1.
    void setTargets (float rate, float depth, float mix, float width, float rateFallback);

    juce::SmoothedValue<float> rate, depth, mix, width;
    bool jump = true;
};

// Two bucket-brigade-style chorus circuits (I slow and deep, II faster and
// shallower), one modulated voice per channel each. Modes 1 "I", 2 "II", 3 "I+II".
class JChorusClassicKernel
{
public:
    void prepare (double sampleRate);
    void process (juce::AudioBuffer<float>& buffer, float rate, float depth, float mix, float width, int mode);
    void reset();

    // Delays in samples of the two circuits at an LFO phase.
    static float chorusOneDelay (double sampleRate, float depth, float phase) noexcept;
    static float chorusTwoDelay (double sampleRate, float depth, float phase) noexcept;

private:
    std::array<JChorusDelayLine, 4> lines; // I left, I right, II left, II right
    float inputCoefficient = 0.0f, outputCoefficient = 0.0f;
    std::array<float, 2> inputState{}, outputState{};
    JChorusRamps ramps;
    float phaseOne = 0.0f, phaseTwo = 0.25f;
    double sampleRate = 44100.0;
};

// One chorus circuit with a compander, pre- and de-emphasis, and a width
// that moves the wet share from the left channel to the right one.
class JChorusCe1Kernel
{
public:
    void prepare (double sampleRate);
    void process (juce::AudioBuffer<float>& buffer, float rate, float depth, float mix, float width);
    void reset();

    static float delay (double sampleRate, float depth, float phase) noexcept;

private:
    std::array<JChorusDelayLine, 2> lines;
    float coefficientHigh = 0.0f, coefficientLow = 0.0f;
    // per channel: read low-pass, de-emphasis, pre-emphasis low, pre-emphasis high
    std::array<std::array<float, 4>, 2> filters{};
    std::array<float, 2> dcIn{}, dcOut{};
    JChorusRamps ramps;
    float phase = 0.0f;
    double sampleRate = 44100.0;
};
