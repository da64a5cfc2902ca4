#pragma once

#include "effects/dsp/RealtimeFft.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <complex>

// What the master output view computes from the master tap on its timer;
// the view itself (OutputVisualizer: its scope, mode painters and colours)
// holds one of each and is the shell's.
// Message thread only.

// 48 display levels, 0..1, on a log axis from 20 Hz to min(fs / 2, 20 kHz),
// tilted by 4.5 dB per octave around 1 kHz.
class OutputSpectrumBands
{
public:
    static constexpr int blockSize = 1024, numMagnitudes = blockSize / 2, numBands = 48;

    // Windows the mono block (normalised Hann), transforms it and fills the bands.
    void computeSpectrumBands (const float* mono, double sampleRate, float* bands) noexcept;
    // The band levels for magnitudes of a windowed 1024-point transform.
    static void bandsFromMagnitudes (const float* magnitudes, double sampleRate, float* bands) noexcept;

private:
    RealtimeFft fft{10};
    juce::dsp::WindowingFunction<float> window{(size_t)blockSize, juce::dsp::WindowingFunction<float>::hann, true};
    std::array<float, blockSize> work{};
    std::array<std::complex<float>, blockSize> scratch{};
    std::array<float, numMagnitudes> magnitudes{};
};

// The scope's stereo FIFO: channel 0 the right signal (the left one when
// there is none), channel 1 the left. New samples push the oldest out.
class OutputScopeFifo
{
public:
    static constexpr int chunkSize = 2048;

    explicit OutputScopeFifo (int capacity);

    // right may be null. A chunk longer than the whole FIFO is skipped.
    void pushScopeSamples (const float* left, const float* right, int n) noexcept;
    // Moves up to dest's length into dest; returns the count.
    int read (juce::AudioBuffer<float>& dest) noexcept;
    int getNumReady() const noexcept { return fifo.getNumReady(); }

private:
    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> ring, chunk;
};
