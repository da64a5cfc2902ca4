#pragma once

#include "effects/dsp/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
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
    int ringLength() const noexcept { return ringSize; }
    int delayWhole() const noexcept { return delayInteger; }
    float delayFraction() const noexcept { return delayFrac; }

private:
    void designBandSplit() noexcept;
    void designShelves() noexcept;
    void updateDelay() noexcept;
    bool atRest() const noexcept;
    void processAtRest (float* left, float* right, int n) noexcept;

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
};
