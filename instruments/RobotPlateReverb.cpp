/*
 * Turns a stereo input into a mono feed, smears it through a pre-delay, a low-pass and four
 * allpass diffusers, and circulates it in two tanks that feed each other. The stereo output comes
 * from taps spread over both tanks' delay lines. prepare allocates the lines and derives the
 * lengths and coefficients from the sample rate, so it must run before process. process and clear
 * reuse those buffers without allocating.
 */
#include "RobotPlateReverb.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.14159265358979f;
constexpr float referenceRate = 29761.0f;
constexpr float plateSize = 0.6f;

// Lengths are given at the reference rate and rounded up: at 44100 Hz the factor is about 1.482,
// so 142 becomes 211.
int scaledLength (float reference, float x)
{
    return static_cast<int> (std::ceil (reference * x));
}
} // namespace

void RobotPlateReverb::DelayLine::create (int requestedLength, float g)
{
    length = std::max (1, requestedLength);
    // A power-of-two capacity lets a bit mask wrap the indices: a length of 211 gets 256 entries
    // and mask 255. The length itself keeps the requested value, since delays are derived from it.
    int capacity = 1;
    while (capacity < length)
        capacity <<= 1;
    buffer.assign (static_cast<std::size_t> (capacity), 0.0f);
    mask = capacity - 1;
    writeIndex = 0;
    coefficient = g;
}

// Interpolates linearly between two neighbouring samples; delay 0 is the last one written. A delay
// of 2.25 gives 0.75 of the third newest sample plus 0.25 of the fourth. Negative indices wrap
// through the mask, so the delay must not be negative or exceed what the buffer holds.
float RobotPlateReverb::DelayLine::read (float delay) const noexcept
{
    const auto i = static_cast<int> (delay);
    const float r = delay - static_cast<float> (i);
    const float a = buffer[static_cast<std::size_t> ((writeIndex - i - 1) & mask)];
    const float b = buffer[static_cast<std::size_t> ((writeIndex - i - 2) & mask)];
    return (1.0f - r) * (a - b) + b;
}

void RobotPlateReverb::DelayLine::write (float value) noexcept
{
    buffer[static_cast<std::size_t> (writeIndex)] = value;
    writeIndex = (writeIndex + 1) & mask;
}

// Reads before writing, so the delayed value never includes the current input. With coefficient
// 0.75 and an empty line, an input of 1 gives -0.75 at once and 0.4375 when it comes out of the
// line.
float RobotPlateReverb::DelayLine::allpass (float x, float delay) noexcept
{
    const float v = read (delay);
    const float in = x + coefficient * v;
    write (in);
    return v - coefficient * in;
}

void RobotPlateReverb::DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

void RobotPlateReverb::Tank::process (float s) noexcept
{
    const float phi = lfoPhase;
    // A parabola with one correction step approximates a negated sine: phase pi/2 gives -1 and
    // pi/6 gives -0.5. It holds only from -pi to pi, hence the wrap below, where the curve is zero
    // at both ends and the delay does not jump.
    const float p = phi * 4.0f / pi - phi * std::abs (phi) * 4.0f / (pi * pi);
    const float m = -(p + 0.225f * (p * std::abs (p) - p));
    lfoPhase += lfoIncrement;
    if (lfoPhase > pi)
        lfoPhase = -pi;

    const float y1 = modulatedAllpass.allpass (s, m * scaledExcursion + scaledBase);
    const float u = firstDelay.read (scaledFirstDelay);
    firstDelay.write (y1);
    // This low-pass sits inside the loop, so high frequencies lose more on every pass than low
    // ones.
    dampState = dampOneMinus * u + damp * dampState;
    const float g = secondAllpass.coefficient;
    const float v = secondAllpass.read (scaledSecondAllpass);
    // Same structure as DelayLine::allpass, with the decay applied to its input.
    const float w = decay * dampState + g * v;
    secondAllpass.write (w);
    const float y2 = v - g * w;
    const float o = secondDelay.read (scaledSecondDelay);
    secondDelay.write (y2);
    output = o;
}

void RobotPlateReverb::prepare (float sr)
{
    sampleRate = sr;
    // With a mix of zero, process returns the dry input until the mix is raised.
    mix = 0.0f;
    const float x = sr / referenceRate;
    preDelayLine.create (static_cast<int> (std::ceil (0.1f * sr)));
    preDelay = 0.01f * sr;
    band = std::exp (-2.0f * pi * bandLimitHz / sr);
    bandOneMinus = 1.0f - band;
    bandState = 0.0f;
    diffusers[0].create (scaledLength (142, x), 0.75f);
    diffusers[1].create (scaledLength (107, x), 0.75f);
    diffusers[2].create (scaledLength (379, x), 0.625f);
    diffusers[3].create (scaledLength (277, x), 0.625f);
    // Must be set before setUp runs, which copies it into each tank; the second tank's allpass
    // coefficient also depends on it.
    decay = 0.7f;

    const auto setUp =
        [&] (Tank& t, float base, float first, float second, float secondG, float secondDelay, float lfoHz)
    {
        t.sampleRate = sr;
        t.decay = decay;
        t.size = plateSize;
        t.allpassBase = scaledLength (base, x);
        t.excursion = 16.0f * x;
        // The line has room for the base length plus the full swing of the modulation.
        t.modulatedAllpass.create (t.allpassBase + static_cast<int> (std::ceil (t.excursion)) + 1, -0.7f);
        t.firstDelay.create (scaledLength (first, x));
        t.secondAllpass.create (scaledLength (second, x), secondG);
        t.secondDelay.create (scaledLength (secondDelay, x));
        t.lfoHz = lfoHz;
        t.lfoIncrement = 2.0f * pi * lfoHz / sr;
        t.lfoPhase = -pi;
        t.scaledBase = static_cast<float> (t.allpassBase) * plateSize;
        t.scaledExcursion = t.excursion * plateSize;
        t.scaledSecondAllpass = static_cast<float> (t.secondAllpass.length) * plateSize;
        t.scaledFirstDelay = static_cast<float> (t.firstDelay.length) * plateSize;
        t.scaledSecondDelay = static_cast<float> (t.secondDelay.length) * plateSize;
        t.damp = std::exp (-2.0f * pi * t.dampingHz / sr);
        t.dampOneMinus = 1.0f - t.damp;
        t.dampState = 0.0f;
        t.output = 0.0f;
    };
    setUp (tankA, 1344, 8906, 3600, 0.5f, 7440, 1.0f);
    // The clamp turns 0.85 into 0.5, matching the first tank. The slightly slower modulation, 0.95
    // against 1 Hz, keeps the tanks drifting against each other, realigning every 20 seconds.
    setUp (tankB, 1816, 8434, 5312, std::clamp (decay + 0.15f, 0.25f, 0.5f), 6326, 0.95f);

    // The order matches the reads in process: the first seven are for the left output, the last
    // seven for the right. They shrink with plateSize just like the tank delays.
    static const float reference[14] = {266, 2974, 1913, 1996, 1990, 187, 1066, 353, 3627, 1228, 2673, 2111, 335, 121};
    for (int i = 0; i < 14; ++i)
    {
        taps[i] = x * reference[i];
        scaledTaps[i] = taps[i] * plateSize;
    }
}

void RobotPlateReverb::process (float left, float right, float& outLeft, float& outRight) noexcept
{
    const float delayed = preDelayLine.read (preDelay);
    preDelayLine.write (left + right);
    bandState = band * bandState + bandOneMinus * delayed;
    float d = bandState;
    for (auto& diffuser : diffusers)
        d = diffuser.allpass (d, static_cast<float> (diffuser.length));

    // Both outputs are taken before either tank runs, so each tank receives the other's previous
    // sample and neither depends on the order of the calls.
    const float fromA = tankA.output, fromB = tankB.output;
    tankA.process (decay * fromB + d);
    tankB.process (decay * fromA + d);

    const auto* t = scaledTaps;
    const float wetLeft = tankB.firstDelay.read (t[0]) + tankB.firstDelay.read (t[1]) -
                          tankB.secondAllpass.read (t[2]) + tankB.secondDelay.read (t[3]) -
                          tankA.firstDelay.read (t[4]) - tankA.secondAllpass.read (t[5]) -
                          tankA.secondDelay.read (t[6]);
    const float wetRight = tankA.firstDelay.read (t[7]) + tankA.firstDelay.read (t[8]) -
                           tankA.secondAllpass.read (t[9]) + tankA.secondDelay.read (t[10]) -
                           tankB.firstDelay.read (t[11]) - tankB.secondAllpass.read (t[12]) -
                           tankB.secondDelay.read (t[13]);
    outLeft = mix * wetLeft + (1.0f - mix) * left;
    outRight = mix * wetRight + (1.0f - mix) * right;
}

// Silences all stored signal, including the filter states and tank outputs, since anything left
// would keep circulating. Lengths, coefficients and mix stay as they are.
void RobotPlateReverb::clear() noexcept
{
    preDelayLine.clear();
    for (auto& diffuser : diffusers)
        diffuser.clear();
    bandState = 0.0f;
    for (auto* t : {&tankA, &tankB})
    {
        t->modulatedAllpass.clear();
        t->secondAllpass.clear();
        t->firstDelay.clear();
        t->secondDelay.clear();
        t->dampState = 0.0f;
        // The modulation is zero at this phase as well as at the -pi set by prepare, so the delay
        // starts from its base length.
        t->lfoPhase = 0.0f;
        t->output = 0.0f;
    }
}
