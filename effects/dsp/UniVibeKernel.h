#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

// A lamp-and-photocell phase shifter: four all-pass stages per channel at
// staggered centres pulled by one skewed-sine LFO that lags like a photocell
// (quicker to fall than to rise), with optional vintage drift, hiss, high-cut
// and depth loss.
class UniVibeKernel
{
public:
    void prepare (double sampleRate);
    void reset();
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int mode, float speed, float depth,
                  float intensity, float width, float volume, float vintage, bool run);

    static float photocellShape (float x) noexcept;

    // What the last block ran with, for the editor's sweep; each its own
    // relaxed atomic (the audio thread writes, the editor reads; a reading
    // may mix two blocks, which only moves a dot). Retire rule: lives as long
    // as the kernel.
    float getReportedPhase() const noexcept { return reportedPhase.load (std::memory_order_relaxed); }
    float getReportedDisplay() const noexcept { return reportedDisplay.load (std::memory_order_relaxed); }
    float getReportedSpeed() const noexcept { return reportedSpeed.load (std::memory_order_relaxed); }

private:
    struct Channel
    {
        std::array<float, 4> s{};
        float dcIn = 0.0f, dcOut = 0.0f, lowPass = 0.0f, photocell = 0.0f;
    };

    float nextNoise (float scale) noexcept;

    std::atomic<float> reportedPhase{0.0f}, reportedDisplay{0.5f}, reportedSpeed{0.0f};
    std::array<Channel, 2> channels;
    float phase = 0.0f;
    float depthSmoothed = 0.7f, intensitySmoothed = 0.5f, volumeSmoothed = 0.7f, vintageSmoothed = 0.0f;
    float fast = 0.0f, medium = 0.0f, slow = 0.0f; // 10, 20 and 30 ms coefficients
    float drift = 0.0f, driftTarget = 0.0f;
    int driftCounter = 0;
    std::uint32_t random = 12345u;
    bool firstBlock = true;
    double sampleRate = 44100.0;
};
