#pragma once

#include "effects/dsp/ZeroLines.h"

#include <array>
#include <cstddef>

// Three chains of eight modulated, damped allpass lines (mid, left, right):
// the tank of the Aero reverb's "Shimmer" and "Dark Star" engines. Sized in
// prepare; process allocates nothing.
class DiffusionTank
{
public:
    static constexpr int lineCount = 24;

    struct Settings
    {
        float cMid = 0.6f, cLR = 0.6f, size = 1.0f, depth = 0.0f, rate = 0.5f, pole = 0.0f, spread = 0.25f, side = 1.0f;
    };

    void prepare (double sampleRate);
    void reset() noexcept;
    // reset() for lines known to hold only zeros (prepared, or reset, and not run since): they stay untouched.
    void resetState() noexcept;
    // Once per block: the per-line phase offsets follow the spread.
    void beginBlock (const Settings& settings) noexcept;
    void process (float inL, float inR, float feedbackL, float feedbackR, float& outL, float& outR) noexcept;

    int lineLength (int line) const noexcept { return (int)lines[(std::size_t)line].size(); }

private:
    float runChain (int first, float x, float coefficient, float sinPhi, float cosPhi) noexcept;

    ZeroLineBlock lineBlock; // holds every line
    std::array<ZeroLine, lineCount> lines;
    std::array<int, lineCount> writeIndex{};
    std::array<float, lineCount> damping{};
    std::array<float, lineCount> offsetSin{}, offsetCos{};
    double phase = 0.0;
    double sampleRate = 44100.0;
    float smoothedSize = -1.0f;
    float sizeCoefficient = 1.0f;
    Settings current;
};
