#pragma once

#include "effects/hrtf/HrtfDataSet.h"

#include <array>
#include <vector>

// Convolves one mono source with the response pair of its direction into a
// left and a right output, crossfading over 20 ms when the direction changes.
// prepare where the owner prepares; setDirection and process on the audio thread.
// A block is convolved output-wise (each tap added across the block, taps in the
// order a per-sample dot product sums them), which vectorises; blocks longer
// than the prepared size go in prepared-size pieces.
class HrirRenderer
{
public:
    void prepare (double sampleRate, int maximumBlockSize, const HrtfDataSet* dataSet);
    void setDirection (float azimuth, float elevation, float distance) noexcept;
    // Without a loaded data set both outputs are copies of the input.
    void process (const float* input, float* left, float* right, int numSamples) noexcept;

    bool isCrossfading() const noexcept { return crossfading; }
    int getCrossfadeLength() const noexcept { return crossfadeLength; }
    float getTargetGain() const noexcept { return targetGain; }

private:
    const HrtfDataSet* data = nullptr;
    double sampleRate = 48000.0;
    void processPiece (const float* input, float* left, float* right, int numSamples) noexcept;

    int pieceLength = 0;
    std::vector<float> line;      // the last maxTaps inputs, then the piece being rendered; sized in prepare
    std::vector<float> convolved; // current left/right, target left/right, pieceLength each
    HrirPair current, target;
    bool crossfading = false;
    int counter = 0;
    int crossfadeLength = 960;
    float currentGain = 1.0f, targetGain = 1.0f;
    float lastAzimuth = 0.0f, lastElevation = 0.0f, lastDistance = 1.0f;
    bool hasPair = false;
};

// An HrirRenderer placed by a position (x right, y front, z up) that is
// smoothed towards its target once per block with a 50 ms time constant.
class BinauralSource
{
public:
    void prepare (double sampleRate, int maximumBlockSize, const HrtfDataSet* dataSet);
    void setPosition (float x, float y, float z) noexcept;
    void process (const float* input, float* left, float* right, int numSamples) noexcept;

    const HrirRenderer& getRenderer() const noexcept { return renderer; }

    struct Direction
    {
        float azimuth, elevation, distance;
    };
    static Direction directionOf (float x, float y, float z) noexcept;

private:
    HrirRenderer renderer;
    double sampleRate = 48000.0;
    float x = 0.0f, y = 0.0f, z = 0.5f;
    float targetX = 0.0f, targetY = 0.0f, targetZ = 0.5f;
};
