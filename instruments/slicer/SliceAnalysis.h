#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Where to cut a decoded sample (transients or an equal beat grid), which tempo
// it has, and a 1024-bin overview of its waveform. Pure computations on the
// caller's thread; the slicer and the sample editor share them.
namespace SliceAnalysis
{
constexpr int overviewBins = 1024;

std::vector<float> computeChannelRms (const juce::AudioBuffer<float>& buffer);
std::vector<float> computeHighPassedRms (const juce::AudioBuffer<float>& buffer, double sampleRate);
int refineOnsetPosition (const std::vector<float>& level, int centre, int lookBack, int lookAhead, int lowerBound,
                         int backTrackSpan, int envelopeWindow, int baselineWindow);
std::vector<int> detectTransientSlices (const juce::AudioBuffer<float>& buffer, double sampleRate, float sensitivity,
                                        float minimumGapSeconds, int maximumCount);
std::vector<int> computeFixedSlices (int length, double sampleRate, double tempo, int division);
double estimateTempo (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::String& path);
double tempoFromFileName (const juce::String& path);
void computePeakOverview (const juce::AudioBuffer<float>& buffer, float* minimum, float* maximum);
} // namespace SliceAnalysis
