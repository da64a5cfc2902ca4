/*
 * Sweeps four all-pass stages per channel with a smoothed, skewed sine and mixes the result with
 * the input. prepare sets the sample-rate coefficients and resets; process then carries phase,
 * smoothers and filter memories from one block to the next. For each sample the controls glide
 * first, then the LFO moves, then the channels are filtered. A call with run false changes neither
 * audio nor state.
 */
#include "effects/dsp/UniVibeKernel.h"

#include <cmath>

namespace
{
constexpr float twoPi = 6.28318530717958647692f;
constexpr std::array<float, 4> stageBase{1060.0f, 723.0f, 338.0f, 159.0f};
constexpr std::array<float, 4> stageSpread{1.0f, 0.9f, 0.75f, 0.58f};

// The share of the remaining distance covered per sample: 10 ms at 48000 Hz gives about 0.0021.
float coefficient (double seconds, double sr) noexcept
{
    return (float)(1.0 - std::exp (-1.0 / (seconds * sr)));
}
} // namespace

float UniVibeKernel::photocellShape (float x) noexcept
{
    // The ends -1 and 1 stay put while 0 falls to about -0.24, so the sweep lingers low. The floor
    // at 0 keeps pow from a negative base, which would give NaN.
    return 2.0f * std::pow (juce::jmax (0.0f, 0.5f * x + 0.5f), 1.4f) - 1.0f;
}

void UniVibeKernel::prepare (double sr)
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    fast = coefficient (0.01, sampleRate);
    medium = coefficient (0.02, sampleRate);
    slow = coefficient (0.03, sampleRate);
    reset();
}

void UniVibeKernel::reset()
{
    for (auto& c : channels)
        c = {};
    phase = 0.0f;
    drift = driftTarget = 0.0f;
    driftCounter = 0;
    depthSmoothed = 0.7f;
    intensitySmoothed = 0.5f;
    volumeSmoothed = 0.7f;
    vintageSmoothed = 0.0f;
    // A fixed seed makes the drift and hiss repeat after each reset.
    random = 12345u;
    firstBlock = true;
}

float UniVibeKernel::nextNoise (float scale) noexcept
{
    // The unsigned product wraps at 2^32 by definition; read as signed and divided by 2^31 it lies
    // within -1..1 before scaling.
    random = random * 1664525u + 1013904223u;
    return (float)(std::int32_t)random * (1.0f / 2147483648.0f) * scale;
}

void UniVibeKernel::process (juce::AudioBuffer<float>& buffer, int start, int n, int mode, float speed, float depth,
                             float intensity, float width, float volume, float vintage, bool run)
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    if (!run || n <= 0 || numChannels == 0)
        return;
    // Phase offset of the second channel in cycles: a width of 1 puts it a quarter cycle ahead.
    const float o = 0.25f * width;
    // The first block after a reset takes the controls and photocells at their targets, so nothing
    // audibly glides in from the defaults.
    if (firstBlock)
    {
        depthSmoothed = depth;
        intensitySmoothed = intensity;
        volumeSmoothed = volume;
        vintageSmoothed = vintage;
        channels[0].photocell = photocellShape (std::sin (twoPi * phase)) * depth;
        channels[1].photocell = photocellShape (std::sin (twoPi * (phase + o - std::floor (phase + o)))) * depth;
        firstBlock = false;
    }
    buffer.setNotClear();

    const auto sr = (float)sampleRate;
    const int driftPeriod = std::max (1, (int)(0.05 * sampleRate));
    for (int i = start; i < start + n; ++i)
    {
        intensitySmoothed += (intensity - intensitySmoothed) * fast;
        volumeSmoothed += (volume - volumeSmoothed) * fast;
        depthSmoothed += (depth - depthSmoothed) * medium;
        vintageSmoothed += (vintage - vintageSmoothed) * slow;
        const float v = vintageSmoothed;
        const bool vintageOn = v > 0.001f;

        if (vintageOn)
        {
            // A new drift target is drawn every 50 ms and approached slowly; at full vintage it
            // bends the speed by at most 20%.
            if (++driftCounter >= driftPeriod)
            {
                driftCounter = 0;
                driftTarget = nextNoise (0.2f * v);
            }
            drift += (driftTarget - drift) * 0.001f;
        }
        else
            drift = 0.0f;

        const float u = (1.0f + drift) * speed;
        phase += u / sr;
        phase -= std::floor (phase);

        const float raw[2] = {photocellShape (std::sin (twoPi * phase)) * depthSmoothed,
                              photocellShape (std::sin (twoPi * std::fmod (phase + o, 1.0f))) * depthSmoothed};
        float lfo[2];
        for (size_t c = 0; c < 2; ++c)
        {
            auto& cell = channels[c].photocell;
            // The coefficient depends on direction: 30 ms towards a higher value, 20 ms towards a
            // lower one.
            cell += (raw[c] - cell) * (raw[c] > cell ? slow : medium);
            lfo[c] = cell;
        }
        float noise[2] = {0.0f, 0.0f};
        if (vintageOn)
        {
            // Faster sweeps lose depth: full vintage at a speed of 4 leaves 0.8 of it, and from 8
            // upwards 0.6.
            const float loss = 1.0f - 0.4f * v * std::min (u / 8.0f, 1.0f);
            lfo[0] *= loss;
            lfo[1] *= loss;
            noise[0] = nextNoise (0.002f * v);
            noise[1] = nextNoise (0.002f * v);
        }

        const float jump = 1.0f + 5.0f * intensitySmoothed;
        for (int c = 0; c < numChannels; ++c)
        {
            auto& ch = channels[(size_t)c];
            auto* data = buffer.getWritePointer (c);
            const float x = data[i] + noise[c];
            float y = x;
            for (size_t k = 0; k < 4; ++k)
            {
                // With intensity 0.5 the jump is 3.5, so an LFO value of 0.5 moves the first stage
                // from 1060 to 2915 Hz. The floor of 0.1 keeps the frequency positive on deep
                // downward swings.
                const float f = std::max (0.1f, 1.0f + stageSpread[k] * lfo[c] * jump) * stageBase[k];
                // Staying below half the sample rate keeps tan short of its pole.
                const float g = std::tan (std::min (0.49f * sr, f) * 3.14159265f / sr);
                const float a = (g - 1.0f) / (g + 1.0f);
                const float in = y;
                // A first-order all-pass with one state: level is unchanged at every frequency,
                // only phase turns.
                y = a * in + ch.s[k];
                ch.s[k] = in - a * y;
            }
            if (vintageOn)
            {
                // The high-cut falls from 20000 Hz to 1500 Hz as vintage goes from 0 to 1.
                const float fc = 20000.0f - 18500.0f * v;
                const float coeff = (1.0f / sr) / (1.0f / (twoPi * fc) + 1.0f / sr);
                ch.lowPass += coeff * (y - ch.lowPass);
                y = ch.lowPass;
            }
            // A DC blocker: constant input cancels in the difference and the remainder decays by
            // 0.995 per sample.
            const float z = y - ch.dcIn + 0.995f * ch.dcOut;
            ch.dcIn = y;
            ch.dcOut = z;
            // Mode 1 outputs the shifted signal alone; other modes add the input, and cancellation
            // between the two makes the notches.
            data[i] = (mode == 1 ? z : 0.6f * x + 0.4f * z) * volumeSmoothed;
        }
    }
    reportedPhase.store (phase, std::memory_order_relaxed);
    reportedDisplay.store (photocellShape (std::sin (twoPi * phase)) * 0.5f + 0.5f, std::memory_order_relaxed);
    reportedSpeed.store (speed, std::memory_order_relaxed);
}
