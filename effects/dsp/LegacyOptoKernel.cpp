/*
 * Derives one gain from the detector's level and applies it to every channel in place, together
 * with a tanh drive. Within a sample the mean square feeds an RMS, that an envelope, that a
 * reduction in dB, and that a smoothed gain. The reduction left by the sample before feeds back
 * into the release speed, so the order of the steps matters. The coefficients depend on the sample
 * rate, so prepare has to run before process.
 */
#include "effects/dsp/LegacyOptoKernel.h"

#include <algorithm>
#include <cmath>

void LegacyOptoKernel::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateCoefficients();
    reset();
}

void LegacyOptoKernel::updateCoefficients() noexcept
{
    using GainReduction::onePole;
    attack = onePole (sampleRate, 10.0f);
    fastRelease = onePole (sampleRate, 80.0f);
    slowRelease = onePole (sampleRate, 2200.0f);
    meanSquareCoeff = onePole (sampleRate, 10.0f);
    gainCoeff = onePole (sampleRate, 5.0f);
    fastRise = onePole (sampleRate, 45.0f);
    fastFall = onePole (sampleRate, 250.0f);
    slowRise = onePole (sampleRate, 350.0f);
    slowFall = onePole (sampleRate, 3200.0f);
    prepareRamp (sampleRate);
}

void LegacyOptoKernel::reset() noexcept
{
    envelope = meanSquare = 0.0f;
    fastMemory = slowMemory = 0.0f;
    resetCommon();
}

float LegacyOptoKernel::thresholdDb() const noexcept
{
    if (limitMode)
        return -12.0f - 30.0f * threshold;
    // A threshold of 0 gives -13 dB; 1 gives -45.5 dB, which the clamp raises to -45.
    return std::clamp (-(12.0f + 30.0f * threshold) * 0.77380955f / 0.71428573f, -45.0f, -10.0f);
}

void LegacyOptoKernel::process (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* sidechain) noexcept
{
    startMakeupRamp();

    const float thresholdLevel = thresholdDb();
    const float knee = limitMode ? 4.0f : 8.0f;
    const float slope = limitMode ? 0.9f : 0.71428573f;

    startAccumulating();

    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const bool useSidechain =
        sidechain != nullptr && sidechain->getNumChannels() > 0 && sidechain->getNumSamples() >= n;
    const auto& detector = useSidechain ? *sidechain : buffer;
    const int detectorChannels = detector.getNumChannels();
    const float tanhFloor = 0.5f;

    for (int i = 0; i < n; ++i)
    {
        float ms = 0.0f;
        for (int c = 0; c < detectorChannels; ++c)
        {
            // Read before the loop below writes sample i, so when the detector is the buffer
            // itself it still sees the unprocessed input.
            const float x = detector.getSample (c, i);
            ms += x * x;
        }
        ms = detectorChannels > 0 ? ms / (float)detectorChannels : 0.0f;

        meanSquare += (ms - meanSquare) * meanSquareCoeff;
        const float rms = std::sqrt (meanSquare + 1e-12f);

        // Reduction still holds the previous sample's value here. The fast memory fills at 10 dB
        // of reduction, the slow one at 18 dB.
        const float fastTarget = std::clamp (reduction / 10.0f, 0.0f, 1.0f);
        fastMemory += (fastTarget - fastMemory) * (fastTarget > fastMemory ? fastRise : fastFall);
        const float slowTarget = std::clamp (reduction / 18.0f, 0.0f, 1.0f);
        slowMemory += (slowTarget - slowMemory) * (slowTarget > slowMemory ? slowRise : slowFall);
        const float memory = std::clamp (0.75f * slowMemory + 0.55f * fastMemory, 0.0f, 1.0f);

        // Memory 0 releases at the fast rate and memory 1 at the slow one, with a linear blend of
        // the coefficients between.
        const float coeff = rms > envelope ? attack : fastRelease + (slowRelease - fastRelease) * memory;
        envelope += (rms - envelope) * coeff;

        const float level = envelope > 0.0f ? std::fmax (20.0f * std::log10 (envelope), -60.0f) : -60.0f;
        const float over = level - thresholdLevel;
        // The quadratic knee meets both neighbours: with a knee of 8 it gives 0 at -4 dB over, and
        // at +4 it gives 64 * slope / 16 = 4 * slope, the same as the straight line.
        if (over > knee / 2.0f)
            reduction = over * slope;
        else if (over > -knee / 2.0f)
            reduction = (over + knee / 2.0f) * (over + knee / 2.0f) * slope / (2.0f * knee);
        else
            reduction = 0.0f;

        gain += (GainReduction::dbToGain (-reduction) - gain) * gainCoeff;
        stepMakeupRamp();

        const float drive = std::clamp (rms, 0.0f, 1.0f) * 0.1f + 1.03f + std::clamp (reduction, 0.0f, 12.0f) * 0.015f;
        // Dividing by tanh (drive) keeps full scale at full scale: an input of 1 with gain *
        // current at 1 comes out as 1.
        const float norm = std::fmax (std::tanh (drive), tanhFloor);
        const float factor = gain * current * drive;

        for (int c = 0; c < channels; ++c)
        {
            auto* data = buffer.getWritePointer (c);
            const float y = std::tanh (data[i] * factor) / norm;
            data[i] = y;
            outputSum += y * y;
        }
        inputSum += ms;
    }

    finishAccumulating (n, channels, useSidechain);
}
