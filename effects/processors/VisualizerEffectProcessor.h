#pragma once

#include "effects/dsp/RealtimeFft.h"
#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/processors/VisualizerState.h"

#include <array>
#include <atomic>
#include <complex>
#include <vector>

// The "visualizer" effect: leaves the audio alone and keeps what its editor
// draws: a scope history, smoothed two-channel spectra, a scrolling
// spectrogram, peak and RMS meters and a one-second stereo history.
//
// Hand-over of the analysis (scope, spectra, spectrogram): guarded by a
// try-lock that neither side waits for; a block that finds it held skips
// that part. The meters and the rows-written count are atomics read without
// the lock. The stereo history is a single-writer single-reader FIFO: the
// audio thread pushes, the editor drains. Nothing is retired.
class VisualizerEffectProcessor final : public StatefulEffectProcessor<VisualizerState>
{
public:
    static constexpr int scopeSize = 2048;
    static constexpr int fftOrder = 11, fftSize = 1 << fftOrder, numBins = fftSize / 2;
    static constexpr int spectrogramRows = 256;

    VisualizerEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void updateFromState() override;
    double getSampleRate() const override { return sampleRate; }

    // The editor reads the analysis only between a successful try and the unlock.
    bool tryLockAnalysis() noexcept;
    void unlockAnalysis() noexcept;
    const std::array<float, scopeSize>& scopeLeft() const noexcept { return scope[0]; }
    const std::array<float, scopeSize>& scopeRight() const noexcept { return scope[1]; }
    int scopeWriteIndex() const noexcept { return scopeIndex; }
    const std::array<float, numBins>& spectrumLeft() const noexcept { return spectra[0]; }
    const std::array<float, numBins>& spectrumRight() const noexcept { return spectra[1]; }
    const float* spectrogramRow (int row) const noexcept { return spectrogram.data() + (size_t)row * numBins; }
    int nextSpectrogramRow() const noexcept { return rowIndex; }

    int getRowsWritten() const noexcept { return rowsWritten.load (std::memory_order_relaxed); }
    float getPeakLeft() const noexcept { return peakLeft.load (std::memory_order_relaxed); }
    float getPeakRight() const noexcept { return peakRight.load (std::memory_order_relaxed); }
    float getRmsLeft() const noexcept { return rmsLeft.load (std::memory_order_relaxed); }
    float getRmsRight() const noexcept { return rmsRight.load (std::memory_order_relaxed); }

    // Moves up to dest's length of stereo history into dest (right in channel
    // 0, left in channel 1, or the mono mix in both); returns the count. Editor only.
    int drainStereoHistory (juce::AudioBuffer<float>& dest) noexcept;
    int getStereoHistoryReady() const noexcept { return history.getNumReady(); }
    // The editor's mono switch, taken at once rather than with the next state;
    // a relaxed atomic that the next block reads.
    void setMonoSum (bool sum) noexcept { mono.store (sum, std::memory_order_relaxed); }
    bool isMonoSum() const noexcept { return mono.load (std::memory_order_relaxed); }

private:
    void analyse (const float* left, const float* right, int n) noexcept;
    void transform() noexcept;
    void updateMeters (const float* left, const float* right, int n) noexcept;
    void pushHistory (const juce::AudioBuffer<float>& buffer, const float* left, const float* right, int n) noexcept;

    std::atomic<float> appliedSmoothing{0.8f};
    std::atomic<bool> mono{false};
    double sampleRate = 44100.0;
    int blockSize = 512;
    std::atomic<int> analysisLock{0};

    std::array<std::array<float, scopeSize>, 2> scope{};
    int scopeIndex = 0;
    RealtimeFft fft{fftOrder};
    std::array<std::array<float, fftSize>, 2> work{};
    std::array<std::complex<float>, fftSize> fftScratch{};
    std::array<float, numBins> magnitudes{};
    int fill = 0;
    std::array<float, fftSize> window{};
    float rise = 0.35f, fall = 0.8f;
    std::array<std::array<float, numBins>, 2> spectra{};
    std::vector<float> spectrogram;
    int rowIndex = 0;
    std::atomic<int> rowsWritten{0};

    std::atomic<float> peakLeft{0.0f}, peakRight{0.0f}, rmsLeft{0.0f}, rmsRight{0.0f};

    juce::AbstractFifo history{1};
    juce::AudioBuffer<float> historyBuffer;
    juce::AudioBuffer<float> piece;
};
