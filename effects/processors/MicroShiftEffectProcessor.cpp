/*
 * Mixes the input with two delayed, slightly detuned copies, one per voice. Once per block,
 * processBlock turns the settings into delays, a filter coefficient and pitch ratios at both block
 * ends; per sample it runs the voices, filters them, scales their side part and blends them in.
 * Each voice keeps a delay line that prepareToPlay has to size first, otherwise blocks pass
 * unchanged.
 */
#include "effects/processors/MicroShiftEffectProcessor.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.28318530717958647692;

float limited (float v, float lo, float hi) noexcept
{
    // NaN and infinities become the lower limit, so a NaN mix gives the dry signal.
    return std::isfinite (v) ? juce::jlimit (lo, hi, v) : lo;
}
} // namespace

float MicroShiftVoice::readLinear (float delay) const noexcept
{
    const auto length = (float)line.size();
    float position = (float)writeIndex - delay;
    while (position < 0.0f)
        position += length;
    // Also needed after the loop above: a tiny negative position plus the length can round to the
    // length itself, one past the last element.
    while (position >= length)
        position -= length;
    const auto base = (size_t)position;
    const float frac = position - (float)base;
    const float a = line[base], b = line[base + 1 < line.size() ? base + 1 : 0];
    return a + (b - a) * frac;
}

float MicroShiftVoice::process (float x, float baseDelay, float ratio, float feedback) noexcept
{
    // The delay changes by 1 - ratio per sample, so the read point moves at ratio times normal
    // speed. A ratio of 1.01 shortens the delay by 0.01 each sample.
    phase += 1.0f - ratio;
    while (phase < 0.0f)
        phase += 1024.0f;
    while (phase >= 1024.0f)
        phase -= 1024.0f;
    const float tap1 = readLinear (phase + baseDelay);
    const float tap2 = readLinear (std::fmod (phase + 512.0f, 1024.0f) + baseDelay);
    // The weight is 0 at phase 0 and 1 at 512, so each tap is silent when its own delay jumps by
    // 1024 samples. The two weights add up to 1.
    const float w = 0.5f - 0.5f * std::cos (6.28318530717958647692f * phase / 1024.0f);
    const float y = tap1 * w + tap2 * (1.0f - w);
    // Written after both reads, which lie at least one sample back. Feedback takes the shifted
    // output, so each repeat is shifted again.
    line[(size_t)writeIndex] = x + feedback * y;
    if (++writeIndex >= (int)line.size())
        writeIndex = 0;
    return y;
}

void MicroShiftVoice::clear() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
    writeIndex = 0;
    phase = 0.0f;
}

MicroShiftEffectProcessor::MicroShiftEffectProcessor()
{
    // These ranges are repeated in processBlock and in the state's fromVar; change them together.
    addModulatableParameter ("mix", state.mix.data(), 0.0f, 1.0f);
    addModulatableParameter ("detune", state.detune.data(), 0.0f, 50.0f);
    addModulatableParameter ("delayMs", state.delayMs.data(), 1.0f, 40.0f);
    addModulatableParameter ("width", state.width.data(), 0.0f, 1.5f);
    addModulatableParameter ("mod", state.mod.data(), 0.0f, 1.0f);
    addModulatableParameter ("modRate", state.modRate.data(), 0.05f, 2.0f);
    addModulatableParameter ("feedback", state.feedback.data(), 0.0f, 0.6f);
    addModulatableParameter ("tone", state.tone.data(), 0.0f, 1.0f);
}

void MicroShiftEffectProcessor::prepareToPlay (double sr, int)
{
    sampleRate = std::max (sr, 1.0);
    // Room for 120 ms plus the 1024-sample window and a margin: 5760 + 1032 = 6792 at 48 kHz.
    const auto length = (size_t)std::max (std::ceil (0.12 * sampleRate) + 1032.0, 8.0);
    voiceA.line.assign (length, 0.0f);
    voiceB.line.assign (length, 0.0f);
    reset();
}

void MicroShiftEffectProcessor::reset()
{
    voiceA.clear();
    voiceB.clear();
    toneA = toneB = 0.0f;
    lfoAngle = 0.0;
}

void MicroShiftEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples(), channels = buffer.getNumChannels();
    if (n == 0 || channels == 0 || voiceA.line.size() <= 1032 || voiceB.line.size() <= 1032)
        return;

    const float mx = limited (state.mix, 0.0f, 1.0f);
    const float dt = limited (state.detune, 0.0f, 50.0f);
    const auto d = (float)(limited (state.delayMs, 1.0f, 40.0f) * 0.001 * sampleRate);
    // Leaves space for the window on top of the base delay, so a tap stays within the line: at
    // 6792 samples the base may reach 5764.
    const auto maxBase = (float)voiceA.line.size() - 1028.0f;
    const float baseA = juce::jlimit (1.0f, maxBase, 0.78f * d), baseB = juce::jlimit (1.0f, maxBase, 1.22f * d);
    const float wd = limited (state.width, 0.0f, 1.5f);
    const float md = 3.0f * limited (state.mod, 0.0f, 1.0f);
    const float mr = limited (state.modRate, 0.05f, 2.0f);
    const float fb = limited (state.feedback, 0.0f, 0.6f);
    const float tn = limited (state.tone, 0.0f, 1.0f);

    // One-pole low-pass from 1200 Hz at tone 0 to 18000 Hz at 1; 0.65 gives 8298 Hz.
    const auto pole = (float)std::exp (-twoPi * (1200.0 + 16800.0 * tn * tn) / sampleRate);
    const auto s0 = (float)std::sin (lfoAngle);
    lfoAngle += twoPi * mr / sampleRate * n;
    // Taken at the block's end, where the next block begins, so the interpolated ratios join
    // without a step.
    const auto s1 = (float)std::sin (lfoAngle);
    while (lfoAngle >= twoPi)
        lfoAngle -= twoPi;

    const float cA0 = md * s0 - dt, cA1 = md * s1 - dt;
    const float rA0 = std::exp2 (cA0 / 1200.0f), rA1 = std::exp2 (cA1 / 1200.0f);
    // The opposite of voice A's cents: a detune of 9 without vibrato gives about 0.9948 and
    // 1.0052.
    const float rB0 = std::exp2 (-cA0 / 1200.0f), rB1 = std::exp2 (-cA1 / 1200.0f);

    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    for (int i = 0; i < n; ++i)
    {
        const float t = (float)i / (float)n;
        const float rA = rA0 + (rA1 - rA0) * t, rB = rB0 + (rB1 - rB0) * t;
        const float inL = left[i], inR = right != nullptr ? right[i] : inL;
        float a = voiceA.process (inL, baseA, rA, fb);
        float b = voiceB.process (inR, baseB, rB, fb);
        toneA = a + pole * (toneA - a);
        toneB = b + pole * (toneB - b);
        a = toneA;
        b = toneB;
        // Width 1 puts voice A left and B right; width 0 puts their mean on both sides.
        const float mid = 0.5f * (a + b), side = 0.5f * (a - b) * wd;
        left[i] = inL + mx * (mid + side - inL);
        if (right != nullptr)
            right[i] = inR + mx * (mid - side - inR);
    }
    buffer.setNotClear();
}
