#pragma once

#include "effects/dsp/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

// A stereo densifier: splits off the low band (below 150 Hz) and the high
// band (above 2.5 kHz), lifts each with a shelf, soft-saturates it and blends
// it back, with the processed low band delayed by up to 2 ms. Both amounts at
// 0 pass the signal unchanged. Sized in prepare; one owner, one thread.
class MaximizeKernel
{
public:
    MaximizeKernel();

    void prepare (double sampleRate, int maxBlock, int numChannels);
    void setLowAmount (float amount) noexcept;
    void setHighAmount (float amount) noexcept;
    void process (float& left, float& right) noexcept;
    // process for each pair of samples in turn, the same output to the bit.
    void processBlock (float* left, float* right, int n) noexcept;
    void processBuffer (juce::AudioBuffer<float>& buffer) noexcept;
    void reset() noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    // Samples kept at rest before the filters are brought up to date.
    int restHistoryLength() const noexcept { return historySize; }
    int ringLength() const noexcept { return ringSize; }
    int delayWhole() const noexcept { return delayInteger; }
    float delayFraction() const noexcept { return delayFrac; }

private:
    void designBandSplit() noexcept;
    void designShelves() noexcept;
    void updateDelay() noexcept;
    bool atRest() const noexcept;
    void processAtRest (float* left, float* right, int n) noexcept;
    void keepAtRest (float* left, float* right, int n) noexcept;
    void catchUp() noexcept;

    double sampleRate = 44100.0;
    float lowTarget = 0.5f, highTarget = 0.5f, gainTarget = 1.0f;
    float lowSmoothed = 0.5f, highSmoothed = 0.5f, gainSmoothed = 1.0f;
    float smoothing = 0.0f;
    float shelfLow = -1.0f, shelfHigh = -1.0f;
    StereoBiquad lowPassA, lowPassB, highPassA, highPassB, highPassC, highPassD;
    StereoBiquad lowShelf, highShelf;
    std::array<std::vector<float>, 2> rings;
    int writeIndex = 0;
    int ringSize = 0;
    int delayInteger = 0;
    float delayFrac = 0.0f;
    int shelfCountdown = 0;

    // At rest the output is the sanitised input and the filters' state shows
    // only once an amount moves, so the input is kept here and run through
    // them then (catchUp): a rest the history holds leaves the filters as if
    // they had run all along, to the bit. Of a longer rest only its end is
    // run, from cleared filters: what came before has decayed far below the
    // float resolution (the slowest pole is at 120 Hz, the history at least
    // 0.1 s long); the restarted filters' rounding then differs from the
    // long-run ones' by about 1e-5 of full scale.
    std::array<std::vector<float>, 2> history;
    int historySize = 0, historyWrite = 0;
    int64_t restPending = 0; // samples kept and not yet run through the filters

public:
    // Test hook: run the filters at rest as the samples come (the reference).
    bool filterAtRestForTest = false;
};
