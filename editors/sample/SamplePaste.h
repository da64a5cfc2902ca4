#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace Virodad
{
// New source audio for a clip, handed to the editor's owner: either a file
// the user opened (checked, not decoded) or audio made here (a paste: the
// clip's processed audio with the clipboard inserted, to be written to a
// file of the project and made the clip's source with no operations and no
// playback flags, since the audio already carries them).
struct SampleReplaceRequest
{
    juce::int64 contentId = 0; // 0 when no clip is shown
    juce::File sourceFile;     // empty for audio made here
    std::shared_ptr<const juce::AudioBuffer<float>> audio; // empty when a file is given
    double sampleRate = 44100.0;
    double durationSeconds = 0.0;
    juce::String name;
    bool fromFile = false;
    juce::var payload;
};

// The processed audio with the clipboard (resampled to the clip's rate when
// the rates differ by more than 1e-6) put at sample `first`, replacing the
// samples first..last when last > first; the clip's channel count is kept:
// fewer clipboard channels repeat over it, more are averaged into it (clip
// channel c from clipboard channels c, c + n, ...). Pure, any thread.
juce::AudioBuffer<float> spliceClipboardAudio (const juce::AudioBuffer<float>& processed, double rate,
                                               const juce::AudioBuffer<float>& clipboard, double clipboardRate,
                                               int first, int last, int& pastedLength);

// Samples first .. first + length of every channel, as a buffer of their own
// (cleared when the source is). Pure, any thread.
juce::AudioBuffer<float> copySampleRange (const juce::AudioBuffer<float>& source, int first, int length);
} // namespace Virodad
