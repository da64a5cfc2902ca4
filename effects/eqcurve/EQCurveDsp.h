#pragma once

// The curve EQ's band engine: per band one or two biquad sections per
// channel, placed on stereo, mid, side, left or right, the once-per-block
// dynamic detectors, and the listen filter that isolates one band's region.
// prepare and reset from the slot's owner; everything else on the audio
// thread, which never allocates here: filters are made for two channels in
// prepare and coefficients are rewritten in place.

#include "effects/eqcurve/EQCurveState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

class EQCurveDsp
{
public:
    static constexpr int maxBands = EQCurveDspState::maxBands;
    static constexpr int maxChannels = 2;

    void prepare (double sampleRate, int maximumBlockSize);
    void reset();

    // Audio thread: the next process takes the staged state; setStateNow takes it at once.
    void stageState (const EQCurveDspState& state) noexcept;
    void setStateNow (const EQCurveDspState& state) noexcept;

    // Samples [start, start + n) of every channel, in place. The sidechain
    // keys dynExt bands when it has a channel and reaches start + n.
    void process (juce::AudioBuffer<float>& buffer, int start, int n, const juce::AudioBuffer<float>* sidechain) noexcept;

    // The band whose region replaces the output (-1: none). Written by the
    // editor, read once per block: a whole int, so a relaxed atomic.
    std::atomic<int> listenBand{-1};
    // The dynamic gain changes in dB as the editor reads them, one block late at most.
    std::array<std::atomic<float>, maxBands> publishedGainChange{};

    const EQCurveDspState& getLiveState() const noexcept { return live; }
    float getGainChange (int band) const noexcept { return gainChange[(size_t) band]; }
    int getCoefficientUpdates() const noexcept { return coefficientUpdates; }

private:
    struct Section
    {
        juce::dsp::IIR::Coefficients<float>::Ptr coefficients;
        std::array<juce::dsp::IIR::Filter<float>, maxChannels> filters;
        void prepare();
        void clear() noexcept;
        void assign (const std::array<float, 6>& values) noexcept;
        void run (float* data, int channel, int n) noexcept;
    };

    void updateCoefficients() noexcept;
    bool updateDynamics (const juce::AudioBuffer<float>& buffer, int start, int n,
                         const juce::AudioBuffer<float>* sidechain) noexcept;
    void runBand (int band, float* data, int channel, int n) noexcept;
    void processListen (juce::AudioBuffer<float>& buffer, int start, int n) noexcept;

    std::array<Section, maxBands> one, two;
    std::array<bool, maxBands> secondActive{};
    Section listen;
    int listenCacheBand = -1, listenCacheMode = -1;
    float listenCacheFreq = 0.0f, listenCacheQ = 0.0f;

    std::array<juce::dsp::IIR::Filter<float>, maxBands> detectors;
    std::array<float, maxBands> detectorFreq{}, detectorQ{}, envelopeDb{}, gainChange{};
    std::array<bool, maxBands> detectorReady{};

    std::array<bool, maxBands> bandActive{}, cacheValid{};
    std::array<EQBandState, maxBands> cache{};

    EQCurveDspState live, staged;
    bool prepared = false;
    std::atomic<bool> statePending{false};
    double sampleRate = 44100.0;
    int coefficientUpdates = 0; // bands designed, for tests
};
