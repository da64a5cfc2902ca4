/*
 * Diffuses a stereo signal through a shared mid chain, whose output feeds separate left and right
 * chains of modulated allpass lines. prepare must run first, then beginBlock before each block's
 * process calls, as it stores the settings and line offsets that runChain reads. Size glides per
 * sample, while the other settings change at once with the block.
 */
#include "effects/dsp/DiffusionTank.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
// Delays in samples at 44.1 kHz and size 1, eight per chain. prepare leaves room for size 5 and
// depth 1: the first line gets 142 * 5 + 30 + 2 = 742 samples.
constexpr float baseLength[DiffusionTank::lineCount] = {142, 197, 263,  337,  401,  487,  563,  653,
                                                        743, 859, 967,  1087, 1213, 1361, 1511, 1669,
                                                        769, 887, 1009, 1123, 1259, 1399, 1543, 1699};
} // namespace

void DiffusionTank::prepare (double sr)
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    const double k = sampleRate / 44100.0;
    std::array<std::size_t, lineCount> lengths{};
    for (int i = 0; i < lineCount; ++i)
    {
        int length = (int)(baseLength[i] * 5.0 * k + 30.0 * k + 2.0);
        if (length < 5)
            length = 4;
        lengths[(size_t)i] = (size_t)length;
    }
    lineBlock.carve (lines.data(), lengths.data(), lines.size());
    // One-pole glide with a time constant of 150 ms.
    sizeCoefficient = (float)std::clamp (1.0 - std::exp (-1.0 / (0.15 * sampleRate)), 0.00001, 1.0);
    resetState(); // the lines were just filled with zeros
}

void DiffusionTank::reset() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    resetState();
}

void DiffusionTank::resetState() noexcept
{
    writeIndex.fill (0);
    damping.fill (0.0f);
    phase = 0.0;
    // A negative size marks a fresh start: the next process call jumps to the set size instead of
    // gliding there.
    smoothedSize = -1.0f;
}

void DiffusionTank::beginBlock (const Settings& settings) noexcept
{
    current = settings;
    const double theta = std::clamp (settings.spread, 0.0f, 1.0f) * 3.14159265358979323846;
    // Taking these sines once per block leaves one sine and cosine per sample for all lines.
    for (int i = 0; i < lineCount; ++i)
    {
        offsetSin[(size_t)i] = (float)std::sin (i * theta);
        offsetCos[(size_t)i] = (float)std::cos (i * theta);
    }
}

float DiffusionTank::runChain (int first, float x, float coefficient, float sinPhi, float cosPhi) noexcept
{
    const float k = (float)(sampleRate / 44100.0);
    const float depth = current.depth * 30.0f * k;
    const float pole = current.pole;
    for (int i = first; i < first + 8; ++i)
    {
        auto& line = lines[(size_t)i];
        const int length = (int)line.size();
        // sin(i theta + phi) from the block's offsets and this sample's phase.
        const float s = offsetSin[(size_t)i] * cosPhi + offsetCos[(size_t)i] * sinPhi;
        const float delay = std::clamp (s * depth + baseLength[i] * smoothedSize * k, 1.0f, (float)length - 1.0f);

        auto& w = writeIndex[(size_t)i];
        float pos = (float)w - delay;
        if (pos < 0.0f)
            pos += (float)length;
        int i0 = (int)pos;
        if (i0 >= length)
            i0 -= length;
        const int i1 = i0 + 1 < length ? i0 + 1 : 0;
        // The fraction comes from the unwrapped pos: if rounding puts pos on length, i0 wraps to 0
        // and t is still 0.
        const float t = pos - (float)(int)pos;
        const float p = line[(size_t)i0] + (line[(size_t)i1] - line[(size_t)i0]) * t;

        // Schroeder allpass: the line stores input plus scaled delayed signal, and the output
        // subtracts the scaled stored value. The one-pole after it darkens each stage.
        const float v = p * coefficient + x;
        line[(size_t)w] = v;
        if (++w == length)
            w = 0;
        const float y = (p - v * coefficient) * (1.0f - pole) + pole * damping[(size_t)i];
        damping[(size_t)i] = y;
        x = y;
    }
    return x;
}

void DiffusionTank::process (float inL, float inR, float feedbackL, float feedbackR, float& outL, float& outR) noexcept
{
    if (smoothedSize < 0.0f)
        smoothedSize = current.size;
    else
        smoothedSize += (current.size - smoothedSize) * sizeCoefficient;

    phase += current.rate * twoPi / sampleRate;
    if (phase >= twoPi)
        phase -= twoPi;
    const float sinPhi = (float)std::sin (phase), cosPhi = (float)std::cos (phase);

    const float mid = (inL + inR) * 0.5f;
    const float m = runChain (0, mid, current.cMid, sinPhi, cosPhi);
    // Feedback joins after the mid chain, so it recirculates only through its own side.
    outL = runChain (8, (inL - mid) * current.side + m + feedbackL, current.cLR, sinPhi, cosPhi);
    outR = runChain (16, (inR - mid) * current.side + m + feedbackR, current.cLR, sinPhi, cosPhi);
}
