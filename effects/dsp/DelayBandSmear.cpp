/*
 * Low-passes each band of delay echoes and then makes it wander, in place, with separate memory
 * per channel and band. prepare sizes the lines and re-applies the last amounts; setAmounts turns
 * smear and modulation into pole counts, coefficients and depths that processBand reads for both
 * channels. applySettings clears a band's memory when either part switches on, because processBand
 * leaves the memory of an idle part stale.
 */
#include "effects/dsp/DelayBandSmear.h"

#include "effects/dsp/Interpolation.h"

#include <algorithm>
#include <cmath>

namespace
{
// Half the swing: the delay moves between 3 samples and 3 plus twice the depth. The first group
// has none.
constexpr float depthMs[DelayBandSmear::groups] = {0.0f, 0.9f, 1.6f, 2.8f, 4.4f, 6.5f, 9.0f};
constexpr float rateHz[DelayBandSmear::groups] = {0.0f, 0.53f, 0.49f, 0.43f, 0.37f, 0.31f, 0.27f};
// Geometric mean of each group's first and last echo number.
constexpr float representativeEcho[DelayBandSmear::groups] = {1.0f, 2.0f, 3.464f, 6.325f, 12.0f, 23.324f, 45.957f};
constexpr float twoPi = 6.283185307179586f;

float finiteUnit (float v) noexcept
{
    return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f;
}

// Phase in cycles, wrapped below 1. Group 4 starts at 0.52 on channel 0 and, half a cycle on, at
// 0.02 on channel 1.
float startPhase (int channel, int group) noexcept
{
    const float phase = 0.13f * (float)group + (channel == 1 ? 0.5f : 0.0f);
    return phase - std::floor (phase);
}
} // namespace

void DelayBandSmear::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    for (int c = 0; c < channels; ++c)
        for (int g = 0; g < groups; ++g)
        {
            auto& lane = lanes[(size_t)c][(size_t)g];
            lane.maxDepth = std::max (0.0f, depthMs[g] * 0.001f * (float)sampleRate);
            // Room for the longest delay plus the neighbours the interpolation reads. At 44.1 kHz
            // group 6 has maxDepth 396.9, so ceil (796.8) + 5 = 802 samples.
            lane.length = (int)std::ceil (2.0f * lane.maxDepth + 3.0f) + 5;
            lane.line.assign ((size_t)lane.length, 0.0f);
            lane.writeIndex = 0;
            lane.phase = startPhase (c, g);
            lane.increment = rateHz[g] / (float)sampleRate;
            lane.states.fill (0.0f);
            lane.statesInUse = 0;
        }
    for (auto& s : settings)
        s = {};
    // Forced, because the coefficients depend on the sample rate even when the amounts stay the
    // same.
    applySettings (lastDarkness, lastDrift, true);
}

bool DelayBandSmear::setAmounts (float smear, float modulation) noexcept
{
    return applySettings (finiteUnit (smear), finiteUnit (modulation), false);
}

bool DelayBandSmear::applySettings (float darkness, float drift, bool forceDarkness) noexcept
{
    const bool darknessChanged = forceDarkness || darkness != lastDarkness;
    lastDarkness = darkness;
    lastDrift = drift;
    active = false;

    for (int g = 0; g < groups; ++g)
    {
        auto& s = settings[(size_t)g];

        if (darknessChanged)
        {
            s.poles = 0;
            s.coefficient = 1.0f;
            // The wanted number of 4500 Hz one-poles, which may be fractional or far above
            // maxPoles.
            const float f = 4.0f * darkness * representativeEcho[g];
            if (f > 0.0f)
            {
                const int h = std::clamp ((int)std::ceil (f), 1, maxPoles);
                const float numerator = std::pow (2.0f, 1.0f / f) - 1.0f;
                const float denominator = std::pow (2.0f, 1.0f / (float)h) - 1.0f;
                if (numerator > 0.0f && denominator > 0.0f)
                {
                    // Gives h poles the same 3 dB point as f poles at 4500 Hz: n equal one-poles
                    // are 3 dB down at fc * sqrt (2^(1/n) - 1). With f = 8, h is 6 and fc about
                    // 3870 Hz.
                    const float fc = 4500.0f * std::sqrt (numerator / denominator);
                    const float a = 1.0f - std::exp (-twoPi * fc / (float)sampleRate);
                    // A very small f overflows pow or puts the cutoff so high that the filter
                    // would change almost nothing; the band then keeps 0 poles.
                    if (std::isfinite (fc) && a < 0.999f)
                    {
                        s.poles = h;
                        s.coefficient = a;
                    }
                }
            }
        }

        const float maxDepth = lanes[0][(size_t)g].maxDepth;
        // Swings under one sample count as off. Channel 0 stands for both, since prepare gives
        // them equal depths.
        s.depth = drift * maxDepth >= 1.0f ? drift * maxDepth : 0.0f;

        // Only the step from off to on clears; a running band keeps its states through a change of
        // amount.
        if (s.poles > 0 && !s.smearActive)
            for (auto& channelLanes : lanes)
            {
                channelLanes[(size_t)g].states.fill (0.0f);
                channelLanes[(size_t)g].statesInUse = 0;
            }
        if (s.depth > 0.0f && !s.modulationActive)
            for (auto& channelLanes : lanes)
            {
                std::fill (channelLanes[(size_t)g].line.begin(), channelLanes[(size_t)g].line.end(), 0.0f);
                channelLanes[(size_t)g].writeIndex = 0;
            }

        s.smearActive = s.poles > 0;
        s.modulationActive = s.depth > 0.0f;
        active = active || s.smearActive || s.modulationActive;
    }
    return darknessChanged;
}

void DelayBandSmear::processBand (int channel, int group, float* buffer, int count) noexcept
{
    if (channel < 0 || channel >= channels || group < 0 || group >= groups || count <= 0)
        return;
    const auto& s = settings[(size_t)group];
    if (s.poles == 0 && s.depth <= 0.0f)
        return;
    auto& lane = lanes[(size_t)channel][(size_t)group];

    // Added poles start from the last running pole's value, so the output carries on from its
    // present level instead of climbing from zero.
    if (s.poles > lane.statesInUse)
    {
        const float seed = lane.statesInUse > 0 ? lane.states[(size_t)lane.statesInUse - 1] : 0.0f;
        for (int p = lane.statesInUse; p < s.poles; ++p)
            lane.states[(size_t)p] = seed;
    }
    lane.statesInUse = s.poles;

    if (s.poles > 0)
    {
        const float a = s.coefficient;
        for (int i = 0; i < count; ++i)
        {
            float x = buffer[i];
            for (int p = 0; p < s.poles; ++p)
            {
                auto& st = lane.states[(size_t)p];
                st += a * (x - st);
                x = st;
            }
            buffer[i] = x;
        }
    }

    if (s.depth > 0.0f && lane.length > 8)
    {
        const float maxDelay = (float)lane.length - 4.0f;
        // The sine is evaluated only at the block's two ends, and the delay ramps linearly between
        // them.
        const float e0 = std::clamp (3.0f + s.depth * (1.0f + std::sin (twoPi * lane.phase)), 3.0f, maxDelay);
        float phase = lane.phase + lane.increment * (float)count;
        phase -= std::floor (phase);
        const float e1 = std::clamp (3.0f + s.depth * (1.0f + std::sin (twoPi * phase)), 3.0f, maxDelay);
        lane.phase = phase;

        const float stepPerSample = count > 0 ? (e1 - e0) / (float)count : 0.0f;
        auto* line = lane.line.data();
        const int length = lane.length;
        for (int i = 0; i < count; ++i)
        {
            const float delay = e0 + stepPerSample * (float)i;
            // The read comes before the write, so the delay of at least 3 keeps all four
            // neighbours on samples already stored. With length 802, writeIndex 0 and delay 3,
            // readPos is 799 and at (2) reads 801, the previous sample.
            float readPos = (float)lane.writeIndex - delay;
            if (readPos < 0.0f)
                readPos += (float)length;
            const int base = (int)readPos;
            const float t = readPos - (float)base;
            auto at = [&] (int k)
            {
                int j = base + k;
                j = j < 0 ? j + length : (j >= length ? j - length : j);
                return line[j];
            };
            const float out = catmullRom (at (-1), at (0), at (1), at (2), t);
            line[lane.writeIndex] = buffer[i];
            if (++lane.writeIndex == length)
                lane.writeIndex = 0;
            buffer[i] = out;
        }
    }
}

// Empties one band's memory but keeps its settings and its wander phase, which reset would
// restart.
void DelayBandSmear::clearBand (int channel, int group) noexcept
{
    if (channel < 0 || channel >= channels || group < 0 || group >= groups)
        return;
    auto& lane = lanes[(size_t)channel][(size_t)group];
    lane.states.fill (0.0f);
    lane.statesInUse = 0;
    std::fill (lane.line.begin(), lane.line.end(), 0.0f);
    lane.writeIndex = 0;
}

void DelayBandSmear::reset() noexcept
{
    // The next setting finds every band starting afresh.
    active = false;
    for (auto& s : settings)
        s.smearActive = s.modulationActive = false;
    // The wander starts again where a prepare starts it, so a render after a
    // reset does not depend on how long the delay played before.
    for (int c = 0; c < channels; ++c)
        for (int g = 0; g < groups; ++g)
        {
            auto& lane = lanes[(size_t)c][(size_t)g];
            lane.states.fill (0.0f);
            lane.statesInUse = 0;
            std::fill (lane.line.begin(), lane.line.end(), 0.0f);
            lane.writeIndex = 0;
            lane.phase = startPhase (c, g);
        }
}
