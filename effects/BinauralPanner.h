#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Renders each channel of a speaker layout through a head-related transfer
// function pair into a stereo output. No HRTF data set is installed with the
// program yet, so preparation always fails and callers fall back to their
// stereo fold-down.
class BinauralPanner
{
public:
    // False (and not ready) for a bad rate, block or channel count, or without an HRTF data set.
    bool prepare (double sampleRate, int maximumBlockSize, int numChannels)
    {
        ready = false;
        if (sampleRate <= 0.0 || maximumBlockSize < 1 || numChannels < 1)
            return false;
        return false; // no HRTF data set
    }

    void setSourceDirection (int /*channel*/, float /*azimuthDegrees*/, float /*elevationDegrees*/) noexcept {}

    // Adds the channel's rendering into both outputs.
    void process (int /*channel*/, const float* /*input*/, float* /*left*/, float* /*right*/, int /*numSamples*/) noexcept
    {
    }

    bool isReady() const noexcept { return ready; }
    double getSampleRate() const noexcept { return preparedRate; }
    int getNumChannels() const noexcept { return channels; }

private:
    bool ready = false;
    double preparedRate = 0.0;
    int channels = 0;
};
