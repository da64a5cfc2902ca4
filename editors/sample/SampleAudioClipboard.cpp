/*
 * Holds the process-wide clipboard slot, created on first use, and copies a stretch of samples
 * into a new buffer.
 */
#include "editors/sample/SampleAudioClipboard.h"

namespace Virodad
{
SampleAudioClipboard& SampleAudioClipboard::instance()
{
    static SampleAudioClipboard clipboard;
    return clipboard;
}

// Nothing is clamped: first and first + length must lie within the source.
juce::AudioBuffer<float> copySampleRange (const juce::AudioBuffer<float>& source, int first, int length)
{
    juce::AudioBuffer<float> copy (source.getNumChannels(), length);
    for (int ch = 0; ch < source.getNumChannels(); ++ch)
        copy.copyFrom (ch, 0, source, ch, first, length);
    if (source.hasBeenCleared())
        copy.clear();
    return copy;
}
} // namespace Virodad
