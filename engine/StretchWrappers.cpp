#include "engine/StretchWrappers.h"

// No time-stretch library is linked into this build yet, so both report that
// they produced nothing and the sample edits use their plain methods. The
// real wrappers replace this file.

bool timeStretchToLength (const juce::AudioBuffer<float>& input, double sampleRate, int targetSamples,
                          juce::AudioBuffer<float>& output)
{
    juce::ignoreUnused (input, sampleRate, targetSamples, output);
    return false;
}

bool pitchShiftSemitones (const juce::AudioBuffer<float>& input, double sampleRate, double semitones,
                          juce::AudioBuffer<float>& output)
{
    juce::ignoreUnused (input, sampleRate, semitones, output);
    return false;
}
