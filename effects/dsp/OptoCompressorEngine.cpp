#include "effects/dsp/OptoCompressorEngine.h"

#include "effects/framework/StateValues.h"

#include <algorithm>
#include <cmath>

void OptoCompressorEngine::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    using GainReduction::onePole;
    meanSquareCoeff = onePole (sampleRate, 5.0f);
    fastAttack = onePole (sampleRate, 2.0f);
    slowAttack = onePole (sampleRate, 15.0f);
    fastRelease = onePole (sampleRate, 60.0f);
    slowRelease = onePole (sampleRate, 1500.0f);
    memoryRise = onePole (sampleRate, 300.0f);
    memoryFall = onePole (sampleRate, 2500.0f);
    gainCoeff = onePole (sampleRate, 3.0f);
    prepareRamp (sampleRate);
    reset();
}

void OptoCompressorEngine::reset() noexcept
{
    meanSquare = envelope = memory = 0.0f;
    resetCommon();
}

void OptoCompressorEngine::setColour (float amount) noexcept
{
    colour = limitFinite (amount, 0.0f, 1.0f, colour);
}

float OptoCompressorEngine::thresholdDb() const noexcept
{
    return std::clamp (-(12.0f + 30.0f * threshold) * 13.0f / 12.0f, -45.0f, -10.0f);
}

void OptoCompressorEngine::process (juce::AudioBuffer<float>& buffer,
                                    const juce::AudioBuffer<float>* sidechain) noexcept
{
    startMakeupRamp();
    startAccumulating();

    const float thresholdLevel = thresholdDb();
    constexpr float knee = 8.0f, slope = 2.0f / 3.0f;
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    const bool useSidechain =
        sidechain != nullptr && sidechain->getNumChannels() > 0 && sidechain->getNumSamples() >= n;
    const auto& detector = useSidechain ? *sidechain : buffer;
    const int detectorChannels = detector.getNumChannels();
    const float drive = 1.0f + colour;
    const float norm = std::tanh (drive);

    for (int i = 0; i < n; ++i)
    {
        float ms = 0.0f;
        for (int c = 0; c < detectorChannels; ++c)
            ms += detector.getSample (c, i) * detector.getSample (c, i);
        ms = detectorChannels > 0 ? ms / (float)detectorChannels : 0.0f;
        meanSquare += (ms - meanSquare) * meanSquareCoeff;
        const float rms = std::sqrt (meanSquare + 1e-12f);

        // Sharp rises (rms well above the cell's level) get the fast attack.
        float coeff;
        if (rms > envelope)
        {
            const float jump = std::clamp ((rms - envelope) / (envelope + 1e-3f), 0.0f, 1.0f);
            coeff = slowAttack + (fastAttack - slowAttack) * jump;
        }
        else
            coeff = fastRelease + (slowRelease - fastRelease) * memory;
        envelope += (rms - envelope) * coeff;

        const float level = envelope > 0.0f ? std::fmax (20.0f * std::log10 (envelope), -60.0f) : -60.0f;
        const float over = level - thresholdLevel;
        if (over > knee / 2.0f)
            reduction = over * slope;
        else if (over > -knee / 2.0f)
            reduction = (over + knee / 2.0f) * (over + knee / 2.0f) * slope / (2.0f * knee);
        else
            reduction = 0.0f;

        const float memoryTarget = std::clamp (reduction / 12.0f, 0.0f, 1.0f);
        memory += (memoryTarget - memory) * (memoryTarget > memory ? memoryRise : memoryFall);

        gain += (GainReduction::dbToGain (-reduction) - gain) * gainCoeff;
        stepMakeupRamp();

        const float factor = gain * current;
        for (int c = 0; c < channels; ++c)
        {
            auto* data = buffer.getWritePointer (c);
            const float clean = data[i] * factor;
            const float warm = std::tanh (clean * drive) / norm;
            const float y = clean + (warm - clean) * colour * 0.5f;
            data[i] = y;
            outputSum += y * y;
        }
        inputSum += ms;
    }

    finishAccumulating (n, channels, useSidechain);
}
