/*
 * Filters audio through up to eight second-order sections in series, with separate filter memory
 * for each channel. A band's settings are limited, designed as six raw values and divided by a0,
 * either into new coefficient objects (setSettings, EQPrecomputedLayout) or over existing ones
 * (updateSettings). The filter lists stay empty until prepare or a first process call sizes them
 * through ensureChannels, which then designs the stored settings for them.
 */
#include "effects/eq/ParametricEqChain.h"

#include <algorithm>
#include <cmath>

namespace
{
using Designs = juce::dsp::IIR::ArrayCoefficients<float>;

struct BandDesign
{
    float rate, frequency, q, gain;
};

BandDesign limitBand (const EqChainBand& band, double sampleRate) noexcept
{
    const float rate = sampleRate > 0.0 ? (float)sampleRate : 44100.0f;
    // Staying below half the rate keeps the designs valid: at 48000 Hz the ceiling is 23520 Hz,
    // and a request for 2 Hz becomes 10 Hz.
    const float frequency = band.frequency < 10.0f ? 10.0f : std::min (band.frequency, 0.49f * rate);
    const float q = std::clamp (band.q, 0.05f, 20.0f);
    // +20 dB gives 10 and -20 dB gives 0.1; at -100 dB or lower the factor is exactly 0, which the
    // peak design cannot take as it stands.
    const float gain = band.gainDb > -100.0f ? std::pow (10.0f, band.gainDb / 20.0f) : 0.0f;
    return {rate, frequency, q, gain};
}

// A bell with zero gain divides by zero in its design (a0 = 1 + alpha / sqrt(g)),
// so a silenced peak is designed at -100 dB instead.
constexpr float smallestPeakGain = 1.0e-5f;

std::array<float, 6> designRaw (int type, const BandDesign& d) noexcept
{
    switch (type)
    {
    case 0:
        return Designs::makeHighPass (d.rate, d.frequency, d.q);
    case 1:
        return Designs::makeLowPass (d.rate, d.frequency, d.q);
    case 3:
        return Designs::makeLowShelf (d.rate, d.frequency, d.q, d.gain);
    case 4:
        return Designs::makeHighShelf (d.rate, d.frequency, d.q, d.gain);
    case 5:
        return Designs::makeNotch (d.rate, d.frequency, d.q);
    case 6:
        return Designs::makeBandPass (d.rate, d.frequency, d.q);
    default:
        return Designs::makePeakFilter (d.rate, d.frequency, d.q, std::max (d.gain, smallestPeakGain));
    }
}

bool sameBand (const EqChainBand& a, const EqChainBand& b) noexcept
{
    return a.type == b.type && a.frequency == b.frequency && a.q == b.q && a.gainDb == b.gainDb &&
           a.enabled == b.enabled;
}

int limitCount (int count) noexcept
{
    return std::clamp (count, 0, 8);
}
} // namespace

// bandCount starts at 0, so a chain given these settings runs no band, although the eight slots
// already hold 1 kHz peaks at 0 dB.
EqChainSettings initEightBandEqSettings()
{
    return {};
}

std::array<float, 6> makeEqBandBiquad (const EqChainBand& band, double sampleRate) noexcept
{
    const auto d = limitBand (band, sampleRate);
    auto raw = designRaw (band.type, d);
    // a0 is the divisor when the design is normalised, so zero would give infinities or NaN. The
    // peak used instead has an a0 of at least 1, because its gain stays at or above
    // smallestPeakGain.
    if (raw[3] == 0.0f)
        raw = Designs::makePeakFilter (d.rate, d.frequency, d.q, std::max (d.gain, smallestPeakGain));
    return raw;
}

EqCoefficientsPtr makeEqBandCoefficients (const EqChainBand& band, double sampleRate)
{
    const auto raw = makeEqBandBiquad (band, sampleRate);
    return new juce::dsp::IIR::Coefficients<float> (raw[0], raw[1], raw[2], raw[3], raw[4], raw[5]);
}

EQPrecomputedLayout::EQPrecomputedLayout (const EqChainSettings& s, double rate) : settings (s)
{
    settings.bandCount = limitCount (s.bandCount);
    // Slots past bandCount and disabled bands are designed too, so applyLayout can fill the whole
    // chain from one layout.
    for (size_t i = 0; i < coefficients.size(); ++i)
        coefficients[i] = makeEqBandCoefficients (settings.bands[i], rate);
}

void ParametricEqChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    largestBlock = std::max (largestBlock, (int)spec.maximumBlockSize);
    ensureChannels (spec.numChannels, (int)spec.maximumBlockSize);
    reset();
}

// process calls this with the size of its buffer, so the usual path is the early return. A rebuild
// clears the filter memory, which cuts off a ringing tail.
void ParametricEqChain::ensureChannels (size_t numChannels, int blockSize)
{
    if (numChannels == channels && blockSize <= largestBlock)
        return;
    channels = numChannels;
    largestBlock = std::max (largestBlock, blockSize);
    // New filters start first-order; make every one second-order before its
    // state is sized, or the first processed sample would re-allocate it.
    const EqCoefficientsPtr identity = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    for (auto& list : filters)
    {
        list.resize (channels);
        for (auto& f : list)
        {
            if (f.coefficients == nullptr || f.coefficients->coefficients.size() != 5)
                f.coefficients = identity;
            f.reset();
        }
    }
    setSettings (settings);
}

// One object serves all channels of the band. The filter memory is kept, so a change does not
// restart the sound; with no channels yet this does nothing.
void ParametricEqChain::assignBand (int band, const EqCoefficientsPtr& coefficients) noexcept
{
    for (auto& f : filters[(size_t)band])
        f.coefficients = coefficients;
}

void ParametricEqChain::setSettings (const EqChainSettings& newSettings)
{
    settings = newSettings;
    settings.bandCount = limitCount (newSettings.bandCount);
    for (int i = 0; i < settings.bandCount; ++i)
        assignBand (i, makeEqBandCoefficients (settings.bands[(size_t)i], sampleRate));
}

void ParametricEqChain::updateSettings (const EqChainSettings& newSettings) noexcept
{
    const int n = limitCount (newSettings.bandCount);
    // A new count redesigns each band in use: going from 3 to 4 bands recomputes all four, even if
    // the first three are equal.
    const bool structureChanged = n != settings.bandCount;
    for (int i = 0; i < n; ++i)
    {
        const auto& band = newSettings.bands[(size_t)i];
        if (!structureChanged && sameBand (band, settings.bands[(size_t)i]))
            continue;
        const auto raw = makeEqBandBiquad (band, sampleRate);
        for (auto& f : filters[(size_t)i])
        {
            if (f.coefficients == nullptr || f.coefficients->coefficients.size() != 5)
            {
                // Only before the first design of this band: allocates once.
                assignBand (i, makeEqBandCoefficients (band, sampleRate));
                break;
            }
            auto* c = f.coefficients->getRawCoefficients();
            // raw[3] is a0 and is not among the five stored values, so raw[4] and raw[5] land in
            // c[3] and c[4].
            const float a0 = raw[3];
            c[0] = raw[0] / a0;
            c[1] = raw[1] / a0;
            c[2] = raw[2] / a0;
            c[3] = raw[4] / a0;
            c[4] = raw[5] / a0;
        }
    }
    settings = newSettings;
    settings.bandCount = n;
}

// Nothing is designed here and the layout does not record its rate, so it must have been built for
// the rate this chain runs at.
void ParametricEqChain::applyLayout (const EQPrecomputedLayout& layout) noexcept
{
    settings = layout.settings;
    settings.bandCount = limitCount (layout.settings.bandCount);
    for (int i = 0; i < 8; ++i)
        if (layout.coefficients[(size_t)i] != nullptr)
            assignBand (i, layout.coefficients[(size_t)i]);
}

void ParametricEqChain::reset() noexcept
{
    for (auto& list : filters)
        for (auto& f : list)
            f.reset();
}

void ParametricEqChain::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto c = (size_t)buffer.getNumChannels();
    const int n = buffer.getNumSamples();
    if (c == 0)
        return;
    // Marks the buffer as holding audio.
    buffer.setNotClear();
    ensureChannels (c, n);
    for (int i = 0; i < settings.bandCount; ++i)
    {
        if (!settings.bands[(size_t)i].enabled)
            continue;
        for (size_t j = 0; j < c; ++j)
        {
            auto& f = filters[(size_t)i][j];
            if (f.coefficients == nullptr)
                continue;
            float* data = buffer.getWritePointer ((int)j);
            for (int s = 0; s < n; ++s)
                data[s] = f.processSample (data[s]);
            // processSample does not flush tiny state values itself; without this a decaying tail
            // could reach denormal numbers and slow the processor.
            f.snapToZero();
        }
    }
}
