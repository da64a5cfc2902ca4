/*
 * Designs the filters of one band and computes the responses they give. designBandSections limits
 * the values and passes them to designBandFilter, which picks one or two sections by type and
 * slope; the magnitude functions then evaluate those sections at a frequency. bandResponseCurves
 * and totalResponseDb build on these for one band and for the whole state.
 */
#include "effects/eqcurve/EQCurveDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>

namespace
{
using Design = juce::dsp::IIR::ArrayCoefficients<float>;

// The input order is b0, b1, a0, a1, so a0 moves from index 2 to 3, where sectionMagnitude expects
// it.
std::array<float, 6> widen (const std::array<float, 4>& firstOrder)
{
    return {firstOrder[0], firstOrder[1], 0.0f, firstOrder[2], firstOrder[3], 0.0f};
}
} // namespace

float clampBandFrequency (float frequency, double sampleRate) noexcept
{
    // The inner max keeps the limits in order when the rate is very low: at 30 Hz, 0.49 * rate is
    // 14.7, and the range becomes 20 to 20.
    const float top = std::max (20.0f, (float) (0.49 * sampleRate));
    return juce::jlimit (20.0f, top, std::isfinite (frequency) ? frequency : 1000.0f);
}

EQBandDesign designBandFilter (int type, double sr, float f, float q, float a, int slope)
{
    EQBandDesign d;
    const bool lowCut = type == eqLowCut;
    const auto firstOrder = [&] { return widen (lowCut ? Design::makeFirstOrderHighPass (sr, f) : Design::makeFirstOrderLowPass (sr, f)); };
    const auto second = [&] (float sectionQ) { return lowCut ? Design::makeHighPass (sr, f, sectionQ) : Design::makeLowPass (sr, f, sectionQ); };

    switch (type)
    {
        case eqPeak: d.one = Design::makePeakFilter (sr, f, q, a); d.sectionCount = 1; break;
        case eqLowShelf: d.one = Design::makeLowShelf (sr, f, q, a); d.sectionCount = 1; break;
        case eqHighShelf: d.one = Design::makeHighShelf (sr, f, q, a); d.sectionCount = 1; break;
        case eqLowCut:
        case eqHighCut:
            // Butterworth sections of each order; the band's Q and gain play no part.
            if (slope == 1)
            {
                d.one = firstOrder();
                d.sectionCount = 1;
            }
            else if (slope == 3)
            {
                // Third order: a first-order section times a second-order one with Q 1, which
                // together are 3 dB down at f.
                d.one = firstOrder();
                d.two = second (1.0f);
                d.sectionCount = 2;
            }
            else if (slope == 4)
            {
                // Fourth order: the two Qs multiply to 0.7071, so the pair is 3 dB down at f like
                // the other slopes.
                d.one = second (0.5412f);
                d.two = second (1.3066f);
                d.sectionCount = 2;
            }
            else
            {
                // Slope 2 and unlisted values end here, as a single second-order section.
                d.one = second (0.70710677f);
                d.sectionCount = 1;
            }
            break;
        case eqNotch: d.one = Design::makeNotch (sr, f, q); d.sectionCount = 1; break;
        case eqAllPass: d.one = Design::makeAllPass (sr, f, q); d.sectionCount = 1; break;
        default: break;
    }
    return d;
}

// The gain is a parameter of its own, so a caller can pass band.gain plus a dynamic change; the
// sum is limited here, for example 20 + 12 dB to 24 dB.
EQBandDesign designBandSections (const EQBandState& band, double sampleRate, float gainDb)
{
    const float g = juce::jlimit (-24.0f, 24.0f, std::isfinite (gainDb) ? gainDb : 0.0f);
    const float q = juce::jlimit (0.1f, 10.0f, std::isfinite (band.q) ? band.q : 1.0f);
    return designBandFilter (band.type, sampleRate, clampBandFrequency (band.freq, sampleRate), q,
                             juce::Decibels::decibelsToGain (g), band.slope);
}

double sectionMagnitude (const std::array<float, 6>& s, double sampleRate, double frequency) noexcept
{
    // As the JUCE coefficient assignment: a0 about zero makes the section silent.
    const double a0 = s[3];
    // With k at 0 the numerator vanishes and the denominator is 1, so the result is 0 rather than
    // a division by zero.
    const double k = juce::approximatelyEqual (s[3], 0.0f) ? 0.0 : 1.0 / a0;
    const std::complex<double> z1 = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    const auto num = k * ((double) s[0] + (double) s[1] * z1 + (double) s[2] * z2);
    const auto den = 1.0 + k * ((double) s[4] * z1 + (double) s[5] * z2);
    return std::abs (num / den);
}

double designMagnitude (const EQBandDesign& d, double sampleRate, double frequency) noexcept
{
    if (d.sectionCount <= 0)
        return 0.0;
    double m = sectionMagnitude (d.one, sampleRate, frequency);
    if (d.sectionCount > 1)
        m *= sectionMagnitude (d.two, sampleRate, frequency);
    return m;
}

float dynamicExtremeDb (const EQBandState& band) noexcept
{
    if (!band.dynOn || !band.canBeDynamic())
        return 0.0f;
    const float range = juce::jlimit (-24.0f, 24.0f, band.dynRange);
    const float ratio = juce::jlimit (1.0f, 20.0f, band.dynRatio);
    const float threshold = juce::jlimit (-60.0f, 0.0f, band.dynThreshold);
    const float slope = 1.0f - 1.0f / ratio;
    if (std::abs (range) <= 0.0f || slope <= 0.0f)
        return 0.0f;
    // With threshold -20, ratio 2 and range 12, the 20 dB overshoot gives 20 * 0.5 = 10 dB, a
    // fraction of 0.83, so the result is 10 dB. The cap at 1 stops at the full range, whose sign
    // decides between boost and cut.
    return std::min (std::max (-threshold, 0.0f) * slope / std::abs (range), 1.0f) * range;
}

void bandResponseCurves (const EQBandState& band, double sampleRate, const std::vector<float>& frequencies,
                         std::vector<float>& magnitudes, std::vector<float>& dynamicMagnitudes)
{
    const auto design = designBandSections (band, sampleRate, band.gain);
    const float change = dynamicExtremeDb (band);
    EQBandDesign extreme;
    if (change != 0.0f)
        extreme = designBandSections (band, sampleRate, band.gain + change);

    magnitudes.resize (frequencies.size());
    dynamicMagnitudes.clear();
    if (change != 0.0f)
        dynamicMagnitudes.resize (frequencies.size());
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        magnitudes[i] = (float) designMagnitude (design, sampleRate, frequencies[i]);
        if (change != 0.0f)
            dynamicMagnitudes[i] = (float) sectionMagnitude (extreme.one, sampleRate, frequencies[i]);
    }
}

double totalResponseDb (const EQCurveDspState& state, double sampleRate, double frequency)
{
    const double f = juce::jlimit (1.0, std::max (1.0, sampleRate / 2.0), frequency);
    double product = 1.0;
    for (int i = 0; i < juce::jlimit (0, EQCurveDspState::maxBands, state.numBands); ++i)
    {
        const auto& band = state.bands[(size_t) i];
        // Multiplying linear magnitudes adds their decibels; the floor of 1.0e-5 in the return
        // avoids the logarithm of zero.
        if (band.enabled)
            product *= designMagnitude (designBandSections (band, sampleRate, band.gain), sampleRate, f);
    }
    return 20.0 * std::log10 (std::max (product, 1.0e-5));
}
