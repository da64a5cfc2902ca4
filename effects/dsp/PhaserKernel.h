#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Per channel a chain of up to 12 first-order all-pass stages with saturated
// feedback sweeping 200 Hz .. 8 kHz (phaser), a 0.5..7 ms swept delay
// (flanger), or both in series, mixed half and half with the dry signal.
class PhaserKernel
{
public:
    void prepare (double sampleRate);
    void reset();
    void process (juce::AudioBuffer<float>& buffer, int mode, float rateHz, float depth, float feedback, int stages,
                  float width);

    // The sweep at a triangle value t (-1..1): the phaser's target centre
    // frequency and the flanger's delay in samples.
    static double sweepFrequency (float t, float depth, double sampleRate) noexcept;
    static float flangerDelay (float t, float depth, double sampleRate) noexcept;
    // The all-pass coefficient of stage k at sweep frequency f.
    static float stageCoefficient (double f, int k, double sampleRate) noexcept;

    // Reported for the editor after each block.
    float reportedPhase = 0.0f;
    std::array<float, 2> reportedFrequency{1000.0f, 1000.0f};
    double getSampleRate() const noexcept { return sampleRate; }

private:
    struct Channel
    {
        std::array<float, 12> a{}, s{};
        std::array<float, 2048> line{};
        float last = 0.0f, dcIn = 0.0f, dcOut = 0.0f;
        float frequency = 1000.0f, target = 1000.0f;
    };

    std::array<Channel, 2> channels;
    int writeIndex = 0;
    double phase = 0.0; // double so that a synced sweep keeps time over long runs
    float depthSmoothed = 0.5f, feedbackSmoothed = 0.3f;
    float frequencyCoefficient = 0.0f, depthCoefficient = 0.0f, feedbackCoefficient = 0.0f, dcCoefficient = 0.0f;
    double sampleRate = 44100.0;
    bool firstBlock = true;
};
