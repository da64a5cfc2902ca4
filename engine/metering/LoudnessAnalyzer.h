#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Loudness of a stereo signal as BS.1770 / EBU R 128 meters measure it:
// momentary, short-term and gated integrated loudness (LUFS) of the
// K-weighted signal, true peak of a 4x oversampled copy (dBTP), and slow
// (300 ms) and fast (65 ms) RMS levels with their maxima.
//
// One writer calls prepare and process; readers on any thread load the
// published atomics (-infinity while nothing is measured). resetRequested
// may be raised from any thread; the next process call resets.
class LoudnessAnalyzer
{
public:
    static constexpr int maxHistoryBlocks = 216000; // 6 hours of 100 ms steps

    LoudnessAnalyzer();

    void prepare (double sampleRate, int maxBlock);
    // Skips the true peak and the RMS levels, for a one-off measurement of
    // the gated loudness only (they then read -infinity). Set before prepare.
    void setIntegratedOnly (bool only) noexcept { integratedOnly = only; }
    // The gated loudness of everything measured so far (writer thread).
    float gatedLoudness() const noexcept;
    // A null right channel measures the left one as both.
    void process (const float* left, const float* right, int numSamples, double sampleRate);
    void reset();
    double elapsedSeconds() const noexcept;

    using Value = std::atomic<float>;
    Value momentary, momentaryLeft, momentaryRight;
    Value maxMomentary, maxMomentaryLeft, maxMomentaryRight;
    Value shortTerm, integrated, truePeak;
    Value rms300Left, rms300Right, rms65Left, rms65Right;
    Value maxRms300Left, maxRms300Right, maxRms65Left, maxRms65Right;
    std::atomic<int64_t> processedSamples{0};
    std::atomic<bool> resetRequested{false};

private:
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
        float process (float x) noexcept
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return (float)y;
        }
        void clear() noexcept { z1 = z2 = 0; }
    };

    template <int N> struct MeanRing
    {
        std::array<double, N> values{};
        int write = 0, filled = 0;
        void push (double v) noexcept
        {
            values[(size_t)write] = v;
            write = (write + 1) % N;
            filled = std::min (filled + 1, N);
        }
        double mean() const noexcept
        {
            double sum = 0;
            for (int i = 0; i < filled; ++i)
                sum += values[(size_t)i];
            return filled > 0 ? sum / filled : 0.0;
        }
        void clear() noexcept { *this = {}; }
    };

    void closeBlock() noexcept;
    void clearMeasurements() noexcept;
    void clearFilters() noexcept;
    bool sameRate (double rate) const noexcept;

    double sampleRate = 0.0;
    bool integratedOnly = false;
    int capacity = 0;
    int blockSamples = 1;
    std::array<Biquad, 2> pre, rlb;
    double blockSumLeft = 0, blockSumRight = 0;
    int blockCount = 0;

    MeanRing<4> momentaryRing, momentaryRingLeft, momentaryRingRight;
    MeanRing<30> shortTermRing;

    std::vector<double> history; // gating-block powers, a ring once full
    int historyWrite = 0;
    bool historyWrapped = false;

    double g300 = 0, g65 = 0;
    double ms300L = 0, ms300R = 0, ms65L = 0, ms65R = 0;
    double max300L = 0, max300R = 0, max65L = 0, max65R = 0;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    juce::AudioBuffer<float> scratch;
    float heldPeak = 0.0f;
};
