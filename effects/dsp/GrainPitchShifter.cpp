/*
 * Shifts pitch by reading a delay line at two points whose delays change by ratio - 1 for each
 * sample. process stores the input, sums the two windowed taps and gives a tap a new random delay
 * when its phase wraps, where its window is near zero and the jump is hardly heard. prepare must
 * come first, because process returns silence while the ring is empty.
 */
#include "effects/dsp/GrainPitchShifter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
}

void GrainPitchShifter::prepare (double sr, double ratio, double maxRatio, const Config& c)
{
    jitter = std::clamp (c.jitter, 0.0f, 0.5f);
    sine = c.sineWindow;
    // Two sine windows half a grain apart have squares that sum to 1. For raised cosines that sum
    // averages 3/4, and 1 / sqrt(0.75) = 1.1547 restores the power of uncorrelated taps.
    gain = sine ? 1.0f : 1.1547005f;

    const double rate = sr > 0.0 ? sr : 44100.0;
    baseGrain = std::max (64, (int)(std::max (c.grainLength44k, 64) * rate / 44100.0));
    currentGrain = baseGrain;

    if (maxRatio <= 0.0)
        maxRatio = ratio;
    const int a = (int)std::ceil ((jitter + 1.0) * baseGrain);
    const int spare = (int)std::ceil (a * std::max (std::max (maxRatio, ratio) - 1.0, 0.0));
    // With the default config at 44100 Hz and ratio 2, a = 1.25 * 3600 = 4500 and spare = 4500, so
    // the ring has 9408 samples and maxDelay becomes 4904.
    ring.assign ((size_t)std::max (std::max (a, spare) + a + 408, 4), 0.0f);
    writeIndex = 0;

    grainSpan = a;
    maximumRatio = std::max (maxRatio, ratio);
    step = ratio - 1.0;
    // Above ratio 1 a delay shrinks by ratio - 1 per sample, up to a * (ratio - 1) over the
    // longest grain. Starting from at least that much keeps the tap behind the writer.
    baseDelaySamples = std::max (a, (int)std::ceil (a * std::max (ratio - 1.0, 0.0)));
    maxDelay = std::max (baseDelaySamples + 200, (int)ring.size() - a - 4);
    reset();
}

void GrainPitchShifter::setRatio (double ratio) noexcept
{
    ratio = std::clamp (ratio, 0.01, maximumRatio);
    step = ratio - 1.0;
    // Delays already running are left alone; the new base counts from each tap's next redraw.
    baseDelaySamples = std::max (grainSpan, (int)std::ceil (grainSpan * std::max (ratio - 1.0, 0.0)));
}

void GrainPitchShifter::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
    phase[0] = 0.0;
    phase[1] = 0.5;
    // The fixed seed makes the jitter repeat exactly after each reset.
    random = 0x9e3779b9u;
    currentGrain = baseGrain;
    delay[0] = baseDelaySamples + 200.0;
    delay[1] = 0.5 * currentGrain + baseDelaySamples + 200.0;
}

float GrainPitchShifter::draw() noexcept
{
    random = random * 1664525u + 1013904223u;
    return (float)(random >> 16) / 65535.0f;
}

float GrainPitchShifter::readAt (double d) const noexcept
{
    const int length = (int)ring.size();
    // writeIndex is already past the newest sample, so a delay of 1 reads that one. With length
    // 10, writeIndex 2 and d = 3.5, the position -1.5 wraps to 8.5, halfway between cells 8 and 9.
    double pos = writeIndex - d;
    while (pos < 0.0)
        pos += length;
    while (pos >= length)
        pos -= length;
    const int i0 = (int)pos;
    const int i1 = i0 + 1 < length ? i0 + 1 : 0;
    const float t = (float)(pos - i0);
    return ring[(size_t)i0] + (ring[(size_t)i1] - ring[(size_t)i0]) * t;
}

float GrainPitchShifter::process (float x) noexcept
{
    if (ring.empty())
        return 0.0f;
    ring[(size_t)writeIndex] = x;
    if (++writeIndex == (int)ring.size())
        writeIndex = 0;

    float out = 0.0f;
    for (int t = 0; t < 2; ++t)
    {
        const float w = sine ? (float)std::sin (pi * phase[t]) : (float)((1.0 - std::cos (2.0 * pi * phase[t])) * 0.5);
        out += readAt (delay[t]) * w;
        delay[t] -= step;
        phase[t] += 1.0 / currentGrain;
        if (phase[t] >= 1.0)
        {
            phase[t] -= 1.0;
            if (jitter > 0.0f)
                currentGrain = std::max (64, (int)(((draw() * 2.0f - 1.0f) * jitter + 1.0f) * baseGrain));
            delay[t] = draw() * 200.0 + baseDelaySamples + 200.0;
        }
        // Below a delay of 1 the interpolation would mix in the cell at writeIndex, which holds
        // the oldest sample.
        if (delay[t] < 1.0 || delay[t] > maxDelay)
            delay[t] = draw() * 200.0 + baseDelaySamples + 200.0;
    }
    return out * gain;
}
