#pragma once

#include "effects/dsp/YinDifference.h"

#include <array>

// Follows the fundamental of a monophonic stream with the YIN method every
// 128 samples: band-limited input, cumulative mean normalised difference,
// absolute threshold, octave checks against the tracked pitch, parabolic
// refinement, then a median of three and a log-domain smoother.
// prepare off the audio thread (it makes the difference function's transform
// plans once); then one thread at a time, and process never allocates.
class YinPitchTracker
{
public:
    static constexpr int ringSize = 4096, windowSize = 2048;

    void prepare (double sampleRate) noexcept;
    // Feeds n samples; returns the frequency after the last one (Hz, 0 = none).
    float process (const float* samples, int n) noexcept;

    // The period of a frame of ringSize conditioned samples, oldest first; sets the aperiodicity.
    float detectPitch (const float* frame) noexcept;
    float smoothPitch (float frequency) noexcept;

    float getOutput() const noexcept { return output; }
    float getAperiodicity() const noexcept { return aperiodicity; }
    bool isLocked() const noexcept { return locked; }
    float getLastRawPitch() const noexcept { return lastRawPitch; }

private:
    void analyse() noexcept;
    // Sums every lag's squared differences itself: where no transform could be planned.
    void directDifference (const float* frame, int tauMax) noexcept;

    double sampleRate = 44100.0;
    float lowestFrequency = 50.0f, highestFrequency = 2000.0f;
    std::array<float, ringSize> ring{};
    int writeIndex = 0;
    std::array<float, windowSize> difference{};
    YinDifference fastDifference;
    std::array<float, ringSize> frame{};
    float aperiodicity = 1.0f;
    float previousInput = 0.0f, highPassState = 0.0f, lowPassState = 0.0f;
    float levelGate = 0.001f;
    int samplesSinceAnalysis = 0;
    int hop = 128;
    float output = 0.0f;
    bool locked = false;
    int hold = 0;
    float lastRawPitch = 0.0f;
    std::array<float, 3> medianHistory{};
    int medianIndex = 0;
    float lastLogPitch = 0.0f;
    float smoothing = 0.3f;
};
