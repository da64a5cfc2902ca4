#pragma once

#include <array>

// Normalised biquad coefficients (a0 = 1).
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// |H(e^jw)| of one biquad at a frequency; 0 when the denominator is not positive.
float biquadMagnitudeAt (const BiquadCoefficients& c, float frequencyHz, double sampleRate) noexcept;

// One crossover point: Butterworth low-pass, high-pass and all-pass sets at
// one frequency, with memories that the owner uses for its cascaded sections.
class CrossoverFilterKernel
{
public:
    void prepare (double sampleRate) noexcept;
    void setFrequency (float hz) noexcept;
    void updateCoefficients() noexcept;
    void clear() noexcept { state.fill (0.0); }

    float getFrequency() const noexcept { return frequency; }

    double sampleRate = 44100.0;
    float frequency = 1000.0f;
    BiquadCoefficients lowPass, highPass, allPass;
    std::array<double, 8> state{};

private:
    float clampFrequency (float hz) const noexcept;
};
