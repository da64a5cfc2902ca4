#pragma once

#include "engine/pitch/PitchContour.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <mutex>
#include <vector>

// The last eight contours, keyed by source audio and its signature, so the
// sample editor, the engine's clip render and the pitch render worker share
// one analysis. The lock guards lookups and stores only, never an analysis:
// two threads may analyse the same audio at once and the later store wins.
class PitchAnalysisCache
{
public:
    using SharedContour = std::shared_ptr<const Virodad::PitchContour>;

    static PitchAnalysisCache& instance();

    // Never on the audio thread: a miss analyses on the calling thread.
    SharedContour getOrCompute (juce::int64 sourceId, const juce::String& key, const juce::AudioBuffer<float>& audio,
                                double sampleRate);
    SharedContour find (juce::int64 sourceId, const juce::String& key) const;
    void store (juce::int64 sourceId, const juce::String& key, SharedContour contour);

    static constexpr size_t capacity = 8;

private:
    struct Entry
    {
        juce::int64 sourceId = 0;
        juce::String key;
        SharedContour contour;
        int stamp = 0;
    };

    mutable std::mutex mutex;
    int counter = 0;            // under mutex
    std::vector<Entry> entries; // under mutex, in insertion order
};
