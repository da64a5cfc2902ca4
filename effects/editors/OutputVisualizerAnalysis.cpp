/*
 * Prepares audio for two views: a block of samples becomes band heights from 0 to 1, and a stereo
 * stream is queued for a scope to read. The spectrum path windows a copy of the block, takes FFT
 * magnitudes and maps them to log-spaced bands; it reuses member buffers, so calls on one object
 * must not overlap. The queue favours new samples and drops the oldest when space runs out.
 */
#include "effects/editors/OutputVisualizerAnalysis.h"

#include "effects/dsp/FifoBuffers.h"

#include <cmath>

void OutputSpectrumBands::computeSpectrumBands (const float* mono, double sampleRate, float* bands) noexcept
{
    std::copy (mono, mono + blockSize, work.begin());
    window.multiplyWithWindowingTable (work.data(), (size_t)blockSize);
    fft.magnitudes (work.data(), scratch.data(), magnitudes.data());
    bandsFromMagnitudes (magnitudes.data(), sampleRate, bands);
}

void OutputSpectrumBands::bandsFromMagnitudes (const float* m, double sampleRate, float* bands) noexcept
{
    // A rate that is zero, negative or NaN counts as 44100.
    const double sr = std::max (1.0, sampleRate > 0.0 ? sampleRate : 44100.0);
    const double top = std::min (sr / 2.0, 20000.0);
    const double c = std::log (top / 20.0);
    const double binWidth = sr / blockSize;
    constexpr int last = numBands - 1;
    for (int i = 0; i < numBands; ++i)
    {
        const double centre = 20.0 * std::exp ((double)i / last * c);
        const int lower = (int)std::floor (20.0 * std::exp (std::max ((i - 0.5) / last, 0.0) * c) / binWidth);
        const int upper = (int)std::floor (20.0 * std::exp (std::min ((i + 0.5) / last, 1.0) * c) / binWidth);
        double value = 0.0;
        if (lower < upper)
        {
            // The lower limit of 1 keeps bin 0 out of the peak.
            for (int k = lower; k <= upper; ++k)
                value = std::max (value, (double)m[juce::jlimit (1, numMagnitudes - 1, k)]);
        }
        else
        {
            // Narrower than a bin: read between the two bins around the centre.
            const double position = centre / binWidth;
            const int t = juce::jlimit (1, numMagnitudes - 2, (int)std::floor (position));
            const double fraction = juce::jlimit (0.0, 1.0, position - t);
            value = m[t] + (m[t + 1] - m[t]) * fraction;
        }
        const double level = value / 512.0;
        const double db = level <= 1.0e-9 ? -100.0 : std::max (-100.0, 20.0 * std::log10 (level));
        // Tilts the level by 4.5 dB per octave around 1000 Hz, then maps -60..0 dB to 0..1: -30 dB
        // gives 0.5 at 1000 Hz and 0.575 at 2000 Hz.
        bands[i] = (float)juce::jlimit (0.0, 1.0, (4.5 * std::log2 (centre / 1000.0) + db + 60.0) / 60.0);
    }
}

// The FIFO keeps one slot empty to tell full from empty, hence the extra one.
OutputScopeFifo::OutputScopeFifo (int capacity)
    : fifo (std::max (1, capacity) + 1), ring (2, std::max (1, capacity) + 1), chunk (2, chunkSize)
{
    ring.clear();
}

void OutputScopeFifo::pushScopeSamples (const float* left, const float* right, int n) noexcept
{
    for (int offset = 0; offset < n; offset += chunkSize)
    {
        const int length = std::min (chunkSize, n - offset);
        if (fifo.getFreeSpace() < length)
            fifo.finishedRead (std::min (fifo.getNumReady(), length - fifo.getFreeSpace()));
        // Still too little room after dropping old samples means the ring is shorter than this
        // chunk, which is then skipped.
        if (fifo.getFreeSpace() < length)
            continue;
        const float* l = left + offset;
        // Channel 0 takes the right input and channel 1 the left; without a right input both take
        // the left.
        chunk.copyFrom (0, 0, right != nullptr ? right + offset : l, length);
        chunk.copyFrom (1, 0, l, length);
        writeToFifo (fifo, ring, chunk, length);
    }
}

int OutputScopeFifo::read (juce::AudioBuffer<float>& dest) noexcept
{
    return readFromFifo (fifo, ring, dest);
}
