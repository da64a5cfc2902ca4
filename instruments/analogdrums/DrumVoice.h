#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <cstdint>

// One drum voice of the drum machine: a small synthesiser for one percussive
// sound, triggered with a velocity and rendered one mono sample at a time.
// Built, prepared and given its filters' coefficient objects on the message
// thread; everything else runs on the audio thread and never allocates
// (filters that follow the pitch are rewritten in place).
namespace AnalogDrums
{
enum VoiceCategory : int
{
    kick = 0,
    snare = 1,
    tom = 2,
    hiHat = 3,
    cymbal = 4
};

class DrumVoice
{
public:
    virtual ~DrumVoice() = default;
    virtual void prepare (double sampleRate) = 0;
    virtual void trigger (float velocity) = 0;
    virtual float renderSample() = 0;
    virtual void setDecay (float seconds) = 0;
    virtual void setPitch (float pitch) = 0;
    virtual void setPitchRatio (float ratio) = 0;
    virtual void setBandLimited (bool on) = 0;
    virtual void setSeed (std::uint32_t seed) = 0;
    virtual void setGain (float gain) = 0;
    virtual void setPan (float pan) = 0;
    virtual float getPan() const = 0;
    virtual void setModelGain (float gain) = 0;
    virtual void stop() = 0;
};

// Falls linearly from 1 to 0 in its decay time; a sample uses the value before the step.
struct LinearDecayEnvelope
{
    double sampleRate = 44100.0;
    float value = 0.0f;
    float step = 0.001f;
    bool active = false;

    void setDecay (float seconds) noexcept { step = 1.0f / (std::max (seconds, 0.001f) * (float)sampleRate); }
    void trigger() noexcept
    {
        value = 1.0f;
        active = true;
    }
    void stop() noexcept
    {
        value = 0.0f;
        active = false;
    }
    // The value of this sample (0 when inactive), then one step.
    float next() noexcept
    {
        if (!active)
            return 0.0f;
        const float v = value;
        value -= step;
        if (value <= 0.0f)
        {
            value = 0.0f;
            active = false;
        }
        return v;
    }
};

class DrumVoiceBase : public DrumVoice
{
public:
    explicit DrumVoiceBase (float defaultLevel) noexcept;

    void setPitch (float p) override { pitch = p; }
    void setPitchRatio (float r) override;
    void setBandLimited (bool on) override { bandLimited = on; }
    void setSeed (std::uint32_t seed) override;
    void setGain (float g) override { level = g * modelGain; }
    void setPan (float p) override { pan = p; }
    float getPan() const override { return pan; }
    void setModelGain (float g) override { modelGain = g; }

    float getLevel() const noexcept { return level; }
    float getPitchRatio() const noexcept { return pitchRatio; }
    std::uint32_t getNoiseStateA() const noexcept { return noiseStateA; }
    std::uint32_t getNoiseStateB() const noexcept { return noiseStateB; }

protected:
    static constexpr float twoPi = 6.2831855f;

    double sampleRate = 44100.0;
    float velocity = 0.0f;
    float pitch = 0.5f;
    float pitchRatio = 1.0f;
    float level;
    float modelGain = 1.0f;
    float pan = 0.5f;
    std::uint32_t noiseStateA = 1, noiseStateB = 1;
    bool bandLimited = true;

    float noise() noexcept;
    // The next value of stream A, whatever bandLimited says: the voices' own random decisions.
    float streamA() noexcept;
    // f times the pitch ratio, kept within 1 Hz .. 0.45 of the rate.
    float clampFrequency (float f) const noexcept;
    // Advances a phase in radians with the clamped frequency; returns that frequency.
    float advance (float& phase, float f) const noexcept;
    float square (float phase, float f) const noexcept;
    static float fastTanh (float x) noexcept
    {
        const float y = x * x;
        return x * (((y + 378.0f) * y + 17325.0f) * y + 135135.0f) / (((28.0f * y + 3150.0f) * y + 62370.0f) * y + 135135.0f);
    }
    // sin (2 pi x) for any x, within 1e-7: the partial banks' per-sample sine.
    static float sinTurns (float x) noexcept { return sinOfCentredTurns (x - std::floor (x + 0.5f)); }
    // The same for a phase in 0..1, without branches: a bank's loop vectorises.
    static float sinPhaseTurns (float phase) noexcept { return sinOfCentredTurns (phase + 0.5f >= 1.0f ? phase - 1.0f : phase); }
    // sin (2 pi t) for t in -0.5..0.5.
    static float sinOfCentredTurns (float t) noexcept
    {
        t = t > 0.25f ? 0.5f - t : (t < -0.25f ? -0.5f - t : t);
        const float y = twoPi * t, y2 = y * y;
        return y * (1.0f + y2 * (-1.0f / 6.0f + y2 * (1.0f / 120.0f + y2 * (-1.0f / 5040.0f + y2 * (1.0f / 362880.0f - y2 / 39916800.0f)))));
    }
    // The band-limited square of a normalised phase (always band-limited).
    static float blepSquareTurns (float t, float dt) noexcept
    {
        if (dt >= 0.5f)
            return 0.0f;
        const float naive = t < 0.5f ? 1.0f : -1.0f;
        const float t2 = t < 0.5f ? t + 0.5f : t - 0.5f;
        const auto blep = [dt] (float u)
        {
            if (u < dt)
            {
                const float x = u / dt;
                return 2.0f * x - x * x - 1.0f;
            }
            if (u > 1.0f - dt)
            {
                const float v = (u - 1.0f) / dt;
                return v * v + 2.0f * v + 1.0f;
            }
            return 0.0f;
        };
        return naive + blep (t) - blep (t2);
    }
    // True once prepare has installed a five-coefficient set: a fresh filter holds a
    // three-entry first-order set that the in-place writers must not run past.
    static bool hasSecondOrderSet (const juce::dsp::IIR::Filter<float>& filter) noexcept
    {
        return filter.coefficients != nullptr && filter.coefficients->coefficients.size() >= 5;
    }
    static void setBandPassInPlace (juce::dsp::IIR::Filter<float>& filter, double rate, float f, float q) noexcept;
    static void setHighPassInPlace (juce::dsp::IIR::Filter<float>& filter, double rate, float f) noexcept;
    static void makeHighPass (juce::dsp::IIR::Filter<float>& filter, double rate, float f);
    static void makeBandPass (juce::dsp::IIR::Filter<float>& filter, double rate, float f, float q);
};
} // namespace AnalogDrums
