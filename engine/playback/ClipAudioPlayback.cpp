#include "engine/playback/ClipAudioPlayback.h"

#include "engine/Track.h"
#include "effects/dsp/SampleInterpolation.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
float shapedFade (float shape, double c) noexcept
{
    return (float)(shape * 2.0 * c * (1.0 - c) + c * c);
}

struct SpanSource
{
    const juce::AudioBuffer<float>* audio = nullptr;
    double rate = 44100.0;
    float gain = 1.0f;
};

// Adds `count` output samples read from `startPosition` on at `ratio` into
// the buffer from `outputOffset`, each times gainAt (output index): a mono
// source plays on both channels.
template <typename GainAt>
void addSpan (juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& audio, double startPosition, double ratio,
              int outputOffset, int count, bool constantGain, GainAt gainAt) noexcept
{
    const int length = audio.getNumSamples();
    const int outChannels = out.getNumChannels();
    const int sourceChannels = audio.getNumChannels();
    const int shared = std::min (sourceChannels, outChannels);
    const bool monoToBoth = sourceChannels == 1 && outChannels >= 2;
    // At the engine's own rate from a whole sample on, every position is a sample: read it as it
    // stands (the interpolation gives exactly that sample, at a call per sample).
    const bool direct = ratio == 1.0 && startPosition == std::floor (startPosition);

    // The same at one gain: a run of whole samples, added channel by channel.
    if (direct && constantGain)
    {
        const int start = (int)startPosition;
        const int run = std::min (count, length - 1 - start);
        if (run <= 0)
            return;
        const float gain = gainAt (0);
        for (int ch = 0; ch < shared; ++ch)
        {
            const float* samples = audio.getReadPointer (ch, start);
            juce::FloatVectorOperations::addWithMultiply (out.getWritePointer (ch, outputOffset), samples, gain, run);
            if (monoToBoth)
                juce::FloatVectorOperations::addWithMultiply (out.getWritePointer (1, outputOffset), samples, gain,
                                                              run);
        }
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        const double position = startPosition + i * ratio;
        if (position >= length - 1)
            break;

        const float gain = gainAt (i);
        for (int ch = 0; ch < shared; ++ch)
        {
            const float* samples = audio.getReadPointer (ch);
            const float v = (direct ? samples[(int)position] : interpolateSample (samples, length, position, ratio)) * gain;
            out.getWritePointer (ch)[outputOffset + i] += v;
            if (monoToBoth)
                out.getWritePointer (1)[outputOffset + i] += v;
        }
    }
}

// The first output sample at or after a time given in output samples from
// the segment start: a time within rounding of a sample is that sample, so
// every segment that meets the time decides it alike.
int firstSampleAtOrAfter (double samples) noexcept
{
    return (int)std::clamp (std::ceil (samples - 1.0e-6), -1.0e9, 1.0e9);
}

void renderClip (const TrackRenderJob& job, const ClipSnapshot::Entry& clip, const SpanSource& source) noexcept
{
    const auto& t = *job.transport;
    auto& out = job.scratch->trackBuffer;
    const double segStartBeat = t.startBeat;
    const double segEndBeat = t.endBeat();
    const double clipEnd = clip.startBeat + clip.lengthBeats;

    if (segStartBeat >= clipEnd || segEndBeat <= clip.startBeat)
        return;

    const int outLength = out.getNumSamples();
    const double ratio = source.rate / t.sampleRate;
    const bool tempoMapped = t.tempoMap != nullptr && t.tempoMap->getPoints().size() > 1;
    const double bpm = std::max (t.bpm, 1e-6);
    const double samplesPerBeat = t.sampleRate * 60.0 / bpm;
    const double beatsPerOutputSample = 1.0 / samplesPerBeat;
    const bool fades = clip.fadeInBeats > 0.0 || clip.fadeOutBeats > 0.0;

    const bool looped = clip.loopLengthBeats >= 0.0625 && clip.lengthBeats > clip.loopLengthBeats + 1e-9;
    const double passBeats = looped ? clip.loopLengthBeats : clip.lengthBeats;
    const double from = std::max (segStartBeat - clip.startBeat, 0.0);
    const double to = std::min (segEndBeat - clip.startBeat, clip.lengthBeats);

    // Every pass is placed by its own start and end on the timeline, not by
    // where the segment cuts it: output sample n of the segment plays pass k
    // when it lies in [pass start, pass end), and reads the content at
    // n's exact time since the pass start, so no block size moves a sample.
    const int firstPass = looped ? (int)std::floor (from / passBeats) : 0;
    for (int k = firstPass, passes = 0; passes < 1024 && k * passBeats < to; ++k, ++passes)
    {
        const double passStart = k * passBeats;
        const double passEnd = std::min ((k + 1) * passBeats, clip.lengthBeats);
        int first = 0, end = 0;
        double position = 0.0; // source position of output sample `first`

        if (!tempoMapped)
        {
            const double passStartSamples = (clip.startBeat + passStart - segStartBeat) * samplesPerBeat;
            const double passEndSamples = (clip.startBeat + passEnd - segStartBeat) * samplesPerBeat;
            first = std::max (0, firstSampleAtOrAfter (passStartSamples));
            end = std::min (outLength, firstSampleAtOrAfter (passEndSamples));
            position = (first - passStartSamples) * ratio + clip.contentOffsetBeats * 60.0 / bpm * source.rate;
        }
        else
        {
            const auto& map = *t.tempoMap;
            const double clipStartTime = map.beatToSeconds (clip.startBeat);
            const double clipTempo = std::max (map.tempoAtBeat (clip.startBeat), 1.0);
            const double offsetSeconds = 60.0 / clipTempo * std::max (clip.contentOffsetBeats, 0.0);
            const double shiftSeconds = -passStart * 60.0 / clipTempo; // back to the loop's start
            const double passStartSamples = (map.beatToSeconds (clip.startBeat + passStart) - t.startSeconds) * t.sampleRate;
            const double passEndSamples = (map.beatToSeconds (clip.startBeat + passEnd) - t.startSeconds) * t.sampleRate;
            first = std::max (0, firstSampleAtOrAfter (passStartSamples));
            end = std::min (outLength, firstSampleAtOrAfter (passEndSamples));
            position = (t.startSeconds + first / t.sampleRate - clipStartTime + offsetSeconds + shiftSeconds) * source.rate;
        }

        // Content that starts after the clip does (a negative offset) sounds from its own start.
        if (position < 0.0)
        {
            const int skip = (int)std::ceil (-position / ratio - 1.0e-9);
            first += skip;
            position += skip * ratio;
        }
        if (first >= end)
            continue;
        // At the engine's rate a position within rounding of a sample is that sample.
        if (ratio == 1.0 && std::abs (position - std::round (position)) < 1.0e-6)
            position = std::round (position);

        const int startOffset = first;
        addSpan (out, *source.audio, std::max (position, 0.0), ratio, startOffset, end - first, !fades,
                 [&] (int i)
                 {
                     if (!fades)
                         return source.gain;
                     const double beatInClip = segStartBeat - clip.startBeat + (startOffset + i) * beatsPerOutputSample;
                     return source.gain * clipFadeGain (clip, beatInClip);
                 });
    }
}

// The browser's or an editor's sample on the preview track: material time
// is the preview start plus the segment's time, faded in seconds from the
// preview start and towards the preview end (or the sample's end).
void renderSamplePreview (const TrackRenderJob& job) noexcept
{
    const auto& t = *job.transport;
    const auto* preview = t.samplePreview;
    if (preview == nullptr || preview->sampleRate <= 0.0)
        return;
    const auto& audio = preview->audio;
    const int length = audio.getNumSamples();
    if (length < 2 || audio.getNumChannels() <= 0)
        return;

    const double duration = preview->lengthSeconds;
    const double segmentFrom = t.previewStartSeconds + t.startSeconds;
    double segmentTo = t.previewStartSeconds + t.endSeconds;
    if (t.previewEndSeconds >= 0.0)
        segmentTo = std::min (segmentTo, t.previewEndSeconds);
    const double from = std::clamp (segmentFrom, 0.0, duration);
    const double to = std::clamp (segmentTo, 0.0, duration);
    if (!(from < to))
        return;

    const double rate = preview->sampleRate;
    const double ratio = rate / t.sampleRate;
    double startPosition = rate * from;
    if (ratio == 1.0)
        startPosition = std::round (startPosition);

    auto& out = job.scratch->trackBuffer;
    const int offset = (int)std::floor (std::max (from - segmentFrom, 0.0) * t.sampleRate);
    if (offset >= out.getNumSamples())
        return;
    // The nudge keeps the seconds arithmetic from adding a sample past the range end.
    const int count = std::min (out.getNumSamples() - offset, (int)std::ceil (rate * (to - from) / ratio - 1e-6));

    const double fadeIn = preview->fadeInSeconds, fadeOut = preview->fadeOutSeconds;
    const double fadeOutEnd = t.previewEndSeconds >= 0.0 ? std::min (t.previewEndSeconds, duration) : duration;
    addSpan (out, audio, startPosition, ratio, offset, count, false,
             [&] (int i)
             {
                 const double time = from + i / t.sampleRate;
                 float gain = preview->gain;
                 if (fadeIn > 0.0 && time - t.previewStartSeconds < fadeIn)
                     gain *= shapedFade (preview->fadeInShape,
                                         std::clamp ((time - t.previewStartSeconds) / fadeIn, 0.0, 1.0));
                 if (fadeOut > 0.0 && fadeOutEnd - time < fadeOut)
                     gain *= shapedFade (preview->fadeOutShape, std::clamp ((fadeOutEnd - time) / fadeOut, 0.0, 1.0));
                 return gain;
             });
}
} // namespace

float clipFadeGain (const ClipSnapshot::Entry& clip, double beatInClip) noexcept
{
    float gain = 1.0f;
    if (clip.fadeInBeats > 0.0 && beatInClip < clip.fadeInBeats)
        gain = shapedFade (clip.fadeInShape, std::clamp (beatInClip / clip.fadeInBeats, 0.0, 1.0));

    const double d = clip.lengthBeats - beatInClip;
    if (clip.fadeOutBeats > 0.0 && d < clip.fadeOutBeats)
        gain *= shapedFade (clip.fadeOutShape, std::clamp (d / clip.fadeOutBeats, 0.0, 1.0));

    return gain;
}

void renderClipAudio (const TrackRenderJob& job) noexcept
{
    const auto& t = *job.transport;
    const auto& e = *job.entry;
    if (!t.playing || t.sampleRate <= 0.0)
        return;
    // A preview plays nothing of the project's clips.
    if (t.previewActive)
    {
        if (e.isSamplePreviewTrack)
            renderSamplePreview (job);
        return;
    }
    if (!(e.hasSampleAudio || e.hasRenderedNoteAudio))
        return;

    const auto* snapshot = job.track->clipSnapshot.readForAudio();
    if (snapshot == nullptr)
        return;

    for (const auto& clip : snapshot->entries)
    {
        SpanSource source;
        if (clip.kind == 1 && clip.hasAudio && clip.sampleAudio != nullptr)
            source = {clip.sampleAudio.get(), clip.sampleRate, clip.gain};
        else if (clip.kind == 0 && clip.renderedAudio != nullptr)
            source = {clip.renderedAudio.get(), clip.renderedAudioRate, 1.0f};
        else
            continue;

        if (source.audio->getNumSamples() <= 0 || source.audio->getNumChannels() <= 0 || source.rate <= 0.0)
            continue;

        renderClip (job, clip, source);
    }
}

void renderFrozenAudio (const TrackRenderJob& job) noexcept
{
    const auto& t = *job.transport;
    if (!t.playing || t.previewActive || t.sampleRate <= 0.0)
        return;

    const auto* frozen = job.track->frozenAudio.readForAudio();
    if (frozen == nullptr || frozen->audio == nullptr || frozen->audio->getNumSamples() < 2)
        return;

    // Sample 0 is song time 0; a freeze made at another device rate is
    // played at its own rate.
    const double rate = frozen->sampleRate > 0.0 ? frozen->sampleRate : t.sampleRate;
    const double ratio = rate / t.sampleRate;
    const int length = frozen->audio->getNumSamples();
    double start = std::clamp (rate * t.startSeconds, 0.0, (double)length);
    if (ratio == 1.0)
        start = std::round (start);
    const double end = std::clamp (rate * t.endSeconds, 0.0, (double)length);
    if (start >= end)
        return;

    auto& out = job.scratch->trackBuffer;
    const int count = std::min (out.getNumSamples(), (int)std::ceil ((end - start) / ratio));
    addSpan (out, *frozen->audio, start, ratio, 0, count, true, [] (int) { return 1.0f; });
}
} // namespace Virodad
