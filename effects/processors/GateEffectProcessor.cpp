/*
 * Mutes or lowers the signal while its level is low, using one gain for all channels. Settings
 * travel from setState through the atomic pending fields to the live parameters, which
 * applyPendingState refreshes and modulation may also move. For each sample processBlock follows
 * the peak with an envelope, chooses open or floor as the target and glides the gain towards it.
 * The results of the block are then published as meter atomics.
 */
#include "effects/processors/GateEffectProcessor.h"

#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

float levelOf (float db) noexcept
{
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

float dbOf (float level) noexcept
{
    // Zero has no logarithm, so silence reads as -100 dB, which is also the lowest value returned.
    return level > 0.0f ? std::max (20.0f * std::log10 (level), -100.0f) : -100.0f;
}
} // namespace

GateEffectProcessor::GateEffectProcessor()
{
    addModulatableParameter ("thresholdDb", &thresholdDb, -80.0f, 0.0f);
    addModulatableParameter ("returnDb", &returnDb, 0.0f, 24.0f);
    addModulatableParameter ("attackMs", &attackMs, 0.1f, 250.0f);
    addModulatableParameter ("holdMs", &holdMs, 0.0f, 500.0f);
    addModulatableParameter ("releaseMs", &releaseMs, 5.0f, 2000.0f);
    addModulatableParameter ("floorDb", &floorDb, -80.0f, 0.0f);
}

void GateEffectProcessor::prepareToPlay (double rate, int)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    // Runs before the pending state is applied, which is why reset() takes the floor from the
    // pending fields and not from the live one.
    reset();
    applyPendingState();
}

void GateEffectProcessor::reset()
{
    isOpen = false;
    holdCounter = 0;
    envelope = 0.0f;
    // The gate starts closed, with the gain already resting at the floor: -80 dB gives 0.0001.
    gain = std::pow (10.0f, juce::jlimit (-80.0f, 0.0f, pending.floorDb.load (relaxed)) / 20.0f);
    meterInputDb.store (-100.0f, relaxed);
    meterOutputDb.store (-100.0f, relaxed);
    meterReductionDb.store (0.0f, relaxed);
    meterValid.store (false, relaxed);
    meterGain.store (gain, relaxed);
    meterState.store (closed, relaxed);
}

void GateEffectProcessor::setState (const juce::var& v)
{
    const auto s = GateState::fromVar (v);
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        presetName = s.presetName;
    }
    pending.enabled.store (s.enabled, relaxed);
    pending.thresholdDb.store (s.thresholdDb, relaxed);
    pending.returnDb.store (s.returnDb, relaxed);
    pending.attackMs.store (s.attackMs, relaxed);
    pending.holdMs.store (s.holdMs, relaxed);
    pending.releaseMs.store (s.releaseMs, relaxed);
    pending.floorDb.store (s.floorDb, relaxed);
    // Raised last, with release order: whoever sees the flag through the acquire exchange also
    // sees the numbers stored above.
    pendingStateDirty.store (true, std::memory_order_release);
}

GateState GateEffectProcessor::pendingLimited() const
{
    GateState s;
    s.enabled = pending.enabled.load (relaxed);
    s.thresholdDb = pending.thresholdDb.load (relaxed);
    s.returnDb = pending.returnDb.load (relaxed);
    s.attackMs = pending.attackMs.load (relaxed);
    s.holdMs = pending.holdMs.load (relaxed);
    s.releaseMs = pending.releaseMs.load (relaxed);
    s.floorDb = pending.floorDb.load (relaxed);
    s.limit();
    return s;
}

void GateEffectProcessor::applyPendingState()
{
    // The flag is cleared before the fields are read. If setState writes during the copy, it
    // raises the flag again and the next call picks up the complete set.
    if (!pendingStateDirty.exchange (false, std::memory_order_acquire))
        return;
    const auto s = pendingLimited();
    thresholdDb = s.thresholdDb;
    returnDb = s.returnDb;
    attackMs = s.attackMs;
    holdMs = s.holdMs;
    releaseMs = s.releaseMs;
    floorDb = s.floorDb;
}

juce::var GateEffectProcessor::getState() const
{
    // Reports the pending settings, not the live parameters, so modulation doesn't leak into a
    // saved state.
    auto s = pendingLimited();
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        s.presetName = presetName;
    }
    return s.toVar();
}

void GateEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    if (channels == 0 || n == 0)
    {
        meterValid.store (false, relaxed);
        return;
    }
    const float sr = (float)sampleRate;
    // Modulation may have written values outside the ranges.
    const float threshold = juce::jlimit (-80.0f, 0.0f, thresholdDb);
    const float ret = juce::jlimit (0.0f, 24.0f, returnDb);
    // With the defaults the gate opens at -45 dB (0.0056) and its closing level is -51 dB
    // (0.0028). The gap keeps a level hovering near the threshold from switching it back and
    // forth.
    const float openLevel = levelOf (threshold);
    const float closeLevel = levelOf (threshold - ret);
    const float floorLevel = levelOf (juce::jlimit (-80.0f, 0.0f, floorDb));
    // 60 ms at 44100 Hz gives 2646 samples.
    const int holdSamples = (int)std::nearbyint (juce::jlimit (0.0f, 500.0f, holdMs) * 0.001f * sr);
    // The share of the remaining distance kept per sample: 5 ms at 44100 Hz is 220.5 samples,
    // giving about 0.9955. Times shorter than one sample count as one.
    const float attack = std::exp (-1.0f / std::max (juce::jlimit (0.1f, 250.0f, attackMs) * 0.001f * sr, 1.0f));
    const float release = std::exp (-1.0f / std::max (juce::jlimit (5.0f, 2000.0f, releaseMs) * 0.001f * sr, 1.0f));
    const float rise = std::exp (-1.0f / std::max (sr * 0.00025f, 1.0f));
    const float fall = std::exp (-1.0f / std::max (sr * 0.008f, 1.0f));

    float* const* data = buffer.getArrayOfWritePointers();
    float inputPeak = 0.0f, outputPeak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        float p = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            // A NaN sample must reach the envelope, which then restarts from 0.
            const float a = std::abs (data[c][i]);
            // A comparison with NaN is false, so a > p alone would drop it; once p is NaN, later
            // channels can't replace it with a number.
            p = a > p || std::isnan (a) ? a : p;
        }
        envelope = p + (envelope - p) * (p > envelope ? rise : fall);
        if (!std::isfinite (envelope) || envelope < 1.0e-8f)
            envelope = 0.0f;

        float target;
        // At the opening level or above, the gate opens and the hold time is refilled.
        if (envelope >= openLevel)
        {
            isOpen = true;
            holdCounter = holdSamples;
            target = 1.0f;
        }
        else if (envelope >= closeLevel)
        {
            // Between the two levels the gate keeps its state: an open one stays open with a full
            // hold, a closed one stays closed.
            if (isOpen)
                holdCounter = holdSamples;
            target = isOpen ? 1.0f : floorLevel;
        }
        else if (isOpen && holdCounter > 0)
        {
            // Hold runs down only below the closing level, one count per sample, so 2646 counts
            // keep the gate open for 2646 samples.
            --holdCounter;
            target = 1.0f;
        }
        else
        {
            isOpen = false;
            target = floorLevel;
        }

        float next = target + (gain - target) * (target > gain ? attack : release);
        // Near 1 a float step can round back to the same value and stall short
        // of the target; a step that no longer moves lands on it.
        if (std::abs (next - target) < 1.0e-8f || next == gain)
            next = target;
        // If the floor has been raised above the current gain, this lifts the gain to it at once.
        gain = juce::jlimit (floorLevel, 1.0f, next);

        for (int c = 0; c < channels; ++c)
        {
            data[c][i] *= gain;
            outputPeak = std::max (outputPeak, std::abs (data[c][i]));
        }
        // With this argument order std::max keeps the old peak when p is NaN.
        inputPeak = std::max (inputPeak, p);
    }

    meterInputDb.store (dbOf (inputPeak), relaxed);
    meterOutputDb.store (dbOf (outputPeak), relaxed);
    // Taken from the block's last gain: 0.5 reads as about 6 dB of reduction.
    meterReductionDb.store (std::max (0.0f, -dbOf (gain)), relaxed);
    meterGain.store (gain, relaxed);
    // An open gate whose envelope has fallen below the closing level is holding; a shut one counts
    // as closing until its gain is within 0.0001 of the floor.
    meterState.store (
        isOpen ? (envelope < closeLevel ? holding : open) : (gain > floorLevel + 1.0e-4f ? closing : closed), relaxed);
    meterValid.store (true, relaxed);
}

DynamicsMeterReading GateEffectProcessor::getDynamicsMeter() const
{
    // The fields are loaded one by one, so a reading taken during a store may mix two blocks.
    return {meterInputDb.load (relaxed), meterOutputDb.load (relaxed), meterReductionDb.load (relaxed),
            meterValid.load (relaxed)};
}

GateMeterReading GateEffectProcessor::getGateMeter() const
{
    return {meterInputDb.load (relaxed), meterOutputDb.load (relaxed), meterGain.load (relaxed),
            (float)meterState.load (relaxed), meterValid.load (relaxed)};
}
