#pragma once

#include "effects/framework/InternalEffectProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

// The makeup gain that keeps a dynamics effect's output level across an
// engine change, measured offline on the message thread with fresh
// processors over the effect's recent input (or a built-in test signal).
namespace LevelMatch
{
using ProcessorFactory = std::function<std::unique_ptr<InternalEffectProcessor>()>;
using StateForGain = std::function<juce::var (float gainDb)>;

// RMS of every channel from fromSample on, in dB, floored at -60.
float rmsLevelDb (const juce::AudioBuffer<float>& buffer, int fromSample);
// One second of stereo pulsed pink noise over a 55 Hz sine at -18 dB RMS.
void makeProbeSignal (juce::AudioBuffer<float>& out, double sampleRate);
// The captured input when asked for and louder than -50 dB, else the test signal.
void chooseProbeSignal (juce::AudioBuffer<float>& out, juce::AudioBuffer<float>&& captured, bool useCaptured,
                        double& sampleRate);
float measureProcessedLevelDb (const ProcessorFactory& factory, const juce::var& state,
                               const juce::AudioBuffer<float>& probe, double sampleRate);
// A multiple of 0.1 dB within 0..40; at most three processors are run.
float findLevelMatchedGainDb (const ProcessorFactory& factory, const juce::var& referenceState,
                              const StateForGain& stateForGain, float currentGainDb,
                              const juce::AudioBuffer<float>& probe, double sampleRate);
} // namespace LevelMatch
