/*
 * Turns a frequency, Q and, for shelves, a gain into coefficients for StereoBiquad. Each design
 * works in double precision and passes its six raw values to set, which normalises and stores
 * them. Filter state is left alone, so a running filter can be retuned without clearing it.
 * Callers must pass a nonzero sample rate and Q, as both are divisors.
 */
#include "effects/dsp/Biquad.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

void set (StereoBiquad& f, double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    // The filter has no a0 term, so it is divided out here.
    f.b0 = (float)(b0 / a0);
    f.b1 = (float)(b1 / a0);
    f.b2 = (float)(b2 / a0);
    f.a1 = (float)(a1 / a0);
    f.a2 = (float)(a2 / a0);
}
} // namespace

namespace CookbookDesign
{
void designLowPass (StereoBiquad& f, double sr, double hz, double q) noexcept
{
    const double w = 2.0 * pi * hz / sr, c = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    // At a quarter of the sample rate c is 0: both coefficient sums are 2, so the gain at 0 Hz is
    // 1.
    set (f, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void designHighPass (StereoBiquad& f, double sr, double hz, double q) noexcept
{
    const double w = 2.0 * pi * hz / sr, c = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    set (f, (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void designLowShelf (StereoBiquad& f, double sr, double hz, double gainDb, double q) noexcept
{
    // A is the square root of the linear gain: +12 dB gives about 2, and the shelf reaches A
    // squared, about 4.
    const double A = std::pow (10.0, gainDb / 40.0), w = 2.0 * pi * hz / sr, c = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q), k = 2.0 * std::sqrt (A) * alpha;
    set (f, A * ((A + 1) - (A - 1) * c + k), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - k),
         (A + 1) + (A - 1) * c + k, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - k);
}

void designHighShelf (StereoBiquad& f, double sr, double hz, double gainDb, double q) noexcept
{
    const double A = std::pow (10.0, gainDb / 40.0), w = 2.0 * pi * hz / sr, c = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q), k = 2.0 * std::sqrt (A) * alpha;
    set (f, A * ((A + 1) + (A - 1) * c + k), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - k),
         (A + 1) - (A - 1) * c + k, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - k);
}
} // namespace CookbookDesign
