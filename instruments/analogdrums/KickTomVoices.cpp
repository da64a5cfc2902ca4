/*
 * Produces the kick and tom samples, one per renderSample call, and returns silence once the
 * amplitude envelope has run out. A call steps the envelopes once, turns their values into an
 * oscillator or filter frequency, and saturates the shaped body before velocity and level scale
 * it. Envelopes, phases and filter state carry over between calls, so a voice must be prepared and
 * triggered first and then rendered exactly once per output sample.
 */
#include "instruments/analogdrums/KickTomVoices.h"

namespace AnalogDrums
{
float KickVoice::renderSample()
{
    if (!amp.active)
        return 0.0f;
    const float a = amp.next();
    const float s = std::sin (phase);
    // The amplitude envelope also drives the pitch, as 180 * a^2.5: with pitch 0.5 it falls from
    // 230 at a = 1 to 50 at a = 0.
    advance (phase, std::sqrt (a) * 180.0f * a * a + 30.0f + 40.0f * pitch);
    const float n = noise();
    const float x = (0.4f * n * std::pow (a, 30.0f) + 0.8f * s) * a * 1.6f;
    return fastTanh (x) * velocity * level;
}

float Kick808Voice::renderSample()
{
    if (!amp.active)
        return 0.0f;
    const float a = amp.next(), b = sweep.next();
    advance (phase, 320.0f * b * b * b + 25.0f + 35.0f * pitch);
    const float x = (0.15f * std::sin (2.0f * phase) + std::sin (phase)) * a * 2.0f;
    return fastTanh (x) * velocity * level;
}

float TomVoice::renderSample()
{
    if (!amp.active)
        return 0.0f;
    const float a = amp.next(), b = sweep.next();
    advance (phase, 200.0f * pitch + 80.0f + 120.0f * b * b);
    return fastTanh (std::sin (phase) * a * 1.4f) * velocity * level;
}

float Tom808Voice::renderSample()
{
    if (!amp.active)
        return 0.0f;
    const float a = amp.next(), b = sweep.next();
    advance (phase, 200.0f * b * b * b + 70.0f + 180.0f * pitch);
    return fastTanh ((0.12f * std::sin (2.0f * phase) + std::sin (phase)) * a * 1.6f) * velocity * level;
}

float FmBodyVoice::renderSample()
{
    if (!amp.active)
        return 0.0f;
    // The modulator runs at 1.5 times the carrier, so both sweep together while the index envelope
    // fades the modulation on its own.
    const float a = amp.next(), c = index.next();
    const float e = e0 + ep * pitch + ea * a * a;
    advance (modulator, 1.5f * e);
    const float m = std::sin (modulator);
    advance (carrier, e);
    return fastTanh (std::sin (carrier + depth * c * m) * a * gain) * velocity * level;
}

void KickNoiseVoice::prepare (double rate)
{
    sampleRate = amp.sampleRate = rate;
    makeBandPass (filter, rate, 100.0f, 3.0f);
}

float KickNoiseVoice::renderSample()
{
    if (!amp.active)
        return 0.0f;
    const float a = amp.next();
    // The centre falls with the cube of the envelope: pitch 0.5 gives 470 at a = 1 and 70 at a =
    // 0. It replaces the one from prepare on the first rendered sample.
    const float fc = clampFrequency (juce::jlimit (30.0f, 18000.0f, 400.0f * a * a * a + 40.0f + 60.0f * pitch));
    setBandPassInPlace (filter, sampleRate, fc, 4.0f);
    const float y = filter.processSample (noise());
    return fastTanh (y * a * 2.5f * 2.0f) * velocity * level;
}
} // namespace AnalogDrums
