/*
 * Derives one band's biquad coefficients in double precision and rounds them to float at the end.
 */
#include "effects/dsp/PeakingEq.h"

#include <cmath>

std::array<float, 5> makePeakingEqCoefficients (double sampleRate, float frequency, float gainDb, float q) noexcept
{
    constexpr std::array<float, 5> identity{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // q <= 0 divides by zero or flips the bandwidth; such a band does nothing.
    if (std::abs (gainDb) < 0.01f || !(q > 0.0f) || !(sampleRate > 0.0) || !(frequency > 0.0f)
        || !std::isfinite (gainDb))
        return identity;
    // Dividing by 40 makes A the square root of the linear gain, since the centre is boosted by A
    // · A: +12 dB gives A ≈ 1.995 and a gain of 3.98.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha / A;
    const std::array<float, 5> c{(float) ((1.0 + alpha * A) / a0), (float) (-2.0 * std::cos (w) / a0),
                                 (float) ((1.0 - alpha * A) / a0), (float) (-2.0 * std::cos (w) / a0),
                                 (float) ((1.0 - alpha / A) / a0)};
    for (const float v : c)
        if (!std::isfinite (v))
            return identity;
    return c;
}
