/*
 * Derives matching low-pass, high-pass and all-pass coefficients for one crossover frequency, and
 * evaluates a biquad's magnitude at a given frequency. The coefficients depend on both frequency
 * and sample rate, so prepare and setFrequency each recompute them.
 */
#include "effects/dsp/CrossoverFilterKernel.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

float biquadMagnitudeAt (const BiquadCoefficients& c, float frequencyHz, double sampleRate) noexcept
{
    const double w = 2.0 * 3.14159265358979323846 * frequencyHz / std::max (sampleRate, 1.0);
    const double cw = std::cos (w), c2w = std::cos (2.0 * w), sw = std::sin (w), s2w = std::sin (2.0 * w);
    // The imaginary parts carry the opposite sign to the usual form, which squaring cancels.
    const double nr = c.b0 + c.b1 * cw + c.b2 * c2w, ni = c.b1 * sw + c.b2 * s2w;
    const double dr = 1.0 + c.a1 * cw + c.a2 * c2w, di = c.a1 * sw + c.a2 * s2w;
    const double numerator = nr * nr + ni * ni;
    const double denominator = dr * dr + di * di;
    if (!(denominator > 0.0))
        return 0.0f;
    return (float)std::sqrt (numerator / denominator);
}

void CrossoverFilterKernel::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    updateCoefficients();
    clear();
}

float CrossoverFilterKernel::clampFrequency (float hz) const noexcept
{
    // Staying below half the rate keeps the tan finite and positive; the inner max keeps the upper
    // bound from falling below 10.
    return std::clamp (hz, 10.0f, std::max (10.0f, 0.49f * (float)sampleRate));
}

void CrossoverFilterKernel::setFrequency (float hz) noexcept
{
    const float clamped = clampFrequency (hz);
    if (clamped == frequency)
        return;
    frequency = clamped;
    updateCoefficients();
}

void CrossoverFilterKernel::updateCoefficients() noexcept
{
    // Clamped again, since prepare may have lowered the rate after the frequency was stored.
    const float f = clampFrequency (frequency);
    const float q = 0.70710677f;
    const float k = std::tan (juce::MathConstants<float>::pi * f / (float)sampleRate);

    {
        const float d = 1.0f / k;
        const float e = 1.0f / (1.0f + d / q + d * d);
        lowPass = {e, 2.0f * e, e, 2.0f * e * (1.0f - d * d), e * (1.0f - d / q + d * d)};
        // The numerator is the denominator reversed, which gives unity gain at every frequency and
        // changes only the phase.
        allPass = {e * (1.0f - d / q + d * d), 2.0f * e * (1.0f - d * d), 1.0f, 2.0f * e * (1.0f - d * d),
                   e * (1.0f - d / q + d * d)};
    }
    {
        // Using k instead of 1/k gives the same denominator as the low-pass, so all three filters
        // share their poles.
        const float d = k;
        const float e = 1.0f / (1.0f + d / q + d * d);
        highPass = {e, -2.0f * e, e, 2.0f * e * (d * d - 1.0f), e * (1.0f - d / q + d * d)};
    }
}
