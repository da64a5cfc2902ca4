/*
 * Shifts pitch by writing audio into a circular delay line and reading it back through two moving
 * taps. setTargetCents only sets a goal; processSample glides towards it, mixes the taps with the
 * delayed dry signal and then advances the write index. setSampleRate clears the line and the
 * glide, so it belongs before the first sample. renderWithDelayLineShifter runs a whole buffer
 * through a fresh shifter, with zeros after the end to flush the delay.
 */
#include "engine/pitch/DelayLinePitchShifter.h"

#include <algorithm>
#include <cmath>

DelayLinePitchShifter::DelayLinePitchShifter()
{
    updateCoefficient();
    reset();
}

void DelayLinePitchShifter::setSampleRate (double rate)
{
    sampleRate = std::max (rate, 1.0);
    updateCoefficient();
    reset();
}

void DelayLinePitchShifter::setSmoothingMs (float ms)
{
    smoothingMs = std::clamp (ms, 0.0f, 500.0f);
    updateCoefficient();
}

void DelayLinePitchShifter::updateCoefficient()
{
    // One-pole glide factor per sample. 5 ms at 44100 Hz is 220.5 samples, giving exp(-1/220.5),
    // about 0.9955; the 0.5 ms floor keeps the divisor above zero when smoothing is 0.
    coefficient = (float)std::exp (-1.0 / (std::max (smoothingMs * 0.001, 0.0005) * std::max (sampleRate, 1.0)));
}

void DelayLinePitchShifter::setTargetCents (float cents) { targetCents = std::clamp (cents, -2400.0f, 2400.0f); }

void DelayLinePitchShifter::reset()
{
    left.fill (0.0f);
    right.fill (0.0f);
    writeIndex = 0;
    phaseA = 0.0;
    phaseB = 0.5;
    currentCents = targetCents;
    tapsRunning = false;
    // No reachable shift is near 1e9, so the first wet sample has to compute the ratio.
    ratioCents = 1e9f;
    ratio = 1.0f;
}

float DelayLinePitchShifter::readTap (const std::array<float, size>& line, double delay) const
{
    double pos = writeIndex - delay;
    while (pos < 0.0)
        pos += size;
    const int i = (int)pos;
    const float t = (float)(pos - i);
    // i - 1 can be -1 and i + 2 can pass the end, so indices wrap both ways. With delays of at
    // least 32 the newest point read stays behind the write index.
    auto at = [&] (int k) { return line[(size_t)(((k % size) + size) % size)]; };
    const float y0 = at (i - 1), y1 = at (i), y2 = at (i + 1), y3 = at (i + 2);
    // Catmull-Rom.
    return y1 + 0.5f * t * (y2 - y0 + t * (2.0f * y0 - 5.0f * y1 + 4.0f * y2 - y3 + t * (3.0f * (y1 - y2) + y3 - y0)));
}

void DelayLinePitchShifter::processSample (float& l, float& r)
{
    currentCents = (1.0f - coefficient) * targetCents + coefficient * currentCents;
    if (targetCents == 0.0f && std::abs (currentCents) < 0.01f)
        currentCents = 0.0f;

    left[(size_t)writeIndex] = l;
    right[(size_t)writeIndex] = r;
    // 544 is 32 + 1024 / 2, the delay at which a tap has full gain, so dry and wet line up in the
    // crossfade.
    const int dryIndex = (writeIndex + size - latencySamples) % size;
    const float dryL = left[(size_t)dryIndex], dryR = right[(size_t)dryIndex];

    const float magnitude = std::abs (currentCents);
    const float w = magnitude <= 0.5f ? 1.0f : magnitude >= 3.0f ? 0.0f : 1.0f - (magnitude - 0.5f) / 2.5f;
    if (w < 1.0f)
    {
        if (!tapsRunning)
        {
            tapsRunning = true;
            phaseA = 0.0;
            phaseB = 0.5;
        }
        if (std::abs (currentCents - ratioCents) >= 0.05f)
        {
            ratioCents = currentCents;
            ratio = std::pow (2.0f, currentCents / 1200.0f);
        }
        float wetL = 0.0f, wetR = 0.0f;
        for (double* phase : { &phaseA, &phaseB })
        {
            const double delay = *phase * 1024.0 + 32.0;
            // The phases stay half a turn apart, so the two gains sum to 1. A phase wraps where
            // its gain is zero, which hides the 1024-sample jump in delay. At ratio 2 the delay
            // shrinks by one sample per sample, so the tap reads at double speed.
            const float gain = (float)(1.0 - std::cos (juce::MathConstants<double>::twoPi * *phase)) * 0.5f;
            wetL += readTap (left, delay) * gain;
            wetR += readTap (right, delay) * gain;
            *phase += (1.0 - ratio) / 1024.0;
            *phase -= std::floor (*phase);
        }
        l = (1.0f - w) * wetL + w * dryL;
        r = (1.0f - w) * wetR + w * dryR;
    }
    else
    {
        tapsRunning = false;
        l = dryL;
        r = dryR;
    }
    writeIndex = (writeIndex + 1) % size;
}

void renderWithDelayLineShifter (juce::AudioBuffer<float>& audio, double sampleRate, const Virodad::PitchContour& contour,
                                 const std::vector<float>& curve, int block)
{
    const int channels = audio.getNumChannels(), n = audio.getNumSamples();
    if (channels <= 0 || n <= 0 || curve.empty() || block <= 0)
        return;
    DelayLinePitchShifter shifter;
    shifter.setSampleRate (sampleRate);
    shifter.setSmoothingMs (5.0f);
    const int frames = (int)std::min (curve.size(), contour.frames.empty() ? curve.size() : contour.frames.size());
    const int hop = std::max (1, contour.hopSize);
    const bool stereo = channels > 1;
    juce::AudioBuffer<float> work (stereo ? 2 : 1, n);
    constexpr int latency = DelayLinePitchShifter::latencySamples;
    for (int j = 0; j < n + latency; ++j)
    {
        const int i = j - latency;
        if (j % block == 0)
        {
            // i is the output position, and the frame centred nearest to it sets the target: with
            // hop 256 and window 2048, i = 2048 gives frame 4.
            const auto k = std::llround (((double)std::max (i, 0) - contour.windowSize / 2.0) / hop);
            shifter.setTargetCents (curve[(size_t)std::clamp<long long> (k, 0, frames - 1)]);
        }
        float l = j < n ? audio.getSample (0, j) : 0.0f;
        float r = j < n ? audio.getSample (stereo ? 1 : 0, j) : 0.0f;
        shifter.processSample (l, r);
        if (i >= 0)
        {
            work.setSample (0, i, l);
            if (stereo)
                work.setSample (1, i, r);
        }
    }
    for (int c = 0; c < work.getNumChannels(); ++c)
        audio.copyFrom (c, 0, work, c, 0, n);
}
