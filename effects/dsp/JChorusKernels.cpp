/*
 * Runs two modulated-delay choruses in place on a buffer. In both, a block first hands its
 * settings to the shared ramps, then each sample advances the LFO, reads the delay lines, writes
 * the filtered input into them and mixes wet with dry. Reading before writing sets what a delay of
 * 1 means, so that order must stay. prepare has to run first, because the filter coefficients
 * start at zero and would let nothing through.
 */
#include "effects/dsp/JChorusKernels.h"

#include "effects/dsp/ModulationShapes.h"

#include <cmath>

using ModulationShapes::onePoleCoefficient;
using ModulationShapes::triangle;

namespace
{
float limitedOr (float v, float lo, float hi, float fallback) noexcept
{
    // The finite check comes first because jlimit passes NaN through. An infinity also takes the
    // fallback, not the nearer limit.
    return std::isfinite (v) ? juce::jlimit (lo, hi, v) : fallback;
}

} // namespace

void JChorusRamps::prepare (double sr)
{
    for (auto* r : {&rate, &depth, &mix, &width})
    {
        r->reset (sr, 0.02);
        r->setCurrentAndTargetValue (r->getTargetValue());
    }
    jump = true;
}

void JChorusRamps::setTargets (float newRate, float newDepth, float newMix, float newWidth, float rateFallback)
{
    const std::pair<juce::SmoothedValue<float>*, float> targets[] = {
        {&rate, limitedOr (newRate, 0.01f, 20.0f, rateFallback)},
        {&depth, limitedOr (newDepth, 0.0f, 1.0f, 0.5f)},
        {&mix, limitedOr (newMix, 0.0f, 1.0f, 0.5f)},
        {&width, limitedOr (newWidth, 0.0f, 1.0f, 0.5f)}};
    for (const auto& [ramp, value] : targets)
        if (jump)
            ramp->setCurrentAndTargetValue (value);
        else
            ramp->setTargetValue (value);
    // Cleared only here, so the jump waits for the first block that reaches this call; later
    // blocks ramp from wherever the values stand.
    jump = false;
}

float JChorusDelayLine::readLinear (float delay) const noexcept
{
    // With writeIndex 10 and delay 20.25 the position is -10.25, wrapped to 4085.75: a quarter of
    // slot 4085 plus three quarters of slot 4086. One wrap is enough because callers keep delays
    // at 4094 or less. A delay of 0 reads the slot about to be overwritten, the oldest sample.
    float position = (float)writeIndex - (std::isfinite (delay) ? delay : 0.0f);
    if (position < 0.0f)
        position += 4096.0f;
    const auto base = (int)std::floor (position);
    const float frac = position - (float)base;
    const float a = data[(size_t)(base & 4095)];
    const float b = data[(size_t)((base + 1) & 4095)];
    return a + (b - a) * frac;
}

float JChorusClassicKernel::chorusOneDelay (double sr, float depth, float phase) noexcept
{
    // At 44100 the centre is 220.5 samples, and depth 1 moves it by up to 110.25 per unit of the
    // triangle.
    return juce::jlimit (1.0f, 4094.0f, (float)(sr * (0.005 + 0.0025 * depth * triangle (phase))));
}

float JChorusClassicKernel::chorusTwoDelay (double sr, float depth, float phase) noexcept
{
    return juce::jlimit (1.0f, 4094.0f, (float)(sr * (0.003 + 0.0015 * depth * triangle (phase))));
}

void JChorusClassicKernel::prepare (double sr)
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    inputCoefficient = onePoleCoefficient (8000.0, sampleRate);
    outputCoefficient = onePoleCoefficient (7200.0, sampleRate);
    ramps.prepare (sampleRate);
    reset();
}

void JChorusClassicKernel::reset()
{
    for (auto& l : lines)
        l.clear();
    inputState.fill (0.0f);
    outputState.fill (0.0f);
    phaseOne = 0.0f;
    // Circuit II starts a quarter cycle away from circuit I.
    phaseTwo = 0.25f;
}

void JChorusClassicKernel::process (juce::AudioBuffer<float>& buffer, float rate, float depth, float mix, float width,
                                    int mode)
{
    const int m = juce::jlimit (1, 3, mode);
    const int n = buffer.getNumSamples(), channels = buffer.getNumChannels();
    // Leaving before setTargets keeps a pending jump for the first block with samples.
    if (n == 0 || channels == 0)
        return;
    ramps.setTargets (rate, depth, mix, width, 2.5f);
    buffer.setNotClear();

    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    // With both circuits summed, halving keeps the tanh input near the level of one.
    const float u = m == 3 ? 0.5f : 1.0f;
    const auto sr = (float)sampleRate;
    for (int i = 0; i < n; ++i)
    {
        const float r = ramps.rate.getNextValue(), dp = ramps.depth.getNextValue(), mx = ramps.mix.getNextValue(),
                    wd = ramps.width.getNextValue();
        phaseOne += 0.5f * r / sr;
        if (phaseOne >= 1.0f)
            phaseOne -= 1.0f;
        phaseTwo += 0.9f * r / sr;
        if (phaseTwo >= 1.0f)
            phaseTwo -= 1.0f;
        // Width 1 puts the right voice a quarter cycle ahead; width 0 gives both channels the same
        // delay.
        float phaseOneR = phaseOne + 0.25f * wd, phaseTwoR = phaseTwo + 0.25f * wd;
        if (phaseOneR >= 1.0f)
            phaseOneR -= 1.0f;
        if (phaseTwoR >= 1.0f)
            phaseTwoR -= 1.0f;

        float wetL = 0.0f, wetR = 0.0f;
        if (m == 1 || m == 3)
        {
            outputState[0] +=
                outputCoefficient * (lines[0].readLinear (chorusOneDelay (sampleRate, dp, phaseOne)) - outputState[0]);
            outputState[1] +=
                outputCoefficient * (lines[1].readLinear (chorusOneDelay (sampleRate, dp, phaseOneR)) - outputState[1]);
            wetL = outputState[0];
            wetR = outputState[1];
        }
        if (m == 2 || m == 3)
        {
            wetL += lines[2].readLinear (chorusTwoDelay (sampleRate, dp, phaseTwo));
            wetR += lines[3].readLinear (chorusTwoDelay (sampleRate, dp, phaseTwoR));
        }

        const float inL = left[i], inR = right != nullptr ? right[i] : 0.0f;
        inputState[0] += inputCoefficient * (inL - inputState[0]);
        inputState[1] += inputCoefficient * (inR - inputState[1]);
        // All four lines are fed in every mode, so a mode change finds recent input in the circuit
        // it switches on.
        lines[0].write (inputState[0]);
        lines[2].write (inputState[0]);
        lines[1].write (inputState[1]);
        lines[3].write (inputState[1]);

        // Only the wet sum is saturated; the dry share stays linear.
        left[i] = std::tanh (u * wetL) * mx + (1.0f - mx) * inL;
        if (right != nullptr)
            right[i] = std::tanh (u * wetR) * mx + (1.0f - mx) * inR;
    }
}

float JChorusCe1Kernel::delay (double sr, float depth, float phase) noexcept
{
    const auto d = (float)(sr * (0.005 + 0.0015 * depth * triangle (phase)));
    return std::isfinite (d) ? juce::jlimit (1.0f, 4094.0f, d) : 0.0f;
}

void JChorusCe1Kernel::prepare (double sr)
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    coefficientHigh = onePoleCoefficient (6500.0, sampleRate);
    coefficientLow = onePoleCoefficient (2500.0, sampleRate);
    ramps.prepare (sampleRate);
    reset();
}

void JChorusCe1Kernel::reset()
{
    for (auto& l : lines)
        l.clear();
    for (auto& f : filters)
        f.fill (0.0f);
    dcIn.fill (0.0f);
    dcOut.fill (0.0f);
    phase = 0.0f;
}

void JChorusCe1Kernel::process (juce::AudioBuffer<float>& buffer, float rate, float depth, float mix, float width)
{
    const int n = buffer.getNumSamples(), channels = buffer.getNumChannels();
    if (n == 0 || channels == 0)
        return;
    ramps.setTargets (rate, depth, mix, width, 0.5f);
    buffer.setNotClear();

    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    const auto sr = (float)sampleRate;
    for (int i = 0; i < n; ++i)
    {
        const float r = ramps.rate.getNextValue(), dp = ramps.depth.getNextValue(), mx = ramps.mix.getNextValue(),
                    wd = ramps.width.getNextValue();
        phase += r / sr;
        if (phase >= 1.0f)
            phase -= 1.0f;
        // Both channels share this delay, so width acts only in the final mix.
        const float d = delay (sampleRate, dp, phase);

        std::array<float, 2> z{};
        for (size_t c = 0; c < 2; ++c)
        {
            auto& f = filters[c];
            f[0] += coefficientHigh * (lines[c].readLinear (d) - f[0]);
            float v = f[0];
            f[1] += coefficientLow * (v - f[1]);
            // Steady signals pass whole while fast ones fall towards half, countering the boost
            // applied before the line.
            v = 0.5f * v + 0.5f * f[1];
            // The signed square undoes the square root taken before the line: 0.25 is stored as
            // 0.5 and returns as 0.25, before tanh bounds it.
            const float y = std::tanh (std::abs (v) * v);
            // A DC blocker: for a constant y the difference is 0 and the output decays by 0.995
            // per sample.
            z[c] = y - dcIn[c] + 0.995f * dcOut[c];
            dcIn[c] = y;
            dcOut[c] = z[c];
        }

        const float inL = left[i], inR = right != nullptr ? right[i] : 0.0f;
        const float in[2] = {inL, inR};
        for (size_t c = 0; c < 2; ++c)
        {
            auto& f = filters[c];
            // copysign restores the sign the root loses, so -0.25 becomes -0.5.
            const float s = std::copysign (std::sqrt (std::abs (in[c])), in[c]);
            f[2] += coefficientLow * (s - f[2]);
            // A steady s gives s, while a sudden change reaches nearly 2s before the low-pass
            // follows.
            f[3] += coefficientHigh * ((2.0f * s - f[2]) - f[3]);
            lines[c].write (f[3]);
        }

        // Mix 0.5 and width 0.5 give wet shares of 0.25 left and 0.75 right. At width 1 the left
        // channel, and so a mono buffer, stays dry.
        left[i] = inL + mx * (1.0f - wd) * (z[0] - inL);
        if (right != nullptr)
            right[i] = inR + mx * (1.0f + wd) * (z[1] - inR);
    }
}
