#pragma once

#include "effects/dsp/RealtimeFft.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <complex>

// The 96-band display spectrum of an equaliser's output. Runs only while an
// editor keeps asking: every copyBins arms it for 128 blocks.
// Threads: copyBins on the message thread; prepare, reset and pushBlock on the
// audio side. The bins and the ready flag are relaxed atomics: the editor may
// read a frame that is being updated, one band at a time.
class SpectrumAnalyser
{
public:
    static constexpr int numBins = 96;
    static constexpr int fftOrder = 11, fftSize = 1 << fftOrder;

    SpectrumAnalyser();

    void prepare (double sampleRate);
    void reset() noexcept;
    void pushBlock (const juce::AudioBuffer<float>& buffer) noexcept;
    bool copyBins (float* dest);

    // The band edges in Hz at the prepared rate.
    float lowerEdge (int band) const noexcept;
    float upperEdge (int band) const noexcept;

private:
    void analyse() noexcept;

    std::atomic<int> framesRequested{0};
    double sampleRate = 44100.0;
    RealtimeFft fft{fftOrder};
    juce::dsp::WindowingFunction<float> window{(size_t)fftSize, juce::dsp::WindowingFunction<float>::hann, true};
    std::array<float, fftSize> work{};
    std::array<float, fftSize / 2> magnitudes{};
    std::array<std::complex<float>, fftSize> spectrum{};
    std::array<float, fftSize> fifo{};
    int fifoIndex = 0;
    int blockCounter = 0;
    std::array<std::atomic<float>, numBins> bins;
    std::atomic<bool> ready{false};
};
