/*
 * Turns a clip's beat positions into a sample range and renders that range into a new buffer.
 * computeClipExportRange comes first and its result goes to renderClipExport, both with the same
 * parameters, since the fades are placed by the same tempo and offset.
 */
#include "editors/sample/ClipExport.h"

#include <cmath>

namespace Virodad
{
namespace
{
int toSample (double seconds, double rate, int count)
{
    // Positive infinity means the end of the audio; NaN and negative infinity give 0.
    if (!std::isfinite (seconds))
        return seconds > 0.0 ? count : 0;
    return (int)juce::jlimit<juce::int64> (0, count, (juce::int64)std::llround (seconds * rate));
}
} // namespace

juce::Range<int> computeClipExportRange (const ClipExportParams& params, int sampleCount)
{
    const int count = juce::jmax (0, sampleCount);
    const double samplesPerBeat = params.secondsPerBeat * params.sampleRate;
    const int start = toSample (juce::jmax (0.0, params.startOffsetBeats) * params.secondsPerBeat, params.sampleRate, count);
    // The negated tests also catch NaN; the result is then an empty range at the start.
    if (!(samplesPerBeat > 0.0) || !(params.lengthBeats > 0.0))
        return {start, start};
    // Rounded from the summed beats, not added to the rounded start, so rounding errors don't add
    // up. Offset 1 and length 4 at 0.5 s per beat and 44100 Hz give 22050 to 110250.
    const int end = toSample ((juce::jmax (0.0, params.startOffsetBeats) + params.lengthBeats) * params.secondsPerBeat,
                              params.sampleRate, count);
    return {start, juce::jmax (start, end)};
}

juce::AudioBuffer<float> renderClipExport (const juce::AudioBuffer<float>& audio, const ClipExportParams& params,
                                           juce::Range<int> range)
{
    // Keeps the copy below inside the source whatever range is passed.
    const auto r = range.getIntersectionWith ({0, audio.getNumSamples()});
    juce::AudioBuffer<float> out (audio.getNumChannels(), r.getLength());
    if (out.getNumSamples() == 0 || out.getNumChannels() == 0)
        return out;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        out.copyFrom (ch, 0, audio, ch, r.getStart(), r.getLength());
    out.applyGain (params.gain);

    // Fades are placed in beats from the clip's start, at its tempo.
    if (params.fadeEnvelope)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            // i counts from the range's start, so that is added back before converting. Sample
            // 22050 at 44100 Hz and 0.5 s per beat is beat 1; with an offset of 1 it is 0 in the
            // clip.
            const double beats = (r.getStart() + i) / params.sampleRate / params.secondsPerBeat - params.startOffsetBeats;
            const float g = params.fadeEnvelope (beats);
            if (g != 1.0f)
                for (int ch = 0; ch < out.getNumChannels(); ++ch)
                    out.setSample (ch, i, out.getSample (ch, i) * g);
        }
    return out;
}
} // namespace Virodad
