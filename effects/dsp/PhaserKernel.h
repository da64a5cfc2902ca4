#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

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
    // Kept for tests: the double reference of the sweep that process() inlines in float.
    static double sweepFrequency (float t, float depth, double sampleRate) noexcept;
    static float flangerDelay (float t, float depth, double sampleRate) noexcept;
    // The all-pass coefficient of stage k at sweep frequency f.
    static float stageCoefficient (double f, int k, double sampleRate) noexcept;

    // Reported for the editor after each block. Stored by the audio thread and
    // loaded by the message thread, each value whole (relaxed atomics): the
    // editor only draws them, so a phase and frequencies from different blocks
    // are harmless. Nothing to retire.
    float getReportedPhase() const noexcept { return reportedPhase.load (std::memory_order_relaxed); }
    float getReportedFrequency (int channel) const noexcept
    {
        return reportedFrequency[(size_t) (channel > 0 ? 1 : 0)].load (std::memory_order_relaxed);
    }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    std::atomic<float> reportedPhase{0.0f};
    std::array<std::atomic<float>, 2> reportedFrequency{1000.0f, 1000.0f};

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
