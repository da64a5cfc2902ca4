#pragma once

#include "effects/dsp/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// The maximizer's first voicing: a Linkwitz-Riley three-band split at 150 Hz
// and 2.5 kHz, the low band lifted by a 120 Hz shelf and the high band by a
// 3.2 kHz shelf, each softly saturated, the low band delayed by up to 2 ms.
// Amounts follow a 30 ms curve stepped once per block. Sized in prepare.
class MaximizeContourStage
{
public:
    void prepare (double sampleRate, int maxBlock, int numChannels);
    void reset() noexcept;
    void setLowAmount (float amount) noexcept;
    void setHighAmount (float amount) noexcept;
    void processBlock (juce::AudioBuffer<float>& view) noexcept;

private:
    struct Bands
    {
        float low, mid, high;
    };
    // The Linkwitz-Riley splits of one channel's sample, with that channel's states.
    Bands splitThreeBands (int channel, float x) noexcept;
    // One stereo sample through the split, the lifted bands and the low-band delay.
    void processSample (float& left, float& right) noexcept;
    void updateShelves() noexcept;
    void updateLowBandDelay() noexcept;
    float readLowBandDelay (int channel, float value) noexcept;

    double sampleRate = 44100.0;
    float lowTarget = 0.5f, highTarget = 0.5f, smoothedLow = 0.5f, smoothedHigh = 0.5f;
    float base = 0.0f;
    float shelfLow = -1.0f, shelfHigh = -1.0f;
    StereoBiquad lp150a, lp150b, hp150a, hp150b, lp2500a, lp2500b, hp2500a, hp2500b, lowShelf, highShelf;
    std::array<std::vector<float>, 2> lowBand;
    int size = 64, writeIndex = 0, delayWhole = 0;
    float delayFraction = 0.0f;
};

// The second voicing's shelves (normalised; gain 0 dB gives the identity),
// also drawn by the maximizer's editor.
struct ShelfCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};
ShelfCoefficients designAllpassStageShelf (double sampleRate, double hz, double gainDb, bool isLow) noexcept;

// The second voicing: a first-order all-pass whose phase shift grows with the
// amount, then the same two shelves, in double precision; the shelves follow
// the amount every 64 samples. At amount 0 it is a one-sample delay.
class MaximizeAllpassStage
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setAmount (float amount) noexcept;
    void processSample (float& left, float& right) noexcept;

private:
    struct Shelf
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        std::array<double, 2> s1{}, s2{};
        double process (int channel, double x) noexcept;
    };
    void updateShelves() noexcept;
    double processChannelSample (int channel, float x, double k) noexcept;

    double sampleRate = 48000.0;
    double coef = 0.0, target = 0.2, smoothed = 0.2, lastUsed = -1.0;
    int countdown = 0;
    std::array<double, 2> x1{}, y1{};
    Shelf low, high;
};
