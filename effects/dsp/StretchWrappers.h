#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The time-stretcher behind the higher-quality stretch and pitch-shift edits.
// Both return false when they produced nothing; callers then fall back to
// their own methods.

// Stretches the whole input to targetSamples, pitch kept.
bool timeStretchBuffer (const juce::AudioBuffer<float>& input, double sampleRate, int targetSamples,
                          juce::AudioBuffer<float>& output);

// Shifts the whole input by semitones, length kept.
bool pitchShiftBuffer (const juce::AudioBuffer<float>& input, double sampleRate, double semitones,
                          juce::AudioBuffer<float>& output);
