/*
 * Computes the curve an editor draws for two filter chains by evaluating their transfer functions
 * on the unit circle, without running audio. Both chains design their filters once per call, turn
 * a frequency into z^-1, combine the complex responses and take the magnitude last. Entries start
 * at 1, so an unusable rate or frequency leaves a flat value and the output keeps the input's
 * length and order.
 */
#include "effects/editors/MaximizeResponse.h"

#include "effects/dsp/Biquad.h"
#include "effects/dsp/MaximizeStages.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
using Complex = std::complex<double>;
constexpr double twoPi = 6.283185307179586;

template <typename Coefficients> Complex evaluate (const Coefficients& f, Complex z1)
{
    const Complex z2 = z1 * z1;
    const Complex den = 1.0 + (double) f.a1 * z1 + (double) f.a2 * z2;
    // NaN marks a response that cannot be computed; it spreads through the products and sums into
    // the plotted value.
    if (!std::isfinite (den.real()) || !std::isfinite (den.imag()))
        return {std::nan (""), 0.0};
    return ((double) f.b0 + (double) f.b1 * z1 + (double) f.b2 * z2) / den;
}

// std::clamp would let NaN through, so a non-finite amount becomes 0 first.
float clampedAmount (float a) { return std::isfinite (a) ? std::clamp (a, 0.0f, 1.0f) : 0.0f; }
} // namespace

std::vector<float> computeContourResponse (const std::vector<double>& frequencies, float amount, double fs)
{
    std::vector<float> out (frequencies.size(), 1.0f);
    // Written as a negation so that a NaN amount also returns the flat curve.
    if (!(amount > 0.0f) || !std::isfinite (fs) || fs < 8000.0 || fs > 1536000.0)
        return out;
    const float l = clampedAmount (0.7f * amount), h = clampedAmount (amount);
    StereoBiquad lp150, hp150, lp2500, hp2500, lowShelf, highShelf;
    CookbookDesign::designLowPass (lp150, fs, 150.0, 0.70710677);
    CookbookDesign::designHighPass (hp150, fs, 150.0, 0.70710677);
    CookbookDesign::designLowPass (lp2500, fs, 2500.0, 0.70710677);
    CookbookDesign::designHighPass (hp2500, fs, 2500.0, 0.70710677);
    CookbookDesign::designLowShelf (lowShelf, fs, 120.0, 9.0 * l, 0.7071);
    CookbookDesign::designHighShelf (highShelf, fs, 3200.0, 10.0 * h, 0.7071);
    // The low band is delayed by up to 2 ms: amount 0.5 at 48000 Hz gives 48 samples, so whole is
    // 48 and r is 0.
    const double d = h * 0.002 * fs;
    const double whole = std::floor (d), r = d - whole;
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        const double f = frequencies[i];
        if (!std::isfinite (f) || f <= 0.0)
            continue;
        const double v = std::clamp (f, 1.0, 0.499 * fs);
        const Complex z1 = std::polar (1.0, -twoPi * v / fs);
        Complex delay;
        // Under one sample there is no earlier tap to use, so two points are mixed linearly. From
        // one sample up, four taps starting at whole - 1 carry cubic weights that add up to 1.
        if (whole == 0.0)
            delay = (1.0 - r) + r * z1;
        else
        {
            const double cm1 = r * r - 0.5 * r - 0.5 * r * r * r, c0 = 1.0 - 2.5 * r * r + 1.5 * r * r * r;
            const double c1 = 0.5 * r + 2.0 * r * r - 1.5 * r * r * r, c2 = 0.5 * r * r * r - 0.5 * r * r;
            delay = std::pow (z1, whole - 1.0) * (cm1 + c0 * z1 + c1 * z1 * z1 + c2 * z1 * z1 * z1);
        }
        const auto lp = evaluate (lp150, z1), hp = evaluate (hp150, z1);
        const auto lpHi = evaluate (lp2500, z1), hpHi = evaluate (hp2500, z1);
        const Complex low = lp * lp * ((1.0 - l) + l * (1.0 + 2.0 * l) * evaluate (lowShelf, z1)) * delay;
        const Complex mid = hp * hp * lpHi * lpHi;
        const Complex high = hp * hp * hpHi * hpHi * ((1.0 - h) + h * (1.0 + 3.0 * h) * evaluate (highShelf, z1));
        // The bands are added as complex numbers, because their phases differ and they can partly
        // cancel where they overlap; adding magnitudes would hide that.
        out[i] = (float) std::abs (low + mid + high);
    }
    return out;
}

std::vector<float> computeAllpassStageResponse (const std::vector<double>& frequencies, float amount, double fs)
{
    std::vector<float> out (frequencies.size(), 1.0f);
    if (!std::isfinite (fs) || fs < 8000.0 || fs > 384000.0)
        return out;
    const float c = clampedAmount (amount);
    const auto low = designAllpassStageShelf (fs, 120.0, (double) (c * 0.7f * 9.0f), true);
    const auto high = designAllpassStageShelf (fs, 3200.0, (double) c * 10.0, false);
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        const double f = frequencies[i];
        if (!std::isfinite (f) || f <= 0.0)
            continue;
        const Complex z1 = std::polar (1.0, -twoPi * std::min (f, 0.499 * fs) / fs);
        // The two stages act in series, so their responses multiply.
        out[i] = (float) std::abs (evaluate (low, z1) * evaluate (high, z1));
    }
    return out;
}

std::vector<float> computeMaximizeResponse (const std::vector<double>& frequencies, float amount, double sampleRate, int mode)
{
    return mode == 1 ? computeContourResponse (frequencies, amount, sampleRate)
                     : computeAllpassStageResponse (frequencies, amount, sampleRate);
}
