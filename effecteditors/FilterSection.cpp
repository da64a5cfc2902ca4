#include "effecteditors/FilterSection.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>

void FilterSection::prepare (double newSampleRate, int newExtraStages) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    extraStages = juce::jlimit (0, 1, newExtraStages);
}

void FilterSection::setKind (int newKind) noexcept { kind = newKind; }

void FilterSection::setParameters (float newFrequency, float newQ, float newGain) noexcept
{
    frequency = newFrequency;
    q = newQ;
    gain = newGain;
    gainDb = newGain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (newGain)) : -100.0f;
}

double FilterSection::stageMagnitude (double hz, double stageQ) const noexcept
{
    // Pre-warped to the sample rate: the response of the trapezoidal design,
    // which follows the analogue one except towards the top of the range.
    const double nyquistBelow = 0.4999 * sampleRate;
    const double pi = juce::MathConstants<double>::pi;
    const double wc = std::tan (pi * juce::jlimit (1.0, nyquistBelow, (double) frequency) / sampleRate);
    const double w = std::tan (pi * juce::jlimit (0.0, nyquistBelow, hz) / sampleRate);
    const std::complex<double> s (0.0, w / wc);
    const double damping = 1.0 / juce::jmax (1.0e-3, stageQ);
    const auto d = s * s + damping * s + 1.0;
    std::complex<double> n;
    switch (kind)
    {
    case lowPass: n = 1.0; break;
    case highPass: n = s * s; break;
    // The effect's band output: its peak at the frequency is Q.
    case bandPass: n = s; break;
    case notch: n = s * s + 1.0; break;
    default: return 0.0;
    }
    return std::abs (n / d);
}

double FilterSection::magnitudeAt (double hz) const noexcept
{
    double m = stageMagnitude (hz, q);
    if (extraStages > 0)
        m *= stageMagnitude (hz, 0.70710677);
    return m;
}
