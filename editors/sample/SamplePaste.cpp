/*
 * Builds new sample buffers for pasting and copying; the source buffers are only read. A paste
 * first brings the clipboard to the clip's rate, then writes each output channel in three parts:
 * the clip before the cut, the inserted audio, and the clip after it.
 */
#include "editors/sample/SamplePaste.h"

#include "effects/dsp/HighQualityResample.h"

#include <cmath>

namespace Virodad
{
juce::AudioBuffer<float> spliceClipboardAudio (const juce::AudioBuffer<float>& processed, double rate,
                                               const juce::AudioBuffer<float>& clipboard, double clipboardRate,
                                               int first, int last, int& pastedLength)
{
    // Zeroed first, so an early return reports a length of 0 with its empty buffer.
    pastedLength = 0;
    const int channels = processed.getNumChannels(), n = processed.getNumSamples();
    if (channels < 1 || clipboard.getNumChannels() < 1 || clipboard.getNumSamples() < 1 || !(rate > 0.0) ||
        !(clipboardRate > 0.0))
        return {};
    juce::AudioBuffer<float> inserted;
    if (std::abs (clipboardRate - rate) > 1.0e-6)
        inserted = resampleBufferToLength (
            clipboard, juce::jmax (1, (int)std::llround (clipboard.getNumSamples() * rate / clipboardRate)));
    else
        inserted.makeCopyOf (clipboard);
    first = juce::jlimit (0, n, first);
    // Without a range this equals first, so nothing is removed.
    last = last > first ? juce::jmin (n, last) : first;
    const int length = inserted.getNumSamples();
    // Replacing 200..500 of 1000 samples with 100 gives 800.
    juce::AudioBuffer<float> out (channels, n - (last - first) + length);
    const int pastedChannels = inserted.getNumChannels();
    for (int ch = 0; ch < channels; ++ch)
    {
        out.copyFrom (ch, 0, processed, ch, 0, first);
        if (pastedChannels > channels)
        {
            // More channels than the clip has: each clip channel takes the
            // average of its share, so nothing pasted is dropped.
            out.clear (ch, first, length);
            // With three channels into two, channel 0 averages 0 and 2 while channel 1 takes 1
            // alone.
            int shares = 0;
            for (int from = ch; from < pastedChannels; from += channels, ++shares)
                out.addFrom (ch, first, inserted, from, 0, length);
            out.applyGain (ch, first, length, 1.0f / (float) shares);
        }
        else
            out.copyFrom (ch, first, inserted, ch % pastedChannels, 0, length);
        out.copyFrom (ch, first + length, processed, ch, last, n - last);
    }
    pastedLength = length;
    return out;
}

// The range is not clamped; it must lie inside the source.
juce::AudioBuffer<float> copySampleRange (const juce::AudioBuffer<float>& source, int first, int length)
{
    juce::AudioBuffer<float> copy (source.getNumChannels(), length);
    for (int ch = 0; ch < source.getNumChannels(); ++ch)
        copy.copyFrom (ch, 0, source, ch, first, length);
    // Copying samples does not mark the new buffer as cleared; clear() does.
    if (source.hasBeenCleared())
        copy.clear();
    return copy;
}
} // namespace Virodad
