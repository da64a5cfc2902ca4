/*
 * Compresses or limits a buffer with a gain that follows a smoothed power reading through a
 * soft-kneed curve, then adds a saturation colour. process takes each sample through detector,
 * static curve, fast and slow stage, linear gain, makeup and colour. The curve functions stand
 * outside the class and hold no state, so a display gets the same threshold and knee as the
 * engine. Detector, stages and filter carry over from block to block until reset clears them, and
 * prepare has to set their coefficients first.
 */
#include "effects/dsp/OptoCompressorEngine.h"

#include "effects/framework/StateValues.h"

#include <algorithm>
#include <cmath>

namespace
{
struct Knee
{
    float width, slope;
};

// slope is the reduction per dB above the knee: 0.9 equals a ratio of 10:1, 0.714 one of 3.5:1.
Knee kneeOf (int mode) noexcept
{
    return mode == OptoCompressorEngine::limit ? Knee{10.0f, 0.9f} : Knee{12.0f, 0.71428573f};
}

float kneeReduction (float over, Knee k) noexcept
{
    if (over > k.width * 0.5f)
        return k.slope * over;
    // The parabola meets the straight part at half the width: in limit mode, 5 dB over gives 4.5
    // dB by either formula.
    if (over > -k.width * 0.5f)
        return (over + k.width * 0.5f) * (over + k.width * 0.5f) * k.slope / (2.0f * k.width);
    return 0.0f;
}
} // namespace

float optoThresholdDb (int mode, float peakReduction) noexcept
{
    const float p = limitFinite (peakReduction, 0.0f, 1.0f, 0.0f);
    if (mode == OptoCompressorEngine::limit)
        return -12.0f - 30.0f * p;
    // The limit threshold scaled by about 1.083: a peak reduction of 0.5 gives -29.25 dB, while 1
    // would give -45.5 and is held at -45.
    return std::clamp (-(12.0f + 30.0f * p) * 0.77380955f / 0.71428573f, -45.0f, -10.0f);
}

float optoGainReductionDb (int mode, float inputDb, float peakReduction) noexcept
{
    return kneeReduction (inputDb - optoThresholdDb (mode, peakReduction), kneeOf (mode));
}

void ColourFilterState::prepare (double sampleRate) noexcept
{
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    // This is 1 - 2 pi * 5 / sr, about 0.99929 at 44.1 kHz.
    k = (float)(1.0 - 10.0 * juce::MathConstants<double>::pi / sr);
    clear();
}

void ColourFilterState::clear() noexcept
{
    lastDifference.fill (0.0f);
    lastOutput.fill (0.0f);
}

bool ColourFilterState::isQuiet() const noexcept
{
    for (size_t i = 0; i < (size_t)maxChannels; ++i)
        if (std::abs (lastDifference[i]) > 1e-9f || std::abs (lastOutput[i]) > 1e-9f)
            return false;
    return true;
}

void ParameterSmoother::prepare (double sampleRate) noexcept
{
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    coefficient = (float)(1.0 - std::exp (-1.0 / (sr * 0.020)));
    initialised = false;
}

void ParameterSmoother::step (float target) noexcept
{
    if (!initialised)
    {
        value = target;
        initialised = true;
        return;
    }
    if (value != target)
    {
        value += (target - value) * coefficient;
        // Landing exactly on the target lets process stop recomputing its colour constants.
        if (std::abs (target - value) < 1e-4f)
            value = target;
    }
}

void OptoCompressorEngine::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    using GainReduction::onePole;
    c6 = onePole (sampleRate, 6.0f);
    c8 = onePole (sampleRate, 8.0f);
    c1 = onePole (sampleRate, 1.0f);
    c85 = onePole (sampleRate, 85.0f);
    c1200 = onePole (sampleRate, 1200.0f);
    c2 = onePole (sampleRate, 2.0f);
    r800 = (float)(1.0 / (sampleRate * 800.0 * 0.001));
    prepareRamp (sampleRate);
    colourFilter.prepare (sampleRate);
    colourSmoother.prepare (sampleRate);
    reset();
}

void OptoCompressorEngine::reset() noexcept
{
    detectorA = detectorD = fastStage = slowStage = 0.0f;
    colourFilter.clear();
    colourSmoother.initialised = false;
    resetCommon();
}

void OptoCompressorEngine::setColour (float amount) noexcept
{
    colour = limitFinite (amount, 0.0f, 1.0f, colour);
}

// These values feed back into themselves, so a NaN would never leave without a restart from unity
// gain. detectorA needs no test, as its NaN reaches detectorD within the same sample.
void OptoCompressorEngine::repairIfNotFinite() noexcept
{
    if (std::isfinite (detectorD) && std::isfinite (fastStage) && std::isfinite (slowStage) && std::isfinite (gain))
        return;
    colourFilter.clear();
    detectorD = detectorA = 0.0f;
    gain = 1.0f;
    reduction = fastStage = slowStage = 0.0f;
}

void OptoCompressorEngine::process (juce::AudioBuffer<float>& buffer,
                                    const juce::AudioBuffer<float>* sidechain) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    if (n <= 0 || channels <= 0)
        return;
    const juce::ScopedNoDenormals noDenormals;

    startMakeupRamp();
    startAccumulating();

    const bool useSidechain =
        sidechain != nullptr && sidechain->getNumChannels() > 0 && sidechain->getNumSamples() >= n;
    const auto& detector = useSidechain ? *sidechain : buffer;
    const int detectorChannels = detector.getNumChannels();
    const float thresholdLevel = thresholdDb();
    const Knee knee = kneeOf (mode);
    const int colourChannels = std::min (channels, ColourFilterState::maxChannels);

    float usedColour = -1.0f; // none yet in this call
    float q = 0.0f, h = 0.0f;
    bool saturating = false;

    for (int i = 0; i < n; ++i)
    {
        // The detector may be the buffer itself, so all channels of sample i are read before any
        // is overwritten.
        float m = 0.0f;
        for (int c = 0; c < detectorChannels; ++c)
        {
            const float x = detector.getSample (c, i);
            m += x * x;
        }
        m /= (float)detectorChannels;
        detectorA += (m - detectorA) * c6;
        detectorD += (detectorA - detectorD) * c6;

        // detectorD is a power, hence 10 and not 20 times the logarithm; the small offset holds
        // silence at -120 dB.
        const float g = kneeReduction (10.0f * std::log10 (detectorD + 1e-12f) - thresholdLevel, knee);
        // The attack step grows with the gap, up to c1: a gap of 6 dB triples c8.
        if (g > fastStage)
            fastStage += std::min (c1, (1.0f + (g - fastStage) / 3.0f) * c8) * (g - fastStage);
        else
            fastStage += (g - fastStage) * c85;

        const float half = fastStage * 0.5f;
        // Release slows with the reduction held: the factor is 1 near 0 dB, 0.4 at 3 dB and 0.16
        // from 6 dB up.
        if (half > slowStage)
            slowStage += (half - slowStage) * c1200;
        else
            slowStage += std::pow (0.16f, std::min (slowStage / 6.0f, 1.0f)) * r800 * (half - slowStage);

        reduction = std::max (slowStage, fastStage);
        gain += (std::pow (10.0f, -reduction / 20.0f) - gain) * c2;
        stepMakeupRamp();

        colourSmoother.step (colour);
        if (colourSmoother.value != usedColour)
        {
            usedColour = colourSmoother.value;
            q = usedColour * 0.22f;
            saturating = q > 1e-4f;
            h = saturating ? std::tanh (0.33f * q) : 0.0f;
        }

        const float factor = gain * current;
        for (int c = 0; c < channels; ++c)
        {
            auto* data = buffer.getWritePointer (c);
            float y = factor * data[i];
            if (c < colourChannels)
            {
                float w = 0.0f;
                if (saturating)
                {
                    // w is just what saturation adds to y. h bends the two half-waves unequally,
                    // which creates DC, so w and not the whole signal goes through the filter.
                    const float t = std::tanh (q * y);
                    w = t / (q * (1.0f + h * t)) - y;
                }
                // Also runs with w at 0, so the filter's tail decays instead of freezing when the
                // colour is turned down.
                y += colourFilter.filter (c, w);
            }
            data[i] = y;
            outputSum += y * y;
        }
        inputSum += m;
    }

    repairIfNotFinite();
    finishAccumulating (n, channels, useSidechain);
}
