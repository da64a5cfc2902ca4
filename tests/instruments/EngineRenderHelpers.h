#pragma once

// Offline rendering of built-in instrument engines in blocks, with MIDI at
// given sample positions, and the measurements the engine tests share.

#include "instruments/InternalInstrumentProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include "SfzPlayerHelpers.h"
#include "support/realtime/RealtimeChecker.h"

#include "instruments/InternalInstrumentProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace VirodadTest
{
struct EngineEvent
{
    int sample;
    juce::MidiMessage message;
};

inline juce::MidiMessage noteOnAt (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity); }
inline juce::MidiMessage noteOffAt (int note) { return juce::MidiMessage::noteOff (1, note); }
inline juce::MidiMessage controllerAt (int cc, int value) { return juce::MidiMessage::controllerEvent (1, cc, value); }

// Renders `total` samples in blocks of `block`; an event lands in the block that holds its sample.
inline juce::AudioBuffer<float> renderEngine (InternalInstrumentProcessor& engine, int total,
                                              const std::vector<EngineEvent>& events, int block = 128,
                                              int channels = 2)
{
    juce::AudioBuffer<float> out (channels, std::max (total, 1));
    out.clear();
    juce::AudioBuffer<float> part (channels, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += block)
    {
        const int n = std::min (block, total - start);
        part.setSize (channels, n, false, false, true);
        part.clear();
        midi.clear();
        for (const auto& e : events)
            if (e.sample >= start && e.sample < start + n)
                midi.addEvent (e.message, e.sample - start);
        engine.syncParameters();
        engine.render (part, midi);
        for (int c = 0; c < channels; ++c)
            out.copyFrom (c, start, part, c, 0, n);
    }
    return out;
}

inline double rms (const float* x, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += (double)x[i] * x[i];
    return n > 0 ? std::sqrt (s / n) : 0.0;
}

inline float peakOf (const float* x, int n)
{
    float p = 0.0f;
    for (int i = 0; i < n; ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

// The period near `multiple` times `expectedPeriod` from the autocorrelation's
// peak (parabolic refinement), divided by `multiple`.
inline double measuredPeriod (const float* x, int n, double expectedPeriod, int multiple)
{
    const double centre = expectedPeriod * multiple;
    const int lo = std::max (1, (int)std::floor (centre * 0.98));
    const int hi = (int)std::ceil (centre * 1.02) + 1;
    const int length = n - hi - 1;
    std::vector<double> corr ((size_t)(hi - lo + 1));
    for (int lag = lo; lag <= hi; ++lag)
    {
        double s = 0.0, ea = 0.0, eb = 0.0;
        for (int i = 0; i < length; ++i)
        {
            s += (double)x[i] * x[i + lag];
            ea += (double)x[i] * x[i];
            eb += (double)x[i + lag] * x[i + lag];
        }
        corr[(size_t)(lag - lo)] = s / std::sqrt (std::max (ea * eb, 1e-30));
    }
    const auto best = (int)(std::max_element (corr.begin() + 1, corr.end() - 1) - corr.begin());
    const double a = corr[(size_t)best - 1], b = corr[(size_t)best], c = corr[(size_t)best + 1];
    const double denom = a - 2.0 * b + c;
    const double offset = std::abs (denom) > 1e-12 ? 0.5 * (a - c) / denom : 0.0;
    return (lo + best + offset) / multiple;
}

// Share of the energy (in dB) from `fromHz` to Nyquist: Hann-windowed FFT of the first 4096 samples.
inline double energyAboveDb (const float* x, int n, double sampleRate, double fromHz)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t)size * 2, 0.0f);
    for (int i = 0; i < std::min (n, size); ++i)
        data[(size_t)i] = x[i] * (float)(0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * i / (size - 1)));
    fft.performFrequencyOnlyForwardTransform (data.data());
    double total = 0.0, above = 0.0;
    for (int k = 1; k < size / 2; ++k)
    {
        const double e = (double)data[(size_t)k] * data[(size_t)k];
        total += e;
        if (k * sampleRate / size >= fromHz)
            above += e;
    }
    return 10.0 * std::log10 (std::max (above, 1e-30) / std::max (total, 1e-30));
}
// Renders an engine for `total` samples in blocks as the host does (parameters
// synced, then the block with its events), the real-time checker armed over every
// render; fails the test when the audio thread allocated, locked, waited or wrote.
inline juce::AudioBuffer<float> renderBlocks (InternalInstrumentProcessor& engine, int total,
                                              const std::vector<TimedEvent>& events = {}, int blockSize = 128,
                                              int channels = 2)
{
    juce::AudioBuffer<float> out (channels, total), block (channels, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    RealtimeCounts counts;
    {
        RealtimeChecker checker;
        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            block.setSize (channels, n, false, false, true);
            block.clear();
            midi.clear();
            for (const auto& e : events)
                if (e.sample >= start && e.sample < start + n)
                    midi.addEvent (e.message, e.sample - start);
            engine.syncParameters();
            engine.render (block, midi);
            for (int c = 0; c < channels; ++c)
                out.copyFrom (c, start, block, c, 0, n);
        }
        counts = checker.counts();
    }
    EXPECT_TRUE (counts.clean()) << describe (counts);
    return out;
}
} // namespace VirodadTest
