/*
 * Crushes audio in place: a phase accumulator decides when a new input sample is taken, and the
 * taken value is quantised and held until the next one. Settings go from the state into the
 * kernel, and crush copies them from there for a run. With unmodulated settings the buffer is one
 * run; otherwise it is split into sub-blocks whose settings are the means of the ramp segments.
 * Hold phase, step and channel memory carry over from run to run until reset.
 */
#include "effects/processors/BitcrusherEffectProcessor.h"

#include "effects/framework/ModulationSubBlocks.h"

#include <cmath>

namespace
{
// The two thresholds lie a factor of four apart, about 12 dB, so a level hovering around one of
// them does not switch a channel between silence and sound again and again.
constexpr float silenceBelow = 1.0f / 65536.0f; // 2^-16
constexpr float soundAbove = 1.0f / 16384.0f;   // 2^-14
} // namespace

BitcrusherEffectProcessor::BitcrusherEffectProcessor()
{
    // The positions in ramps are fixed: processBlock reads bit depth, rate, noise and jitter as 0
    // to 3.
    ramps[0] = addModulatableParameter ("bitDepth", state.bitDepth.data(), 1.0f, 16.0f, 0);
    ramps[1] = addModulatableParameter ("sampleRate", state.sampleRate.data(), 1000.0f, 48000.0f, 0);
    ramps[2] = addModulatableParameter ("noise", state.noise.data(), 0.0f, 1.0f, 0);
    ramps[3] = addModulatableParameter ("jitter", state.jitter.data(), 0.0f, 1.0f, 0);
}

void BitcrusherEffectProcessor::updateFromState()
{
    kernel.bits = juce::jlimit (1.0f, 16.0f, state.bitDepth.load());
    kernel.holdRate = juce::jlimit (1000.0f, 48000.0f, state.sampleRate.load());
    kernel.noise = juce::jlimit (0.0f, 1.0f, state.noise.load());
    kernel.jitter = juce::jlimit (0.0f, 1.0f, state.jitter.load());
    // This setting has no ramp, so the value set here holds for all sub-blocks.
    kernel.antiAlias = state.preventAliasing;
}

void BitcrusherEffectProcessor::prepareToPlay (double rate, int)
{
    sampleRate = rate;
    reset();
    updateFromState();
}

void BitcrusherEffectProcessor::reset()
{
    for (auto& c : channels)
        c = {};
    // Phase 1 makes the very first sample a taken one, which also computes a step. From phase 0
    // with step 0 the phase would never reach 1.
    holdPhase = 1.0f;
    holdStep = 0.0f;
    filterWasOn = false;
}

void BitcrusherEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    updateFromState();
    const auto plan = planSubBlocks ({ramps[0], ramps[1], ramps[2], ramps[3]});
    if (plan.count <= 1)
    {
        crush (buffer);
        return;
    }
    forEachSubBlock (buffer, plan.count,
                     [this] (juce::AudioBuffer<float>& part, int j)
                     {
                         // A parameter without an active ramp keeps its live value, so modulating
                         // one of them leaves the others as they are.
                         const auto value = [j] (const ParameterRamp* r, float live)
                         { return modulated (r) ? segmentMean (r, j) : live; };
                         kernel.bits = juce::jlimit (1.0f, 16.0f, value (ramps[0], state.bitDepth));
                         kernel.holdRate = juce::jlimit (1000.0f, 48000.0f, value (ramps[1], state.sampleRate));
                         kernel.noise = juce::jlimit (0.0f, 1.0f, value (ramps[2], state.noise));
                         kernel.jitter = juce::jlimit (0.0f, 1.0f, value (ramps[3], state.jitter));
                         crush (part);
                     });
}

void BitcrusherEffectProcessor::crush (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels(), n = buffer.getNumSamples();
    if (numChannels == 0 || n == 0)
        return;
    const double sr = sampleRate;
    // One reading of the settings per run, so a state arriving mid-run cannot split it.
    const float bits = kernel.bits, holdRate = kernel.holdRate, noise = kernel.noise, jitter = kernel.jitter;
    const bool antiAlias = kernel.antiAlias;
    const double top = std::max (sr, 1000.0);
    // A hold rate of 48000 means no reduction, even at higher sample rates: at 96 kHz, g becomes
    // 96000 rather than 48000.
    const double g = holdRate >= 48000.0f ? top : holdRate < 1000.0f ? 1000.0 : std::min (top, (double)holdRate);
    // The phase advance per sample. A 5000 Hz hold at 44100 Hz gives 0.113, a hold of about 8.8
    // samples.
    const float l = sr > 0.0 ? juce::jlimit (0.0f, 1.0f, (float)(g / sr)) : 1.0f;
    const bool reducing = sr > 0.0 && g < sr;

    const bool filterOn = antiAlias && reducing;
    // One-pole low-pass coefficient with its cutoff at half the hold rate, kept below half the
    // sample rate. For 5000 Hz at 44100 Hz the cutoff is 2500 Hz and m is about 0.30.
    const float m =
        filterOn ? (float)(1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * std::min (0.5 * g, 0.49 * sr) / sr))
                 : 0.0f;
    const int tracked = std::min (numChannels, maxTrackedChannels);
    if (filterOn)
        for (int c = 0; c < tracked; ++c)
        {
            auto& ch = channels[(size_t)c];
            // The filter feeds on its own last value, so a NaN or infinity would otherwise stay in
            // it for good.
            if (!std::isfinite (ch.filter))
                ch.filter = 0.0f;
            // A filter that has just been switched on starts at the current input instead of
            // gliding there from an old value.
            if (!filterWasOn)
                ch.filter = buffer.getSample (c, 0);
        }
    filterWasOn = filterOn;

    // Steps on each side of zero: 8 bits give 2^7 = 128, and 1 bit gives 1, leaving only the
    // outputs -0.5 and 0.5 besides silence.
    const float levels = std::pow (2.0f, std::round (juce::jlimit (1.0f, 16.0f, bits)) - 1.0f);
    // Up to 4 bits the dither spans one quantiser step (1/8 at 4 bits); from 5 bits on, the floor
    // of 1/12 is larger and applies.
    const float dither = noise > 0.0f ? std::max (1.0f / 12.0f, 1.0f / levels) * noise : 0.0f;

    const auto quantise = [levels] (float x)
    {
        // Values land in the middle of a step: with 128 levels, 0.3 becomes floor (38.4) = 38 and
        // then 38.5/128 = 0.3008. No step is centred on zero, which is why near-silence needs its
        // own case below.
        const float q = juce::jlimit (-levels, levels - 1.0f, std::floor (juce::jlimit (-1.0f, 1.0f, x) * levels));
        return std::abs (x) < silenceBelow ? 0.0f : (q + 0.5f) / levels;
    };

    float* const* data = buffer.getArrayOfWritePointers();
    float t = holdPhase;
    float step = holdStep;
    for (int j = 0; j < n; ++j)
    {
        const bool take = t >= 1.0f;
        float u = 0.0f;
        if (take)
        {
            // Keeping the fraction preserves the average rate: a step of 0.4 gives holds of 3 and
            // 2 samples in turn, 2.5 on average.
            t -= std::floor (t);
            // The difference of two uniform numbers has a triangular spread around zero. The
            // tracked channels share this one value.
            if (dither > 0.0f)
                u = (random.nextFloat() - random.nextFloat()) * dither;
            if (jitter == 0.0f || l == 1.0f)
                step = l;
            else
            {
                const float period = 1.0f / std::max (l, 1.0e-6f);
                const float jittered = period + (2.0f * random.nextFloat() - 1.0f) * jitter * period;
                // A hold can't be shorter than one sample. With a period of 8 and full jitter, the
                // length varies between 1 and 16 samples.
                step = juce::jlimit (0.0f, 1.0f, 1.0f / std::max (jittered, 1.0f));
            }
        }
        for (int c = 0; c < tracked; ++c)
        {
            auto& ch = channels[(size_t)c];
            float x = data[c][j];
            if (filterOn)
            {
                // The filter runs on each sample, not only on taken ones, or its cutoff would
                // depend on the hold rate.
                ch.filter += (x - ch.filter) * m;
                x = ch.filter;
            }
            if (take)
            {
                // Both threshold tests use the input before dither, so the added noise can neither
                // wake a silent channel nor keep one awake.
                if (ch.silent)
                {
                    ch.held = 0.0f;
                    if (std::abs (x) >= soundAbove)
                    {
                        ch.silent = false;
                        ch.held = quantise (x + u);
                    }
                }
                else if (std::abs (x) < silenceBelow)
                {
                    ch.silent = true;
                    ch.held = 0.0f;
                }
                else
                    ch.held = quantise (x + u);
            }
            data[c][j] = ch.held;
        }
        t += step;
    }
    holdPhase = t;
    holdStep = step;

    // Channels past the tracked ones: the same step, no dither or jitter, state fresh each block.
    for (int c = tracked; c < numChannels; ++c)
    {
        float phase = 1.0f, held = 0.0f, filter = buffer.getSample (c, 0);
        bool silent = true;
        for (int j = 0; j < n; ++j)
        {
            float x = data[c][j];
            if (filterOn)
            {
                filter += (x - filter) * m;
                x = filter;
            }
            if (phase >= 1.0f)
            {
                phase -= std::floor (phase);
                if (silent)
                {
                    held = 0.0f;
                    if (std::abs (x) >= soundAbove)
                    {
                        silent = false;
                        held = quantise (x);
                    }
                }
                else if (std::abs (x) < silenceBelow)
                {
                    silent = true;
                    held = 0.0f;
                }
                else
                    held = quantise (x);
            }
            data[c][j] = held;
            phase += l;
        }
    }
}
