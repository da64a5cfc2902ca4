#pragma once

#include <cmath>

// What the gain-reduction kernels share: one-pole coefficients, level and
// gain conversions, the makeup-gain ramp, the block meter accumulators and
// the threshold and makeup settings.
namespace GainReduction
{
// One-pole coefficient for a time constant of ms milliseconds; 0 without a rate.
inline float onePole (double sampleRate, float ms) noexcept
{
    if (sampleRate <= 0.0)
        return 0.0f;
    return 1.0f - std::exp (-1.0f / ((float)sampleRate * ms / 1000.0f));
}

// The level of a mean square in dB, floored at -60.
inline float levelDb (float meanSquare) noexcept
{
    const float r = std::sqrt (meanSquare);
    if (!(r > 0.0f))
        return -60.0f;
    return std::fmax (20.0f * std::log10 (r), -60.0f);
}

inline float dbToGain (float db) noexcept
{
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

struct Meters
{
    float reductionDb = 0.0f;
    float gain = 1.0f;
    float inputDb = -60.0f;
    float outputDb = -60.0f;
    bool sidechainUsed = false;
};
} // namespace GainReduction

class GainReductionKernel
{
public:
    // The threshold amount, 0..1.
    void setThreshold (float amount) noexcept;
    void setMakeupGainDb (float db) noexcept;
    // Linear gain of the clamped dB; sets the ramp directly while it is not primed.
    float primeGain (float db) noexcept;
    // The compressor drives these kernels and its opto engine alike under these names.
    void setPeakReduction (float amount) noexcept { setThreshold (amount); }
    float primeMakeupGain (float db) noexcept { return primeGain (db); }
    // Ramp length of the next makeup change; consumed by the next process call.
    void setGainRampLength (int samples) noexcept { rampOverride = samples; }
    void beginBlock() noexcept;
    void endBlock() noexcept;

    const GainReduction::Meters& meters() const noexcept { return published; }
    float thresholdAmount() const noexcept { return threshold; }
    float makeupDb() const noexcept { return makeupGainDb; }
    // Kept for tests: they check the makeup gain's smoothing.
    float makeupCurrent() const noexcept { return current; }

protected:
    void prepareRamp (double sampleRate) noexcept;
    void resetCommon() noexcept;
    // Start of a process call: takes the ramp length and aims the ramp at the makeup gain.
    void startMakeupRamp() noexcept;
    void stepMakeupRamp() noexcept;
    // A call outside beginBlock/endBlock clears and publishes its own meters.
    void startAccumulating() noexcept;
    void finishAccumulating (int samples, int channels, bool usedSidechain) noexcept;
    void publishMeters() noexcept;

    float threshold = 0.5f;
    float makeupGainDb = 0.0f;
    float reduction = 0.0f;
    float gain = 1.0f;

    float current = 1.0f, target = 1.0f, step = 0.0f;
    int remaining = 0;
    bool primed = false;
    int defaultRamp = 1;
    int rampOverride = 0;

    float inputSum = 0.0f, outputSum = 0.0f;
    int samplesSeen = 0, channelSamplesSeen = 0;
    bool sidechainSeen = false, inBlock = false;
    GainReduction::Meters published;
};
