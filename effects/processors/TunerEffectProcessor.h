#pragma once

#include "effects/dsp/Biquad.h"
#include "effects/dsp/RealtimeFft.h"
#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/processors/TunerState.h"

#include <array>
#include <atomic>
#include <complex>
#include <vector>

// The "tuner" effect: McLeod pitch detection (normalised square difference
// through an FFT autocorrelation) on a decimated mono mix, about 18 times a
// second; the audio passes unchanged. The reading fields are relaxed atomics
// written by the audio thread; a reader may see fields of two analyses.
class TunerEffectProcessor final : public StatefulEffectProcessor<TunerState>
{
public:
    TunerEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void applyPendingState() override {}
    TunerReading getTunerReading() const override;
    double getSampleRate() const override { return sampleRate; }

    int getDecimationFactor() const noexcept { return decimation; }
    int getAnalysisInterval() const noexcept { return std::max (1, (int)(sampleRate / 18.0)); }

private:
    static constexpr int ringSize = 1024;
    void analyse() noexcept;
    void clearReading() noexcept;

    double sampleRate = 44100.0, decimatedRate = 11025.0;
    int decimation = 4;
    std::array<StereoBiquad, 2> lowPass{}; // channel 0: the mono mix
    int decimationCounter = 0;
    std::array<float, ringSize> ring{};
    int writeIndex = 0, filled = 0;
    std::array<float, ringSize> frame{}, nsdf{};
    int samplesSinceAnalysis = 0;
    RealtimeFft fft{11};
    std::array<std::complex<float>, 2048> work{};
    std::vector<std::pair<int, float>> keyMaxima;
    float frequencyMemory = 0.0f, centsMemory = 0.0f;
    std::atomic<float> frequency{0.0f}, cents{0.0f}, clarity{0.0f};
    std::atomic<int> note{-1};
    std::atomic<bool> valid{false};
};
