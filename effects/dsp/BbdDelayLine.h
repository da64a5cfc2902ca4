#pragma once

#include <array>

// A 4096-stage bucket-brigade delay: the clock rate follows the delay, the
// anti-alias and reconstruction filters follow the clock, so longer delays
// sound darker. The delay glides with a 50 ms smoothing. No allocation.
class BbdDelayLine
{
public:
    static constexpr int stages = 4096;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    // One sample in, the line's output out; delay and offset in samples.
    float process (float x, double delaySamples, float offset) noexcept;
    // Fills the stages from a delay line's recent history (Catmull-Rom reads).
    void prefill (const float* line, int length, int writePosition, int fillCount, double delaySamples) noexcept;
    float output() const noexcept { return out; }

private:
    void updateCoefficient (double cutoff) noexcept;

    std::array<float, stages> bucket{};
    int position = 0, fill = 0;
    double sampleRate = 44100.0, clock = 0.0, smoothedDelay = 0.0, smoothing = 0.0;
    double lastCutoff = -1.0;
    float coefficient = 1.0f;
    float in1 = 0.0f, in2 = 0.0f, previousInput = 0.0f, held = 0.0f, out1 = 0.0f, out2 = 0.0f, out = 0.0f;
    bool firstCall = true;
};

// Catmull-Rom read of a circular line at a fractional delay behind its write
// position; samples further back than the fill count read as 0.
float readDelayLine (const float* line, int length, int writePosition, int fillCount, double delay) noexcept;
