#pragma once

#include "effects/dsp/CrossoverFilterKernel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// One band of the multiband compressor as the signal core reads it.
struct MultibandBandState
{
    bool enabled = true;
    float low = 100.0f, high = 1000.0f;
    float threshold = -20.0f, ratio = 2.0f, knee = 6.0f, attack = 10.0f, release = 150.0f, range = -24.0f,
          makeup = 0.0f, link = 1.0f;
    bool ext = false;
};

struct MultibandDspConfig
{
    static constexpr int maxBands = 6;

    bool enabled = true;
    int numBands = 0;
    int mode = 0;
    std::array<MultibandBandState, maxBands> bands{};
};

// Where the crossover splits and which band each segment feeds (-1: none).
struct CrossoverLayout
{
    static constexpr int maxSplits = 12, maxSegments = 13;

    int splitCount = 0;
    std::array<float, maxSplits> splitHz{};
    std::array<int, maxSegments> segmentBand{};

    CrossoverLayout() { segmentBand.fill (-1); }
    bool sameTopology (const CrossoverLayout& other) const noexcept;
};

CrossoverLayout buildCrossoverLayout (const MultibandDspConfig& config, double sampleRate) noexcept;

// Segment magnitude responses at a frequency, for drawing: out[0..splitCount].
void computeSegmentResponses (const CrossoverLayout& layout,
                              const std::array<CrossoverFilterKernel, CrossoverLayout::maxSplits>& filters,
                              float frequencyHz, float* out13) noexcept;

// The multiband compressor's signal core: a phase-compensated fourth-order
// Linkwitz-Riley crossover at up to 12 frequencies feeding up to 6 compressed
// bands (optionally keyed by a sidechain split the same way); segments of no
// band pass at unity. Edges that move retune in place; a new topology primes
// a second crossover with the recent input and crossfades to it over 20 ms.
// The slot's dry copy gets the crossover's all-pass response. All storage is
// inside the object: nothing allocates; one thread (the slot's audio thread),
// except computeSegmentResponses.
class MultibandDsp
{
public:
    static constexpr int maxBands = MultibandDspConfig::maxBands;
    static constexpr int historyLength = 1024;

    void prepare (double sampleRate) noexcept;
    void configure (const MultibandDspConfig& config) noexcept;
    void process (juce::AudioBuffer<float>& audio, const juce::AudioBuffer<float>* sidechain,
                  juce::AudioBuffer<float>* dry) noexcept;
    void reset() noexcept;

    // Kept for tests: they check which crossover bank is live.
    const CrossoverLayout& activeLayout() const noexcept { return banks[(size_t)active].layout; }
    const std::array<CrossoverFilterKernel, CrossoverLayout::maxSplits>& activeFilters() const noexcept
    {
        return banks[(size_t)active].filters;
    }
    bool crossfading() const noexcept { return fadeRemaining > 0; }
    int crossfadeLength() const noexcept { return fadeLength; }

    // Written by the editor on the message thread, read once per block on the
    // audio thread: one atomic int (-1 none), so neither side waits.
    std::atomic<int> listenBand{-1};
    // Published once per block for the editor: each value stored whole by the
    // audio thread and loaded by the message thread (relaxed atomics; a read
    // may mix two blocks' values, which a meter shows harmlessly). Nothing to retire.
    float getMeterReductionDb (int band) const noexcept { return meterReductionDb[(size_t)band].load (std::memory_order_relaxed); }
    float getMeterLevelDb (int band) const noexcept { return meterLevelDb[(size_t)band].load (std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, maxBands> meterReductionDb{};
    std::array<std::atomic<float>, maxBands> meterLevelDb{};
    void publishMeters (int count) noexcept;

    using SectionState = std::array<float, 2>; // transposed direct form II
    // The split filters' states of one crossover: [split][channel][lp1, lp2, hp1, hp2] and the
    // compensation all-passes [segment][split][channel].
    struct SplitStates
    {
        std::array<std::array<std::array<SectionState, 4>, 2>, CrossoverLayout::maxSplits> splitStates{};
        std::array<std::array<std::array<SectionState, 2>, CrossoverLayout::maxSplits>, CrossoverLayout::maxSegments>
            compensation{};
        void clearSplitStates() noexcept
        {
            splitStates = {};
            compensation = {};
        }
    };
    struct CrossoverBank : SplitStates
    {
        CrossoverLayout layout;
        std::array<CrossoverFilterKernel, CrossoverLayout::maxSplits> filters;
        std::array<std::array<SectionState, 2>, CrossoverLayout::maxSplits> dryChain{};
        void clearStates() noexcept
        {
            clearSplitStates();
            dryChain = {};
        }
    };
    struct SidechainSplit : SplitStates
    {
        std::array<CrossoverFilterKernel, CrossoverLayout::maxSplits> filters;
        void clearStates() noexcept { clearSplitStates(); }
    };
    struct BandDynamics
    {
        double sampleRate = 44100.0;
        bool enabled = true;
        float threshold = -20.0f, ratio = 2.0f, knee = 6.0f, depth = 24.0f, makeup = 0.0f, link = 1.0f;
        float lastAttack = -1.0f, lastRelease = -1.0f, attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
        float makeupCoefficient = 0.0f;
        std::array<float, 2> envelope{};
        float smoothedMakeup = 0.0f;
        float blockReduction = 0.0f, blockLevel = -120.0f;

        void setBandDynamicsParameters (const MultibandBandState& band) noexcept;
        void clearSignal() noexcept;
        float reductionFor (float levelDb) const noexcept;
    };

    static float section (const BiquadCoefficients& c, SectionState& s, float x) noexcept;
    template <typename Filters, typename States, typename Compensation>
    static void splitCrossoverSample (const CrossoverLayout& layout, const Filters& filters, States& states,
                       Compensation& compensation, int channel, float x, float* segments) noexcept;
    static float dryThrough (CrossoverBank& bank, int channel, float x) noexcept;
    void applyCrossoverLayout (const CrossoverLayout& layout) noexcept;
    void finishCrossfade() noexcept;
    void setSidechainFrequencies (const CrossoverLayout& layout) noexcept;

    double sampleRate = 44100.0;
    MultibandDspConfig stored;
    bool needsSidechain = false;
    std::array<CrossoverBank, 2> banks;
    int active = 0, incoming = 1;
    int fadeRemaining = 0, fadeLength = 0;
    std::array<std::array<float, historyLength>, 2> history{};
    int historyWrite = 0, historyFill = 0;
    SidechainSplit sidechainSplit;
    std::array<BandDynamics, maxBands> dynamics;
};
