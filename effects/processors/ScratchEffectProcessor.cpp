/*
 * Writes the input into a circular buffer and replaces the output with what a variable-rate read
 * head finds there, plus synthesized grit and a squeak. Controls arrive through atomics and are
 * taken at the start of processBlock, which limits the rate so that the read head stays behind the
 * write head by less than the whole ring. The distance between the heads is published at the end
 * of the block. prepareToPlay has to size the rings first; with empty rings, processBlock leaves
 * the buffer untouched.
 */
#include "effects/processors/ScratchEffectProcessor.h"

#include "Common/JsonReaders.h"

#include <cmath>

namespace
{
constexpr float twoPi = 6.28318530717958647692f;

// Coefficient of a one-pole low-pass from its cutoff, as t / (t + RC). For 1400 Hz at 48000 Hz it
// is about 0.155.
float onePole (double fc, double sr) noexcept
{
    const double t = 1.0 / sr;
    return (float)juce::jlimit (0.0, 1.0, t / (t + 1.0 / (2.0 * 3.14159265358979323846 * fc)));
}
} // namespace

ScratchState ScratchState::fromVar (const juce::var& v)
{
    ScratchState s;
    s.enabled = Virodad::readJsonBool (v, "enabled", true);
    return s;
}

juce::var ScratchState::toVar() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("enabled", enabled);
    return juce::var (o);
}

void ScratchEffectProcessor::prepareToPlay (double sr, int)
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    ringL.assign ((size_t)(10.0 * sampleRate), 0.0f);
    ringR.assign ((size_t)(10.0 * sampleRate), 0.0f);
    writeIndex = 0;
    readPosition = 0.0;
    primed = false;
    low220 = band = low1400 = gritLevel = 0.0f;
    burstLevel = burstPhase = burstSmoothed = muteSmoothed = 0.0f;
    a220 = onePole (220.0, sampleRate);
    a3200 = onePole (3200.0, sampleRate);
    a1400 = onePole (1400.0, sampleRate);
}

void ScratchEffectProcessor::reset()
{
    std::fill (ringL.begin(), ringL.end(), 0.0f);
    std::fill (ringR.begin(), ringR.end(), 0.0f);
    writeIndex = 0;
    readPosition = 0.0;
    primed = false;
    low220 = band = low1400 = 0.0f;
    burstSmoothed = 0.0f;
    playbackRate.store (1.0f);
    touch.store (0.0f);
    intensity.store (0.0f);
    burstTrigger.store (0.0f);
    lagFraction.store (0.0f);
}

void ScratchEffectProcessor::setHandInput (float newTouch, float newIntensity, bool trigger)
{
    touch.store (std::isfinite (newTouch) ? juce::jlimit (0.0f, 1.0f, newTouch) : 0.0f);
    intensity.store (std::isfinite (newIntensity) ? juce::jlimit (0.0f, 1.0f, newIntensity) : 0.0f);
    // Only ever raises the trigger; processBlock lowers it, so a later call without a trigger
    // can't cancel a burst that is waiting.
    if (trigger)
        burstTrigger.store (1.0f);
}

void ScratchEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples(), channels = buffer.getNumChannels();
    const int size = (int)ringL.size();
    if (n == 0 || channels == 0 || size == 0)
        return;
    const auto N = (double)size;

    // The read position indexes the rings directly, so it has to be finite and within 0 to N
    // before the loop starts.
    if (!std::isfinite (readPosition) || readPosition < 0.0 || readPosition >= N)
        readPosition = writeIndex;
    if (writeIndex < 0 || writeIndex >= size)
        writeIndex = 0;
    // Handled before the primed check, so that the read head is placed on the write head again in
    // the same block.
    if (resetRequest.exchange (false))
    {
        std::fill (ringL.begin(), ringL.end(), 0.0f);
        std::fill (ringR.begin(), ringR.end(), 0.0f);
        writeIndex = 0;
        readPosition = 0.0;
        primed = false;
        lagFraction.store (0.0f);
    }
    if (!primed)
    {
        primed = true;
        readPosition = writeIndex;
    }

    float v = playbackRate.load();
    v = std::isfinite (v) ? juce::jlimit (-8.0f, 8.0f, v) : 1.0f;
    double lag = writeIndex - readPosition;
    if (lag < 0.0)
        lag += N;
    // Above normal speed the head gains (v - 1) * n samples per block, so the rate is capped to
    // stop 64 samples short of the write head: a lag of 1088 with n = 512 allows at most 3. Below
    // normal speed the same margin guards the far end of the ring.
    if (v > 1.0f)
        v = std::min (v, (float)(1.0 + std::max (lag - 64.0, 0.0) / n));
    else if (v < 1.0f)
        v = std::max (v, (float)(1.0 - std::max (N - 64.0 - lag, 0.0) / n));

    const float t = touch.load(), k = intensity.load();
    if (burstTrigger.exchange (0.0f) > 0.5f)
        burstLevel = 1.0f;

    const float held = (t > 0.5f && std::abs (v) < 0.02f) ? 1.0f : 0.0f;
    const float delta = std::abs (v - 1.0f);
    // Grit grows with the deviation from normal speed, from none at 0.03 to full at 0.45, along a
    // smooth curve. A rate of 1.24 gives w = 0.5 and a curve value of 0.5.
    const float w = juce::jlimit (0.0f, 1.0f, (delta - 0.03f) / 0.42f);
    const float o = juce::jlimit (0.0f, 1.0f, (0.22f + 0.78f * k) * t);
    const float target = w * w * (3.0f - 2.0f * w) * o;
    // The fade is up to 64 samples wide and vanishes at normal speed, where the head may sit right
    // on the write position and must not be silenced.
    const float edge = std::min (10.0f * delta, 1.0f) * 64.0f;
    const float drive = 1.0f + 7.0f * k;
    // Keeps the grit filters running after the target reaches zero, until the level has faded out.
    const bool gritRuns = target > 0.0f || gritLevel >= 1.0e-6f;
    if (!gritRuns)
        gritLevel = 0.0f;

    buffer.setNotClear();
    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    for (int i = 0; i < n; ++i)
    {
        const float inL = left[i], inR = right != nullptr ? right[i] : inL;
        // The input is stored before the read, so with no lag the head plays the current sample.
        ringL[(size_t)writeIndex] = inL;
        ringR[(size_t)writeIndex] = inR;

        const auto base = (int)std::floor (readPosition);
        const int next = base + 1 >= size ? 0 : base + 1;
        const auto frac = (float)(readPosition - base);
        const float pL = ringL[(size_t)base] + (ringL[(size_t)next] - ringL[(size_t)base]) * frac;
        const float pR = ringR[(size_t)base] + (ringR[(size_t)next] - ringR[(size_t)base]) * frac;

        // The newest and oldest samples meet at the write position; fading on both sides of it
        // hides the jump.
        double d = writeIndex - readPosition;
        if (d < 0.0)
            d += N;
        float e = 1.0f;
        if (edge > 0.5f)
        {
            if (d < edge)
                e = (float)(d / edge);
            else if (d > N - edge)
                e = (float)((N - d) / edge);
        }
        e = juce::jlimit (0.0f, 1.0f, e);

        // The mute closes faster than it opens.
        muteSmoothed += (held - muteSmoothed) * (muteSmoothed < held ? 0.085f : 0.03f);

        float grit = 0.0f;
        if (gritRuns)
        {
            gritLevel += (target - gritLevel) * (gritLevel < target ? 0.012f : 0.045f);
            const float x = 0.5f * (inL + inR);
            low220 += (x - low220) * a220;
            band += ((x - low220) - band) * a3200;
            const float y = std::tanh (drive * band);
            low1400 += (y - low1400) * a1400;
            // Grit comes from the live input, not the ring. Intensity moves the mix from the full
            // saturated band to its part above the 1400 Hz filter.
            grit = ((1.0f - k) * y + 2.0f * k * (y - low1400)) * 0.42f * gritLevel;
        }

        float burst = 0.0f;
        if (burstLevel > 6.0e-4f)
        {
            burstPhase += twoPi * (1300.0f + 2600.0f * burstLevel) / (float)sampleRate;
            if (burstPhase >= twoPi)
                burstPhase -= twoPi;
            const float s = std::sin (burstPhase);
            burstSmoothed += (s - burstSmoothed) * 0.23f;
            burst = 0.1f * burstLevel * burstLevel * std::sin (0.35f * burstPhase) +
                    0.3f * burstLevel * (s - burstSmoothed);
            // The level also sets the pitch, which falls from 3900 Hz towards 1300 Hz. At 0.986
            // per sample, the burst ends after about 527 samples, 11 ms at 48000 Hz.
            burstLevel *= 0.986f;
        }

        const float g = (1.0f - muteSmoothed) * e;
        left[i] = (grit + pL + burst) * g;
        if (right != nullptr)
            right[i] = (grit + pR + burst) * g;

        if (++writeIndex >= size)
            writeIndex = 0;
        readPosition += v;
        if (readPosition >= N)
            readPosition -= N;
        else if (readPosition < 0.0)
        {
            // Adding N to a tiny negative position can round to exactly N, which would index past
            // the ring; hence the second test.
            readPosition += N;
            if (readPosition >= N)
                readPosition = 0.0;
        }
    }
    double lagNow = writeIndex - readPosition;
    if (lagNow < 0.0)
        lagNow += N;
    lagFraction.store (juce::jlimit (0.0f, 1.0f, (float)(lagNow / N)));
}
