/*
 * Compresses a buffer in place from a level measured on the sidechain or on the buffer itself.
 * Each sample is high-passed, turned into a blend of RMS and peak level, converted to dB and
 * passed through a soft-knee curve; the resulting gain is smoothed and applied to all channels
 * alike. Detector state runs on between blocks, so prepare must come first and reset clears it.
 */
#include "effects/dsp/VcaCompressorKernel.h"

#include <algorithm>
#include <cmath>

void VcaCompressorKernel::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    using GainReduction::onePole;
    levelAttack = onePole (sampleRate, 1.5f);
    levelRelease = onePole (sampleRate, 90.0f);
    powerCoeff = onePole (sampleRate, 2.5f);
    gainCoeff = onePole (sampleRate, 0.5f);
    peakRelease = onePole (sampleRate, 25.0f);
    constexpr double rc = 0.0017683882565766149; // a 90 Hz one-pole high-pass
    // At 48000 Hz this is about 0.988; a rate of 0 or less avoids the division and gives 0.
    highPassFactor = sampleRate > 0.0 ? (float)(rc / (rc + 1.0 / sampleRate)) : 0.0f;
    prepareRamp (sampleRate);
    reset();
}

void VcaCompressorKernel::reset() noexcept
{
    smoothedLevel = power = peak = 0.0f;
    highPassIn.fill (0.0f);
    highPassOut.fill (0.0f);
    resetCommon();
}

float VcaCompressorKernel::thresholdDb() const noexcept
{
    // A control value of 0 gives about -11.1 dB and 1 gives -39 dB.
    return std::clamp (-(12.0f + 30.0f * threshold) * 0.77380955f / 0.8333333f, -45.0f, -10.0f);
}

void VcaCompressorKernel::process (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* sidechain) noexcept
{
    startMakeupRamp();
    const float thresholdLevel = thresholdDb();
    startAccumulating();

    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    // A sidechain shorter than the block is ignored, since it would be read past its end.
    const bool useSidechain =
        sidechain != nullptr && sidechain->getNumChannels() > 0 && sidechain->getNumSamples() >= n;
    const auto& detector = useSidechain ? *sidechain : buffer;
    const int detectorChannels = std::min (detector.getNumChannels(), maxDetectorChannels);

    for (int i = 0; i < n; ++i)
    {
        float maxPow = 0.0f, sumPow = 0.0f, maxAbs = 0.0f, sumAbs = 0.0f;
        for (int j = 0; j < detectorChannels; ++j)
        {
            // When the buffer is its own detector, this reads sample i before the gain below
            // changes it.
            const float x = detector.getSample (j, i);
            const float y = (x + highPassOut[(size_t)j] - highPassIn[(size_t)j]) * highPassFactor;
            highPassIn[(size_t)j] = x;
            highPassOut[(size_t)j] = y;
            maxPow = std::fmax (maxPow, y * y);
            sumPow += y * y;
            maxAbs = std::fmax (maxAbs, std::fabs (y));
            sumAbs += std::fabs (y);
        }
        // Without detector channels, dividing by 1 avoids 0 / 0.
        const float count = detectorChannels > 0 ? (float)detectorChannels : 1.0f;
        const float meanPow = sumPow / count, meanAbs = sumAbs / count;
        // Lies 70% of the way from the mean to the loudest channel: powers of 1 and 0 give 0.85.
        const float p = meanPow + 0.7f * (maxPow - meanPow);
        const float q = meanAbs + 0.7f * (maxAbs - meanAbs);

        power += (p - power) * powerCoeff;
        const float rms = std::sqrt (power + 1e-12f);
        // The peak follower jumps up at once and only its fall is smoothed.
        peak += (q - peak) * (q > peak ? 1.0f : peakRelease);
        const float level = std::fmax (0.85f * rms, peak);
        smoothedLevel += (level - smoothedLevel) * (level > smoothedLevel ? levelAttack : levelRelease);

        // Zero is kept away from log10, and quiet levels stop at -60 dB.
        const float levelDb = smoothedLevel > 0.0f ? std::fmax (20.0f * std::log10 (smoothedLevel), -60.0f) : -60.0f;
        const float over = levelDb - thresholdLevel;
        float r = 0.0f;
        // Above the knee 12 dB over gives 10 dB of reduction, a 6:1 ratio. Within 1.25 dB of the
        // threshold a parabola takes over: 0 dB over gives about 0.26 dB, and at 1.25 both
        // branches give about 1.04, so the curve has no step.
        if (over > 1.25f)
            r = over * 0.8333333f;
        else if (over > -1.25f)
            r = (over + 1.25f) * (over + 1.25f) * 0.8333333f / 5.0f;
        reduction = std::fmax (r, 0.0f);
        // An attached output must have room for a value per sample of the block.
        if (reductionOutput != nullptr)
            reductionOutput[i] = reduction;

        // The gain is smoothed once more, which softens the instant peak rise.
        gain += (GainReduction::dbToGain (-reduction) - gain) * gainCoeff;
        stepMakeupRamp();

        const float factor = gain * current;
        for (int c = 0; c < channels; ++c)
        {
            auto* data = buffer.getWritePointer (c);
            data[i] *= factor;
            outputSum += data[i] * data[i];
        }
        inputSum += p;
    }

    finishAccumulating (n, channels, useSidechain);
}
