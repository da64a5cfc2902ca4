/*
 * Turns the mono mix of an audio stream into 96 logarithmically spaced levels from 0 to 1 for a
 * display. pushBlock collects samples until 2048 are there, analyse transforms them and updates
 * the bins, and copyBins hands the bins out and keeps the analysis requested.
 */
#include "effects/eq/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

SpectrumAnalyser::SpectrumAnalyser()
{
    for (auto& b : bins)
        b.store (0.0f, std::memory_order_relaxed);
}

void SpectrumAnalyser::prepare (double rate)
{
    sampleRate = rate;
    reset();
}

void SpectrumAnalyser::reset() noexcept
{
    fifoIndex = 0;
    blockCounter = 0;
    ready.store (false, std::memory_order_relaxed);
    for (auto& b : bins)
        b.store (0.0f, std::memory_order_relaxed);
}

bool SpectrumAnalyser::copyBins (float* dest)
{
    // Requested before the ready check: otherwise the first call would return false without ever
    // starting the analysis. On false, dest is left untouched.
    framesRequested.store (128);
    if (!ready.load (std::memory_order_relaxed))
        return false;
    for (int j = 0; j < numBins; ++j)
        dest[j] = bins[(size_t)j].load (std::memory_order_relaxed);
    return true;
}

void SpectrumAnalyser::pushBlock (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (framesRequested.load (std::memory_order_relaxed) <= 0)
        return;
    framesRequested.fetch_sub (1);
    // Every second requested block is enough for a display.
    if (++blockCounter < 2)
        return;
    blockCounter = 0;
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() < 1 || n < 1)
        return;
    const float* l = buffer.getReadPointer (0);
    const float* r = buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : nullptr;
    for (int i = 0; i < n; ++i)
    {
        fifo[(size_t)fifoIndex++] = r != nullptr ? (l[i] + r[i]) * 0.5f : l[i];
        if (fifoIndex == fftSize)
        {
            analyse();
            fifoIndex = 0;
        }
    }
}

float SpectrumAnalyser::lowerEdge (int band) const noexcept
{
    const double c = std::max (sampleRate, 1.0) / 2.0;
    const double top = std::min (c, 18000.0);
    // Equal ratios from 40 Hz to the top: at 48000 Hz band 0 starts at 40 Hz, band 48 at about 849
    // Hz, and the last upper edge is 18000 Hz.
    return (float)(40.0 * std::pow (top / 40.0, band / (double)numBins));
}

float SpectrumAnalyser::upperEdge (int band) const noexcept
{
    return lowerEdge (band + 1);
}

void SpectrumAnalyser::analyse() noexcept
{
    std::copy (fifo.begin(), fifo.end(), work.begin());
    window.multiplyWithWindowingTable (work.data(), (size_t)fftSize);
    fft.magnitudes (work.data(), spectrum.data(), magnitudes.data());
    const double c = std::max (sampleRate, 1.0) / 2.0;
    constexpr int half = fftSize / 2;
    for (int j = 0; j < numBins; ++j)
    {
        // The lowest bands are narrower than one FFT bin, so a band takes at least one; starting
        // at 1 leaves out DC. At 48000 Hz band 0 spans 40 to 42.6 Hz, or 1.71 to 1.82 bins, and
        // reads bin 1.
        const int first = juce::jlimit (1, half - 1, (int)std::floor (lowerEdge (j) / c * half));
        const int end = std::max (first + 1, std::min (half, (int)std::ceil (upperEdge (j) / c * half)));
        double power = 0.0;
        for (int k = first; k < end; ++k)
        {
            const double m = magnitudes[(size_t)k] / (double)fftSize;
            power += m * m;
        }
        power /= std::max (1, end - first);
        double level = power > 0.0 ? 20.0 * std::log10 (std::sqrt (power)) : -100.0;
        if (level < -100.0)
            level = -100.0;
        // -90 dB maps to 0, -45 dB to 0.5 and 0 dB to 1.
        const float value = juce::jlimit (0.0f, 1.0f, (float)((level + 90.0) / 90.0));
        auto& bin = bins[(size_t)j];
        // Rises at once but falls by at most 15 percent per analysis, so 1.0 followed by silence
        // shows 0.85, then 0.72.
        bin.store (std::max (value, bin.load (std::memory_order_relaxed) * 0.85f), std::memory_order_relaxed);
    }
    ready.store (true, std::memory_order_relaxed);
}
