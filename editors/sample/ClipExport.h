#pragma once

#include "editors/sample/ClipExportParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad
{
// The clip's played region in samples of its audio: from its content offset
// for its length, at the parameters' tempo and rate, clamped to the audio.
juce::Range<int> computeClipExportRange (const ClipExportParams& params, int sampleCount);

// That range of the clip's audio with the parameters' gain and fades, in a
// new buffer; an empty buffer when nothing lies in the range.
juce::AudioBuffer<float> renderClipExport (const juce::AudioBuffer<float>& audio, const ClipExportParams& params,
                                           juce::Range<int> range);
} // namespace Virodad
