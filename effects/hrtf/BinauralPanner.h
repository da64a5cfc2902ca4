#pragma once

#include "effects/hrtf/HrirRenderer.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Places the two input channels of a stereo signal as two binaural sources
// and mixes the image (its side widened) with the dry input. Owns its data
// set. ensureLoaded and prepare where the owner prepares; the setters and
// process on the audio thread between blocks.
class BinauralPanner
{
public:
    bool ensureLoaded() { return dataSet.ensureLoaded(); }
    HrtfDataSet& getDataSet() noexcept { return dataSet; }

    void prepare (double sampleRate, int maximumBlockSize);
    void setLeftPosition (float x, float y, float z) noexcept { leftSource.setPosition (x, y, z); }
    void setRightPosition (float x, float y, float z) noexcept { rightSource.setPosition (x, y, z); }
    void setMonoInput (bool mono) noexcept { monoInput = mono; }
    void setMix (float newMix) noexcept { mix = newMix; }

    // The outputs may be the inputs.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

private:
    void processPiece (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;

    HrtfDataSet dataSet;
    BinauralSource leftSource, rightSource;
    juce::AudioBuffer<float> scratch; // left source L R, right source L R, mono sum
    bool monoInput = false;
    float mix = 1.0f;
};
