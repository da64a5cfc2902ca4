/*
 * Turns each audio block into drawing data for an editor while leaving the block itself unchanged.
 * processBlock feeds three paths: analyse fills the scope ring and runs an FFT each time fftSize
 * samples have gathered, updateMeters refreshes the level atomics, and pushHistory queues stereo
 * samples. Analysis needs the try-lock and is skipped for a block when the editor holds it; the
 * other two paths run regardless. prepareToPlay must size piece and historyBuffer before any
 * history can be queued.
 */
#include "effects/processors/VisualizerEffectProcessor.h"

#include "effects/dsp/FifoBuffers.h"

#include <cmath>
#include <cstring>
#include <thread>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
}

VisualizerEffectProcessor::VisualizerEffectProcessor() : spectrogram ((size_t)spectrogramRows * numBins, 0.0f)
{
    // A raised cosine that is 0 at both ends, because the divisor is fftSize - 1, and peaks near 1
    // in the middle. It fades the edges of each frame so that the cut there does not smear across
    // the bins.
    for (int i = 0; i < fftSize; ++i)
        window[(size_t)i] = (float)((1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * i / (fftSize - 1))) * 0.5);
}

void VisualizerEffectProcessor::updateFromState()
{
    // Capped below 1 because a coefficient of 1 would keep the old spectrum for ever and ignore
    // fresh frames.
    appliedSmoothing.store (juce::jlimit (0.0f, 0.99f, state.smoothing.load()), relaxed);
    mono.store (state.channelMode == 1, relaxed);
}

bool VisualizerEffectProcessor::tryLockAnalysis() noexcept
{
    int expected = 0;
    // The acquire pairs with the release in unlockAnalysis, so whoever takes the lock sees the
    // previous holder's writes complete.
    return analysisLock.compare_exchange_strong (expected, 1, std::memory_order_acquire);
}

void VisualizerEffectProcessor::unlockAnalysis() noexcept
{
    analysisLock.store (0, std::memory_order_release);
}

void VisualizerEffectProcessor::prepareToPlay (double rate, int maximumBlockSize)
{
    sampleRate = rate;
    blockSize = std::max (1, maximumBlockSize);
    piece.setSize (2, blockSize);
    // AbstractFifo keeps one slot empty, so the extra element makes room for a full second: 48001
    // slots hold 48000 samples.
    const int historySize = std::max (2, (int)rate + 1);
    if (history.getTotalSize() != historySize)
    {
        history.setTotalSize (historySize);
        historyBuffer.setSize (2, historySize);
    }
    history.reset();
    reset();
}

void VisualizerEffectProcessor::reset()
{
    // Never on the audio thread: the editor holds the lock only for a copy.
    for (int tries = 0; !tryLockAnalysis(); ++tries)
        if (tries > 64)
            std::this_thread::yield();
    for (auto& ring : scope)
        ring.fill (0.0f);
    for (auto& w : work)
        w.fill (0.0f);
    for (auto& s : spectra)
        s.fill (0.0f);
    // A block at a time: the 256 rows filled value by value cost the sanitizer
    // builds more than the rest of a prepare.
    std::memset (spectrogram.data(), 0, spectrogram.size() * sizeof (float));
    scopeIndex = rowIndex = fill = 0;
    rowsWritten.store (0, relaxed);
    for (auto* m : {&peakLeft, &peakRight, &rmsLeft, &rmsRight})
        m->store (0.0f, relaxed);
    history.reset();
    unlockAnalysis();
}

void VisualizerEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    if (channels == 0 || n == 0)
        return;
    const float* left = buffer.getReadPointer (0);
    // Mono input is read twice, so both sides of the analysis, meters and history stay filled.
    const float* right = buffer.getReadPointer (channels >= 2 ? 1 : 0);
    if (tryLockAnalysis())
    {
        analyse (left, right, n);
        unlockAnalysis();
    }
    updateMeters (left, right, n);
    pushHistory (buffer, left, right, n);
}

void VisualizerEffectProcessor::analyse (const float* left, const float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        scope[0][(size_t)scopeIndex] = left[i];
        scope[1][(size_t)scopeIndex] = right[i];
        // After the loop this index points at the oldest sample, which is where a left-to-right
        // drawing starts.
        scopeIndex = (scopeIndex + 1) % scopeSize;
    }

    // Smoothing per FFT frame as it would be at 44.1 kHz.
    const double p = sampleRate > 0.0 ? 44100.0 / sampleRate : 1.0;
    const double s = appliedSmoothing.load (relaxed);
    fall = (float)std::pow (s, p);
    // The cap makes bars climb at least as fast as they drop: smoothing 0.8 gives 0.35 up and 0.8
    // down, while 0.2 gives 0.2 for both.
    rise = (float)std::pow (std::min (s, 0.35), p);

    for (int i = 0; i < n; ++i)
    {
        work[0][(size_t)fill] = window[(size_t)fill] * left[i];
        work[1][(size_t)fill] = window[(size_t)fill] * right[i];
        // fill carries over between blocks, so frames do not depend on the host's block size: with
        // 512-sample blocks every fourth one runs a transform.
        if (++fill == fftSize)
        {
            transform();
            fill = 0;
        }
    }
}

void VisualizerEffectProcessor::transform() noexcept
{
    float* row = spectrogram.data() + (size_t)rowIndex * numBins;
    for (int c = 0; c < 2; ++c)
    {
        fft.magnitudes (work[(size_t)c].data(), fftScratch.data(), magnitudes.data());
        auto& stored = spectra[(size_t)c];
        for (int k = 0; k < numBins; ++k)
        {
            const float fresh = magnitudes[(size_t)k] / 512.0f;
            // The left pass overwrites what the row held 256 frames ago and the right pass adds to
            // it, giving the unsmoothed average: 0.6 and 0.2 become 0.4.
            row[k] = c == 0 ? fresh * 0.5f : row[k] + fresh * 0.5f;
            const float old = stored[(size_t)k];
            const float coefficient = old < fresh ? rise : fall;
            stored[(size_t)k] = (1.0f - coefficient) * fresh + coefficient * old;
        }
    }
    rowIndex = (rowIndex + 1) % spectrogramRows;
    rowsWritten.fetch_add (1, relaxed);
}

void VisualizerEffectProcessor::updateMeters (const float* left, const float* right, int n) noexcept
{
    float peakL = 0.0f, peakR = 0.0f;
    double squaresL = 0.0, squaresR = 0.0;
    for (int i = 0; i < n; ++i)
    {
        peakL = std::max (peakL, std::abs (left[i]));
        peakR = std::max (peakR, std::abs (right[i]));
        squaresL += (double)left[i] * left[i];
        squaresR += (double)right[i] * right[i];
    }
    // The decay follows the block's duration, so meters fall equally fast at any block size: 512
    // samples at 48 kHz give about 0.72.
    const float d = sampleRate > 0.0 ? (float)std::exp (-n / (sampleRate * 0.0325)) : 0.7f;
    peakLeft.store (std::max (peakLeft.load (relaxed) * d, peakL), relaxed);
    peakRight.store (std::max (peakRight.load (relaxed) * d, peakR), relaxed);
    rmsLeft.store ((float)std::sqrt (squaresL / n) * (1.0f - d) + rmsLeft.load (relaxed) * d, relaxed);
    rmsRight.store ((float)std::sqrt (squaresR / n) * (1.0f - d) + rmsRight.load (relaxed) * d, relaxed);
}

void VisualizerEffectProcessor::pushHistory (const juce::AudioBuffer<float>& buffer, const float* left,
                                             const float* right, int n) noexcept
{
    const int free = history.getFreeSpace();
    if (blockSize <= 0 || free <= 0 || n <= 0 || piece.getNumSamples() < blockSize)
        return;
    // The newest samples that fit; the older part of the block is dropped.
    const int m = std::min (free, n);
    const bool mixed = mono.load (relaxed), silent = buffer.hasBeenCleared();
    for (int offset = n - m; offset < n;)
    {
        // Split to the size of piece, since a block may be longer than the one announced to
        // prepareToPlay.
        const int length = std::min (blockSize, n - offset);
        float* first = piece.getWritePointer (0);
        float* second = piece.getWritePointer (1);
        for (int i = 0; i < length; ++i)
        {
            const float l = left[offset + i], r = right[offset + i];
            if (mixed)
                first[i] = second[i] = (l + r) * 0.5f;
            else
            {
                // Right first, then left.
                first[i] = silent ? 0.0f : r;
                second[i] = silent ? 0.0f : l;
            }
        }
        if (!writeToFifo (history, historyBuffer, piece, length))
            break;
        offset += length;
    }
}

int VisualizerEffectProcessor::drainStereoHistory (juce::AudioBuffer<float>& dest) noexcept
{
    return readFromFifo (history, historyBuffer, dest);
}
