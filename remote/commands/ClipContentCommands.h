#pragma once

#include "remote/ControlCommandExecutor.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad
{
// "content.list", "content.get", the notes of a notes clip, a sample clip's
// coarse waveform and the steps of a beats clip.
void addClipContentCommands (ControlCommandExecutor& executor);

// The most notes one "content.notes.set" may carry; a longer list is refused.
constexpr int maxNotesPerCommand = 4096;

// min(frames, buckets) buckets of the channel average's smallest and largest
// value, each range starting at 0 so that min <= 0 <= max.
juce::Array<juce::var> computeSamplePeaks (const juce::AudioBuffer<float>& sample, int buckets);
} // namespace Virodad
