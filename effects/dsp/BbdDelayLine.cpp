/*
 * Models a bucket-brigade delay: input is soft-clipped, low-passed twice, stored in a ring of
 * stages at a clock rate set by the delay, then low-passed twice more. process does this per
 * sample, and the fractional clock carries over between calls. prefill instead loads the stages
 * from an ordinary circular line, so that the delay can start with history in it. fill marks how
 * many stages hold valid samples, which lets reset leave the bucket itself uncleared.
 */
#include "effects/dsp/BbdDelayLine.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

float softClip (float x) noexcept
{
    // Small signals pass at unity gain; large ones level off at about 0.667.
    return std::tanh (1.5f * x) / 1.5f;
}
} // namespace

float readDelayLine (const float* line, int length, int writePosition, int fillCount, double delay) noexcept
{
    double p = (double)writePosition - delay;
    while (p < 0.0)
        p += length;
    const int whole = std::min ((int)p, length - 1);
    const float t = (float)(p - whole);
    auto at = [&] (int idx)
    {
        const int wrapped = ((idx % length) + length) % length;
        // Distance behind the write position, from 1 to length: the slot about to be written
        // counts as the oldest, not the newest.
        int back = writePosition - wrapped;
        if (back <= 0)
            back += length;
        return back > fillCount ? 0.0f : line[wrapped];
    };
    const float x0 = at (whole - 1), x1 = at (whole), x2 = at (whole + 1), x3 = at (whole + 2);
    return ((x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3 + (1.5f * (x1 - x2) + 0.5f * (x3 - x0)) * t) * t +
            0.5f * (x2 - x0)) * t + x1;
}

void BbdDelayLine::prepare (double newSampleRate) noexcept
{
    sampleRate = std::isfinite (newSampleRate) ? std::clamp (newSampleRate, 8000.0, 768000.0) : 44100.0;
    smoothing = 1.0 - std::exp (-1.0 / (sampleRate * 0.05));
    clock = 0.0;
    in1 = in2 = previousInput = held = out1 = out2 = out = 0.0f;
    lastCutoff = -1.0;
    firstCall = true;
}

void BbdDelayLine::reset() noexcept
{
    firstCall = true;
    position = fill = 0;
    clock = 0.0;
    in1 = in2 = previousInput = held = out1 = out2 = out = 0.0f;
    lastCutoff = -1.0;
}

void BbdDelayLine::updateCoefficient (double cutoff) noexcept
{
    // Spares an exp per sample while the cutoff moves by less than 0.5 % or 0.5 Hz; the negative
    // start value forces the first calculation.
    if (lastCutoff < 0.0 || std::abs (cutoff - lastCutoff) >= std::max (0.005 * lastCutoff, 0.5))
    {
        lastCutoff = cutoff;
        coefficient = (float)(1.0 - std::exp (-twoPi * cutoff / sampleRate));
    }
}

float BbdDelayLine::process (float x, double delaySamples, float offset) noexcept
{
    x = std::isfinite (x) ? std::clamp (x, -8.0f, 8.0f) : 0.0f;
    const double target =
        std::isfinite (delaySamples) ? std::clamp (delaySamples, 0.01 * sampleRate, 12.0 * sampleRate) : 0.375 * sampleRate;
    if (firstCall)
    {
        smoothedDelay = target;
        firstCall = false;
    }
    else
        smoothedDelay += (target - smoothedDelay) * smoothing;
    const double m = std::isfinite (offset) ? std::clamp ((double)offset, -0.002 * sampleRate, 0.002 * sampleRate) : 0.0;
    const double total = std::clamp (smoothedDelay + m, 0.008 * sampleRate, 12.002 * sampleRate);
    // Clock ticks per sample: a delay of 8192 samples gives 0.5, which at 48000 Hz puts the cutoff
    // at 4800 Hz. Delays below 4096 samples tick more than once in some samples.
    const double rate = stages / total;
    updateCoefficient (std::min ({12000.0, 0.2 * sampleRate * rate, 0.4 * sampleRate}));

    const float w = softClip (x);
    in1 += (w - in1) * coefficient;
    in2 += (in1 - in2) * coefficient;
    const float filtered = in2;
    const double before = clock;
    clock += rate;
    for (int n = 0; clock >= 1.0; ++n)
    {
        // Where in the sample the tick falls: with the clock at 0.75 and rate 0.5 it is halfway,
        // so the stored value is the midpoint of the last two inputs.
        const float f = (float)std::clamp ((1.0 - before + n) / rate, 0.0, 1.0);
        held = fill >= stages ? bucket[(size_t)position] : 0.0f;
        bucket[(size_t)position] = previousInput + (filtered - previousInput) * f;
        position = (position + 1) % stages;
        fill = std::min (fill + 1, stages);
        clock -= 1.0;
    }
    previousInput = filtered;
    out1 += (held - out1) * coefficient;
    out2 += (out1 - out2) * coefficient;
    out = out2;
    return out;
}

void BbdDelayLine::prefill (const float* line, int length, int writePosition, int fillCount, double delaySamples) noexcept
{
    reset();
    // The next process call then glides from this delay instead of jumping to its own.
    firstCall = false;
    smoothedDelay =
        std::isfinite (delaySamples) ? std::clamp (delaySamples, 0.01 * sampleRate, 12.0 * sampleRate) : 0.375 * sampleRate;
    if (fillCount <= 0 || length <= 0)
        return;
    const double clockRate = sampleRate * stages / smoothedDelay;
    const double fc = std::min ({12000.0, 0.2 * clockRate, 0.4 * sampleRate});
    // The filter runs once per stage here, so its coefficient is based on the clock rate, not the
    // sample rate.
    const float k = (float)(1.0 - std::exp (-twoPi * fc / clockRate));
    for (int i = 0; i < stages; ++i)
    {
        // Stage 0 gets the oldest sample, matching position 0, which process reads first.
        const double d = std::clamp ((1.0 - (double)i / stages) * smoothedDelay, 3.0, (double)length - 3.0);
        const float w = softClip (readDelayLine (line, length, writePosition, fillCount, d));
        if (i == 0)
            in1 = in2 = w;
        in1 += (w - in1) * k;
        in2 += (in1 - in2) * k;
        bucket[(size_t)i] = in2;
    }
    previousInput = in2;
    fill = stages;
    position = 0;
    held = out1 = out2 = out = bucket[0];
}
