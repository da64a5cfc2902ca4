#pragma once

#include "effects/dsp/SampleEditOp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// One velocity layer of the sampler: the decoded file, the audio the voices
// play (decoded audio after the edit operations and processing switches) and
// its overview. Written only by the message thread under the engine's layer
// lock; the audio thread reads it only while holding that lock.
struct SamplerLayer
{
    static constexpr int overviewBuckets = 1024;

    juce::AudioBuffer<float> decoded;
    juce::AudioBuffer<float> processed;
    double fileSampleRate = 44100.0;
    double durationSeconds = 0.0;
    juce::String samplePath;
    bool loaded = false;
    SampleEditOpList editOps;
    float minVelocity = 0.0f;
    std::array<float, overviewBuckets> overviewMin {}, overviewMax {};
};
