#pragma once

#include "effects/hrtf/HrirRenderer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

// Renders each channel of a surround layout from its fixed direction and adds
// it into a stereo pair. Owns its data set. prepare on the message thread
// (it loads the file and allocates); setChannelDirection and renderChannel
// on the audio thread once prepared.
class BinauralChannelRenderer
{
public:
    // False, and not prepared, for a bad rate, block or channel count, or without a loadable data set.
    bool prepare (double sampleRate, int maximumBlockSize, int numChannels);
    // Where prepare looks for the data set; HrtfDataSet::candidateFiles() unless set.
    // Kept for tests: they load a data set from a temporary folder.
    void setCandidateFiles (const juce::Array<juce::File>& files) { candidates = files; }
    void setChannelDirection (int channel, float azimuth, float elevation) noexcept;
    // Adds the channel's first min(n, block size) samples into both outputs.
    void renderChannel (int channel, const float* input, float* addLeft, float* addRight, int numSamples) noexcept;

    bool isPrepared() const noexcept { return prepared; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return (int)renderers.size(); }

private:
    HrtfDataSet dataSet;
    std::optional<juce::Array<juce::File>> candidates;
    std::vector<HrirRenderer> renderers;
    juce::AudioBuffer<float> scratch;
    double sampleRate = 0.0;
    int blockSize = 0;
    bool prepared = false;
};
