#pragma once

#include "engine/beats/DrumkitLibrary.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// One decoded sample file: all its channels and frames, at its own rate.
struct DrumSample
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 44100.0;
};

// A velocity layer as the render plays it.
struct DrumLayer
{
    float minVelocity = 0.0f;
    std::vector<DrumSample> samples;
};

// The layers of one row, sorted by minimum velocity, and the row's one
// round-robin counter (shared by all its layers).
struct DrumRowLayers
{
    std::vector<DrumLayer> layers;
    int roundRobin = 0;
};

namespace DrumSamples
{
// Reads a whole sample file; false for a missing, unreadable or empty file.
// Message thread (or any thread but the audio thread): it does file I/O.
bool decode (juce::AudioFormatManager& formats, const juce::File& file, DrumSample& out);

// The layers of a kit drum: files resolved under the kit folder, missing and
// unreadable ones skipped, a layer with no sample left out.
std::vector<DrumLayer> decodeLayers (juce::AudioFormatManager& formats, const juce::String& kitFolder,
                                     const std::vector<DrumLayerSpec>& specs);
} // namespace DrumSamples
