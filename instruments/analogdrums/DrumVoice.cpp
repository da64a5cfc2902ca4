/*
 * Supplies what the drum voices share: two random noise streams, a pitch limited to a usable
 * range, a phase stepper and filter setup. Seeds and pitch ratios are forced into range on entry,
 * which the per-sample code relies on. Filters are built once with the make functions; after that
 * the in-place setters retune them without clearing their running state.
 */
#include "instruments/analogdrums/DrumVoice.h"

namespace AnalogDrums
{
namespace
{
// Each new voice adds a fixed step, so voices built one after another start with different noise;
// the unsigned sum simply wraps.
std::atomic<std::uint32_t> seedCounter {123456789u};

// Zero maps to zero, so a stream that ever held 0 would stay there; setSeed keeps 0 out.
std::uint32_t xorshift (std::uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}
} // namespace

DrumVoiceBase::DrumVoiceBase (float defaultLevel) noexcept : level (defaultLevel)
{
    setSeed (seedCounter.fetch_add (987654321u) + 987654321u);
}

void DrumVoiceBase::setSeed (std::uint32_t seed)
{
    noiseStateA = seed == 0 ? 1u : seed;
    noiseStateB = noiseStateA ^ 0x9E3779B9u;
    // The XOR gives 0 when the seed equals the constant.
    if (noiseStateB == 0)
        noiseStateB = 1;
}

void DrumVoiceBase::setPitchRatio (float r)
{
    r = std::isfinite (r) ? juce::jlimit (0.25f, 4.0f, r) : 1.0f;
    if (r == pitchRatio)
        return;
    pitchRatio = r;
    // The virtual call lets a derived voice recompute what depends on the ratio, though the pitch
    // itself is unchanged.
    setPitch (pitch);
}

float DrumVoiceBase::noise() noexcept
{
    auto& state = bandLimited ? noiseStateB : noiseStateA;
    state = xorshift (state);
    // The factor is about 2^-31, which maps the signed 32-bit range onto -1..1.
    return (float)(std::int32_t)state * 4.656613e-10f;
}

float DrumVoiceBase::streamA() noexcept
{
    noiseStateA = xorshift (noiseStateA);
    return (float)(std::int32_t)noiseStateA * 4.656613e-10f;
}

float DrumVoiceBase::clampFrequency (float f) const noexcept
{
    const float product = f * pitchRatio;
    return product < 1.0f ? 1.0f : std::min (product, 0.45f * (float)sampleRate);
}

float DrumVoiceBase::advance (float& phase, float f) const noexcept
{
    const float clamped = clampFrequency (f);
    phase += twoPi * clamped / (float)sampleRate;
    // The clamp keeps a step to at most 0.45 of a turn, so one subtraction is enough.
    if (phase >= twoPi)
        phase -= twoPi;
    return clamped;
}

float DrumVoiceBase::square (float phase, float f) const noexcept
{
    if (!bandLimited)
        return std::sin (phase) > 0.0f ? 1.0f : -1.0f;
    float t = phase / twoPi;
    t -= std::floor (t);
    return blepSquareTurns (t, f / (float)sampleRate);
}

void DrumVoiceBase::setBandPassInPlace (juce::dsp::IIR::Filter<float>& filter, double rate, float f, float q) noexcept
{
    if (!hasSecondOrderSet (filter))
        return;
    const double w = 2.0 * juce::MathConstants<double>::pi * f / rate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double n = 1.0 / (1.0 + alpha);
    // JUCE's order is b0, b1, b2, a1, a2, already divided by a0.
    auto* c = filter.coefficients->getRawCoefficients();
    c[0] = (float)(alpha * n);
    c[1] = 0.0f;
    c[2] = (float)(-alpha * n);
    c[3] = (float)(-2.0 * std::cos (w) * n);
    c[4] = (float)((1.0 - alpha) * n);
}

void DrumVoiceBase::setHighPassInPlace (juce::dsp::IIR::Filter<float>& filter, double rate, float f) noexcept
{
    if (!hasSecondOrderSet (filter))
        return;
    const double w = 2.0 * juce::MathConstants<double>::pi * f / rate;
    // 1.414 is 2Q for a Q of about 0.707.
    const double alpha = std::sin (w) / 1.414;
    const double n = 1.0 / (1.0 + alpha);
    auto* c = filter.coefficients->getRawCoefficients();
    c[0] = c[2] = (float)((1.0 + std::cos (w)) / 2.0 * n);
    c[1] = (float)(-(1.0 + std::cos (w)) * n);
    c[3] = (float)(-2.0 * std::cos (w) * n);
    c[4] = (float)((1.0 - alpha) * n);
}

void DrumVoiceBase::makeHighPass (juce::dsp::IIR::Filter<float>& filter, double rate, float f)
{
    filter.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, f);
    filter.reset();
}

void DrumVoiceBase::makeBandPass (juce::dsp::IIR::Filter<float>& filter, double rate, float f, float q)
{
    filter.coefficients = juce::dsp::IIR::Coefficients<float>::makeBandPass (rate, f, q);
    filter.reset();
}
} // namespace AnalogDrums
