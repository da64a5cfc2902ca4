/*
 * Runs a buffer in place through a swept all-pass chain, a swept delay line, or the first into the
 * second, and mixes the result equally with the input. One phase accumulator drives both channels,
 * the second reading the triangle ahead by an offset set from `width`. prepare derives the
 * smoothing coefficients from the sample rate and must run before process; filter, delay and
 * DC-blocker state carries over between blocks until reset.
 */
#include "effects/dsp/PhaserKernel.h"

#include "effects/dsp/ModulationShapes.h"

#include <cmath>

namespace
{
float smoothing (double seconds, double sr) noexcept
{
    return (float)(1.0 - std::exp (-1.0 / (seconds * sr)));
}

// Reaches exactly ±1 at y = ±3 (3 · 36 / 108) and keeps growing beyond, so callers clamp to ±3
// first to bound the feedback.
float saturate (float y) noexcept
{
    return y * (y * y + 27.0f) / (9.0f * y * y + 27.0f);
}

// A natural logarithm, to match the exp in sweepFrequency: at 44.1 kHz it is ln(8000 / 200) ≈
// 3.69.
double sweepOctaves (double sr) noexcept
{
    return std::log (std::min (0.45 * sr, 8000.0) / 200.0);
}
} // namespace

// Exponential around a fixed midpoint: at 44.1 kHz and full depth, t = -1, 0, 1 gives 200, about
// 1265 and 8000 Hz, while depth 0 rests at 1265.
double PhaserKernel::sweepFrequency (float t, float depth, double sr) noexcept
{
    return 200.0 * std::exp ((t * depth + 1.0) * 0.5 * sweepOctaves (sr));
}

float PhaserKernel::flangerDelay (float t, float depth, double sr) noexcept
{
    const double shortest = 0.0005 * sr, longest = 0.007 * sr;
    // The limits keep both interpolation points within the 2048-sample line and behind the sample
    // about to be written.
    return juce::jlimit (1.0f, 2046.0f, (float)((t * depth + 1.0) * (longest - shortest) * 0.5 + shortest));
}

float PhaserKernel::stageCoefficient (double f, int k, double sr) noexcept
{
    // Each stage sits 15% above the one before; the cap below half the sample rate keeps the
    // tangent finite.
    const double fk = std::min (0.49 * sr, f * std::pow (1.15, k));
    const double g = std::tan (fk * 3.14159265358979323846 / sr);
    return (float)((g - 1.0) / (g + 1.0));
}

void PhaserKernel::prepare (double sr)
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    frequencyCoefficient = smoothing (0.002, sampleRate);
    depthCoefficient = smoothing (0.02, sampleRate);
    feedbackCoefficient = smoothing (0.005, sampleRate);
    dcCoefficient = (float)std::exp (-2.0 * 3.14159265358979323846 * 20.0 / sampleRate);
    reset();
}

void PhaserKernel::reset()
{
    for (auto& c : channels)
    {
        c.s.fill (0.0f);
        c.line.fill (0.0f);
        c.last = c.dcIn = c.dcOut = 0.0f;
        c.frequency = c.target = 1000.0f;
    }
    writeIndex = 0;
    phase = 0.0;
    depthSmoothed = 0.5f;
    feedbackSmoothed = 0.3f;
    firstBlock = true;
}

void PhaserKernel::process (juce::AudioBuffer<float>& buffer, int mode, float rateHz, float depth, float feedback,
                            int stages, float width)
{
    const int n = buffer.getNumSamples();
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    if (n == 0 || numChannels == 0)
        return;
    const int stageCount = juce::jlimit (1, 12, stages);
    const float fb = std::isfinite (feedback) ? juce::jlimit (-0.95f, 0.95f, feedback) : 0.0f;
    const float d = std::isfinite (depth) ? juce::jlimit (0.0f, 1.0f, depth) : 0.5f;
    // The first block after a reset starts at its own settings instead of gliding from the
    // defaults.
    if (firstBlock)
    {
        depthSmoothed = d;
        feedbackSmoothed = fb;
        firstBlock = false;
    }

    const bool flanger = mode == 1 || mode == 2, phaser = mode == 0 || mode == 2;
    const float offset = 0.25f * (std::isfinite (width) ? juce::jlimit (0.0f, 1.0f, width) : 0.5f);
    const double increment = std::isfinite (rateHz) ? rateHz / sampleRate : 0.0;

    for (int i = 0; i < n; ++i)
    {
        phase += increment;
        if (phase >= 1.0)
            phase -= std::floor (phase);
        float phaseR = (float)phase + offset;
        if (phaseR >= 1.0f)
            phaseR -= 1.0f;
        const float tri[2] = {ModulationShapes::triangle ((float)phase), ModulationShapes::triangle (phaseR)};
        depthSmoothed += (d - depthSmoothed) * depthCoefficient;
        feedbackSmoothed += (fb - feedbackSmoothed) * feedbackCoefficient;
        // Sample 0 of a block refreshes the coefficients, so a raised stage count does not run on
        // ones left unset.
        const bool update = phaser && (i % 16) == 0;

        for (int c = 0; c < numChannels; ++c)
        {
            auto& ch = channels[(size_t)c];
            auto* data = buffer.getWritePointer (c);
            const float x = data[i];
            const float t = tri[c];
            float v = x;
            if (phaser)
            {
                if (update)
                    ch.target = (float)sweepFrequency (t, depthSmoothed, sampleRate);
                ch.frequency += (ch.target - ch.frequency) * frequencyCoefficient;
                if (update)
                    for (int k = 0; k < stageCount; ++k)
                        ch.a[(size_t)k] = stageCoefficient (ch.frequency, k, sampleRate);
                // Feedback uses the chain's output from the previous sample, as the current one is
                // not known yet.
                v = x + feedbackSmoothed * saturate (juce::jlimit (-3.0f, 3.0f, ch.last));
                for (int k = 0; k < stageCount; ++k)
                {
                    const float y = ch.a[(size_t)k] * v + ch.s[(size_t)k];
                    ch.s[(size_t)k] = v - ch.a[(size_t)k] * y;
                    v = y;
                }
                ch.last = v;
            }
            if (flanger)
            {
                const float delay = flangerDelay (t, depthSmoothed, sampleRate);
                float position = (float)writeIndex - delay;
                if (position < 0.0f)
                    position += 2048.0f;
                const auto base = (int)std::floor (position);
                const float frac = position - (float)base;
                const float a = ch.line[(size_t)(base & 2047)], b = ch.line[(size_t)((base + 1) & 2047)];
                const float r = a + (b - a) * frac;
                // Written after the read, so the line still held its old content there. Feedback
                // enters here only in mode 1; in mode 2 it already circulates through the all-pass
                // chain.
                ch.line[(size_t)writeIndex] =
                    v + (mode == 1 ? feedbackSmoothed * saturate (juce::jlimit (-3.0f, 3.0f, r)) : 0.0f);
                v = r;
            }
            // A one-pole DC blocker at about 20 Hz, on the wet path only.
            const float y = v - ch.dcIn + dcCoefficient * ch.dcOut;
            ch.dcIn = v;
            ch.dcOut = y;
            data[i] = 0.5f * y + 0.5f * x;
        }
        writeIndex = (writeIndex + 1) & 2047;
    }
    buffer.setNotClear();

    reportedPhase.store ((float)phase, std::memory_order_relaxed);
    reportedFrequency[0].store (channels[0].frequency, std::memory_order_relaxed);
    reportedFrequency[1].store (numChannels > 1 ? channels[1].frequency : channels[0].frequency,
                                std::memory_order_relaxed);
}
