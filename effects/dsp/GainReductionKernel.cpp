/*
 * Keeps the settings, the makeup-gain ramp and the meter sums that derived kernels work with. A
 * process call begins with startMakeupRamp and startAccumulating, moves the gain with
 * stepMakeupRamp and ends with finishAccumulating. Between beginBlock and endBlock the sums run on
 * across calls and are published once at the end.
 */
#include "effects/dsp/GainReductionKernel.h"

#include "effects/framework/StateValues.h"

#include <algorithm>

// A value that is not finite keeps the previous setting.
void GainReductionKernel::setThreshold (float amount) noexcept
{
    threshold = limitFinite (amount, 0.0f, 1.0f, threshold);
}

void GainReductionKernel::setMakeupGainDb (float db) noexcept
{
    makeupGainDb = limitFinite (db, 0.0f, 40.0f, makeupGainDb);
}

float GainReductionKernel::primeGain (float db) noexcept
{
    // The value is not stored as the makeup setting: startMakeupRamp still aims at makeupGainDb
    // and ramps there if the two gains differ.
    const float g = GainReduction::dbToGain (limitFinite (db, 0.0f, 40.0f, 0.0f));
    if (!primed)
    {
        current = target = g;
        remaining = 0;
        primed = true;
    }
    return g;
}

void GainReductionKernel::beginBlock() noexcept
{
    inputSum = outputSum = 0.0f;
    samplesSeen = channelSamplesSeen = 0;
    sidechainSeen = false;
    inBlock = true;
}

void GainReductionKernel::endBlock() noexcept
{
    inBlock = false;
    // A block without samples leaves the last published meters standing.
    if (samplesSeen != 0)
        publishMeters();
}

void GainReductionKernel::prepareRamp (double sampleRate) noexcept
{
    // Five milliseconds, so 240 samples at 48000 Hz. The minimum of 1 keeps startMakeupRamp from
    // dividing by zero.
    defaultRamp = std::max (1, (int)std::lround (sampleRate * 0.005));
}

void GainReductionKernel::resetCommon() noexcept
{
    reduction = 0.0f;
    gain = 1.0f;
    // current and target keep their old values, but the next startMakeupRamp or primeGain then
    // jumps to its gain instead of ramping from them. The threshold and makeup settings survive a
    // reset.
    primed = false;
    remaining = 0;
    rampOverride = 0;
    inputSum = outputSum = 0.0f;
    samplesSeen = channelSamplesSeen = 0;
    sidechainSeen = inBlock = false;
    published = {};
}

void GainReductionKernel::startMakeupRamp() noexcept
{
    const int length = rampOverride >= 1 ? rampOverride : defaultRamp;
    // Cleared even when no ramp starts, so an override cannot reach a later change.
    rampOverride = 0;

    const float g = GainReduction::dbToGain (makeupGainDb);
    if (!primed)
    {
        current = target = g;
        remaining = 0;
        primed = true;
    }
    else if (g != target)
    {
        target = g;
        remaining = length;
        // A change during a ramp starts from the gain reached so far. From 0 dB to 20 dB over 240
        // samples the step is (10 - 1) / 240 = 0.0375.
        step = (g - current) / (float)length;
    }
}

void GainReductionKernel::stepMakeupRamp() noexcept
{
    if (remaining > 0)
    {
        --remaining;
        // The last step takes the target itself, which drops the rounding error of the repeated
        // additions.
        current = remaining == 0 ? target : current + step;
    }
}

void GainReductionKernel::startAccumulating() noexcept
{
    if (!inBlock)
    {
        inputSum = outputSum = 0.0f;
        samplesSeen = channelSamplesSeen = 0;
        sidechainSeen = false;
    }
}

void GainReductionKernel::finishAccumulating (int samples, int channels, bool usedSidechain) noexcept
{
    samplesSeen += samples;
    channelSamplesSeen += samples * channels;
    sidechainSeen = sidechainSeen || usedSidechain;
    if (!inBlock)
        publishMeters();
}

void GainReductionKernel::publishMeters() noexcept
{
    published.reductionDb = reduction;
    published.gain = gain;
    // inputSum is averaged over samples and outputSum over samples times channels: 512 stereo
    // samples divide them by 512 and 1024.
    published.inputDb = samplesSeen > 0 ? GainReduction::levelDb (inputSum / (float)samplesSeen) : -60.0f;
    published.outputDb =
        channelSamplesSeen > 0 ? GainReduction::levelDb (outputSum / (float)channelSamplesSeen) : -60.0f;
    published.sidechainUsed = sidechainSeen;
}
