/*
 * Finds a makeup gain by running fresh processors over a probe signal and comparing output levels.
 * The probe is either captured input or a synthetic signal scaled to a known level; a reference
 * state sets the target, and candidate gains are then measured against it. Levels are floored at
 * -60 dB, and that floor doubles as the result for silence and failure, so the search stops when
 * it meets it.
 */
#include "effects/dsp/LevelMatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace LevelMatch
{
namespace
{
float roundToTenth (float db)
{
    // For example 12.34 becomes 123.4, then 123, then 12.3; results outside 0..40 are clamped.
    return std::clamp (std::round (db * 10.0f) / 10.0f, 0.0f, 40.0f);
}
} // namespace

float rmsLevelDb (const juce::AudioBuffer<float>& buffer, int fromSample)
{
    const int from = std::max (fromSample, 0);
    const int samples = buffer.getNumSamples() - from;
    const int channels = buffer.getNumChannels();
    if (samples <= 0 || channels <= 0)
        return -60.0f;
    double sum = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        const float* d = buffer.getReadPointer (c);
        for (int i = from; i < buffer.getNumSamples(); ++i)
            sum += (double)d[i] * d[i];
    }
    const double mean = sum / ((double)samples * channels);
    // The negated comparison catches NaN as well as 0, which would break the logarithm.
    if (!(mean > 0.0) || !std::isfinite (mean))
        return -60.0f;
    return (float)std::max (10.0 * std::log10 (mean), -60.0);
}

void makeProbeSignal (juce::AudioBuffer<float>& out, double sampleRate)
{
    const double sr = sampleRate > 0.0 ? sampleRate : 48000.0;
    const int n = std::max (1, (int)std::lround (sr));
    out.setSize (2, n);
    uint32_t s = 625341585u;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // Unsigned overflow wraps by definition, and the fixed seed makes each run produce the
        // same noise. The top 24 bits are then scaled to -1 up to just below 1.
        s = s * 1664525u + 1013904223u;
        const float e = (float)(s >> 8) * (1.0f / 8388608.0f) - 1.0f;
        // Three one-pole low-passes with different corners, summed with some of the raw noise,
        // approximate a pink spectrum.
        b1 = 0.963f * b1 + 0.2965164f * e;
        b0 = 0.99765f * b0 + 0.099046f * e;
        b2 = 0.57f * b2 + 1.0526913f * e;
        const float pink = (b1 + b0 + b2 + 0.1848f * e) * 0.25f;
        const double t = i / sr;
        // Phase climbs from 0 to 1 four times a second, so the envelope restarts at 1 and decays
        // to about 0.0001 within each pulse.
        const double phase = 4.0 * t - std::floor (4.0 * t);
        const float envelope = (float)std::exp (-9.0 * phase);
        const float sine = (float)std::sin (t * 345.57519189487726);
        const float left = (envelope * 1.6f + 0.25f) * pink + 0.35f * sine;
        out.setSample (0, i, left);
        out.setSample (1, i, 0.9f * left + 0.1f * pink);
    }
    // A measured -12 dB gives an exponent of -0.3, a gain of about 0.5.
    const float exponent = (-18.0f - rmsLevelDb (out, 0)) / 20.0f;
    out.applyGain (exponent <= -100.0f ? 0.0f : std::pow (10.0f, exponent));
}

void chooseProbeSignal (juce::AudioBuffer<float>& out, juce::AudioBuffer<float>&& captured, bool useCaptured,
                        double& sampleRate)
{
    // The rate is passed by reference, so the caller also receives this fallback and can measure
    // at the same rate.
    if (sampleRate <= 0.0)
        sampleRate = 48000.0;
    if (useCaptured && captured.getNumSamples() > 0 && rmsLevelDb (captured, 0) > -50.0f)
        out = std::move (captured);
    else
        makeProbeSignal (out, sampleRate);
    // The captured buffer ends up empty whichever signal was chosen.
    captured.setSize (0, 0);
}

float measureProcessedLevelDb (const ProcessorFactory& factory, const juce::var& state,
                               const juce::AudioBuffer<float>& probe, double sampleRate)
{
    auto processor = factory ? factory() : nullptr;
    const int length = probe.getNumSamples();
    if (processor == nullptr || length <= 0 || sampleRate <= 0.0)
        return -60.0f;

    constexpr int blockSize = 512;
    processor->setState (state);
    processor->prepareToPlay (sampleRate, blockSize);
    // Leaves the first quarter second out of the level so that start-up behaviour weighs less:
    // 12000 samples at 48 kHz. The length - 1 limit keeps at least one sample to measure in a
    // short probe.
    const int skip = std::min ((int)std::lround (sampleRate * 0.25), length - 1);
    const int channels = std::max (probe.getNumChannels(), 1);
    juce::AudioBuffer<float> work (channels, blockSize);
    double sum = 0.0;
    juce::int64 count = 0;
    for (int start = 0; start < length; start += blockSize)
    {
        const int run = std::min (blockSize, length - start);
        for (int c = 0; c < channels; ++c)
        {
            if (c < probe.getNumChannels() && !probe.hasBeenCleared())
                work.copyFrom (c, 0, probe, c, start, run);
            else
                work.clear (c, 0, run);
        }
        juce::AudioBuffer<float> view (work.getArrayOfWritePointers(), channels, 0, run);
        processor->processBlock (view);
        for (int c = 0; c < channels; ++c)
        {
            const float* d = view.getReadPointer (c);
            // With skip at 12000, the block starting at 11776 counts from sample 224; earlier
            // blocks are processed but not counted.
            for (int i = std::max (0, skip - start); i < run; ++i)
            {
                sum += (double)d[i] * d[i];
                ++count;
            }
        }
    }
    if (count <= 0 || !(sum > 0.0) || !std::isfinite (sum))
        return -60.0f;
    return (float)std::max (10.0 * std::log10 (sum / (double)count), -60.0);
}

float findLevelMatchedGainDb (const ProcessorFactory& factory, const juce::var& referenceState,
                              const StateForGain& stateForGain, float currentGainDb,
                              const juce::AudioBuffer<float>& probe, double sampleRate)
{
    const float g0 = roundToTenth (std::isfinite (currentGainDb) ? currentGainDb : 0.0f);
    if (!stateForGain)
        return g0;
    const float target = measureProcessedLevelDb (factory, referenceState, probe, sampleRate);
    if (target <= -60.0f)
        return g0;

    auto levelAt = [&] (float gainDb) { return measureProcessedLevelDb (factory, stateForGain (gainDb), probe, sampleRate); };
    float gain = g0, level = levelAt (g0);
    bool havePrevious = false;
    float previousGain = 0.0f, previousLevel = 0.0f;
    for (int pass = 0; level > -60.0f; ++pass)
    {
        // The first pass assumes 1 dB of gain adds 1 dB of level; the second uses the slope
        // measured between the two gains. With a target of -20, gain 0 measuring -26 suggests 6;
        // if 6 measures -22, the slope is 0.67 and the result is 9. The lower slope limit of 0.1
        // avoids dividing by a flat or falling response.
        float slope = 1.0f;
        if (havePrevious && std::abs (gain - previousGain) > 0.001f)
            slope = std::clamp ((level - previousLevel) / (gain - previousGain), 0.1f, 1.0f);
        const float candidate = std::clamp (gain + (target - level) / slope, 0.0f, 40.0f);
        if (std::abs (candidate - gain) < 0.05f || pass > 0)
        {
            gain = candidate;
            break;
        }
        havePrevious = true;
        previousGain = gain;
        previousLevel = level;
        gain = candidate;
        level = levelAt (candidate);
    }
    return roundToTenth (gain);
}
} // namespace LevelMatch
