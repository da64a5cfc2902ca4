#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace Virodad
{
// What a paste hands the shell: the clip's new source audio (its processed
// audio with the clipboard inserted), to be written to a file of the project
// and made the clip's source with no operations and no playback flags, since
// the audio already carries them.
struct SampleSourceReplacement
{
    juce::int64 contentId = 0;
    std::shared_ptr<const juce::AudioBuffer<float>> audio;
    double sampleRate = 0.0;
    juce::String name;
};

// The processed audio with the clipboard (resampled to the clip's rate when
// the rates differ by more than 1e-6) put at sample `first`, replacing the
// samples first..last when last > first; the clip's channel count is kept,
// clipboard channels repeating over it. Pure, any thread.
juce::AudioBuffer<float> spliceClipboardAudio (const juce::AudioBuffer<float>& processed, double rate,
                                               const juce::AudioBuffer<float>& clipboard, double clipboardRate,
                                               int first, int last, int& pastedLength);
} // namespace Virodad
