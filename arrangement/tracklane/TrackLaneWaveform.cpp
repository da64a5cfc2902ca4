/*
 * Draws an audio clip's waveform into a track lane, one pixel column at a time. drawWaveform maps
 * the clip's beats to a sample range, then summarises each visible column either straight from the
 * samples or, when zoomed out, from a peak pyramid cached per content id. Each summary goes
 * through drawWaveformColumn, which applies gain and fades, feeds the clip marks and returns pixel
 * extents that are filled in two passes at the end. Because gain is applied after summarising,
 * cached peaks stay usable when gain or fades change. pruneWaveCache drops cache entries that no
 * audio clip uses.
 */
#include "arrangement/tracklane/TrackLaneComponent.h"

#include "Common/AppLog.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double columnsPerBucket = 0.75;
constexpr int maxBaseBuckets = 16384, minBucket = 8;
// At or below this density the samples are read directly: 4800 samples over 800 columns is exactly
// 6.0 and stays raw, while a longer span at that width goes through the pyramid.
constexpr double rawSamplesPerColumn = 6.0;

// Quadratic curve from 0 at h = 0 to 1 at h = 1, bent by c. With c = 0.5 it reduces to h, a
// straight fade; c = 0 gives h * h, and c = 1 gives 2h - h * h.
float fadeShape (float c, float h)
{
    return c * 2.0f * h * (1.0f - h) + h * h;
}
} // namespace

// Wraps the buffer's own channel pointers, so the buffer must outlive the result and must not be
// resized while it is in use. A null buffer gives a default PeakAudio.
Virodad::PeakAudio TrackLaneComponent::peakAudioOf (const juce::AudioBuffer<float>* buffer)
{
    Virodad::PeakAudio a;
    if (buffer == nullptr)
        return a;
    a.channels = buffer->getNumChannels();
    a.samples = buffer->getNumSamples();
    a.data = buffer->getArrayOfReadPointers();
    return a;
}

// Averages the per-channel results into one column, so maxima of 0.8 and 0.4 draw as 0.6. Both
// ends are clamped to existing samples, and last never falls below first, so at least one sample
// is covered.
TrackLaneComponent::ColumnSummary TrackLaneComponent::summariseSamples (const Virodad::PeakAudio& audio,
                                                                        juce::int64 first, juce::int64 last)
{
    ColumnSummary sum;
    if (! audio.hasSamples())
        return sum;
    first = juce::jlimit<juce::int64> (0, audio.samples - 1, first);
    last = juce::jlimit<juce::int64> (first, audio.samples - 1, last);
    int counted = 0;
    for (int c = 0; c < audio.channels; ++c)
    {
        const float* x = audio.channel (c);
        if (x == nullptr)
            continue;
        const auto b = Virodad::computePeakBucket (x, first, last);
        sum.minimum += b.minimum;
        sum.maximum += b.maximum;
        sum.rms += b.rms;
        sum.sustainedPositive += b.sustainedPositive;
        sum.sustainedNegative += b.sustainedNegative;
        ++counted;
    }
    if (counted == 0)
        return {};
    const float n = (float) counted;
    // The values are filled by position, with the negative sustained level before the positive
    // one; keep this in step with the field order of ColumnSummary.
    return {sum.minimum / n, sum.maximum / n, sum.rms / n, sum.sustainedNegative / n, sum.sustainedPositive / n};
}

// Pyramid counterpart of summariseSamples: merges the buckets first to last, both included, within
// each channel, then averages the channels.
TrackLaneComponent::ColumnSummary TrackLaneComponent::summariseBuckets (const PeakLevel& level, juce::int64 first,
                                                                        juce::int64 last)
{
    ColumnSummary sum;
    if (level.bucketCount <= 0)
        return sum;
    first = juce::jlimit<juce::int64> (0, level.bucketCount - 1, first);
    last = juce::jlimit<juce::int64> (first, level.bucketCount - 1, last);
    int counted = 0;
    const auto n = (size_t) level.bucketCount;
    for (const auto& ch : level.channels)
    {
        // Both peak arrays must cover every bucket before they are indexed. The sustained and RMS
        // arrays are optional and count as zero when too short.
        if (ch.minimum.size() < n || ch.maximum.size() < n)
            continue;
        // Starting from zero means the merged range always includes the centre line, even if every
        // bucket lies on one side of it.
        float mn = 0.0f, mx = 0.0f, sp = 0.0f, sn = 0.0f;
        double squares = 0.0;
        const bool haveSp = ch.sustainedPositive.size() >= n, haveSn = ch.sustainedNegative.size() >= n;
        const bool haveRms = ch.rms.size() >= n;
        for (auto j = (size_t) first; j <= (size_t) last; ++j)
        {
            mn = std::min (mn, ch.minimum[j]);
            mx = std::max (mx, ch.maximum[j]);
            // The sustained level is stored as a 16-bit fraction of the bucket's own peak: 32768
            // with a maximum of 0.5 decodes to about 0.25.
            if (haveSp)
                sp = std::max (sp, ch.sustainedPositive[j] / 65535.0f * ch.maximum[j]);
            if (haveSn)
                sn = std::min (sn, ch.sustainedNegative[j] / 65535.0f * ch.minimum[j]);
            if (haveRms)
            {
                // Here 65535 stands for 2.0, so 32768 decodes to about 1.0. Squares are summed
                // because RMS values can't be averaged directly: 0.3 and 0.4 combine to about
                // 0.354.
                const double r = ch.rms[j] * 2.0 / 65535.0;
                squares += r * r;
            }
        }
        sum.minimum += mn;
        sum.maximum += mx;
        sum.sustainedPositive += sp;
        sum.sustainedNegative += sn;
        sum.rms += haveRms ? (float) std::sqrt (squares / (double) (last - first + 1)) : 0.0f;
        ++counted;
    }
    if (counted == 0)
        return {};
    const float c = (float) counted;
    return {sum.minimum / c, sum.maximum / c, sum.rms / c, sum.sustainedNegative / c, sum.sustainedPositive / c};
}

// Picks the coarsest level whose buckets hold at most samplesPerColumn / 0.75 samples. At 240
// samples per column the limit is 320, so of 128, 256 and 512 it takes 256. If every level is
// coarser than the limit, the finest one serves instead. The result points into the pyramid and is
// valid only until that changes.
const TrackLaneComponent::PeakLevel* TrackLaneComponent::chooseLevel (const PeakPyramid& pyramid,
                                                                      double samplesPerColumn)
{
    const double p = std::max (samplesPerColumn, 1.0) / columnsPerBucket;
    const PeakLevel *best = nullptr, *smallest = nullptr;
    for (const auto& l : pyramid.levels)
    {
        if (l.samplesPerBucket <= 0 || l.bucketCount <= 0)
            continue;
        if (smallest == nullptr || l.samplesPerBucket < smallest->samplesPerBucket)
            smallest = &l;
        if (l.samplesPerBucket <= p && (best == nullptr || l.samplesPerBucket > best->samplesPerBucket))
            best = &l;
    }
    const auto* chosen = best != nullptr ? best : smallest;
    if (chosen == nullptr || chosen->channels.empty() || chosen->channels[0].maximum.empty())
        return nullptr;
    return chosen;
}

void TrackLaneComponent::drawWaveform (juce::Graphics& g, const ClipVM& clip, juce::Rectangle<float> k)
{
    if (! clip.sampleLoaded || clip.audio == nullptr || clip.audio->getNumSamples() <= 0)
        return;
    const float top = k.getY() + 1.0f, v = k.getHeight() - 2.0f;
    if (v < 4.0f)
        return;
    // During gesture kinds 8 and 9 the beat lengths are divided by the live stretch, so the same
    // source audio fills the resized clip. Growing from 4 to 8 beats gives a ratio of 2, and 8 / 2
    // still reads 4 beats of audio.
    const double ratio = gesture.active && gesture.clipId == clip.contentId && (gesture.kind == 8 || gesture.kind == 9)
                                 && gesture.live.lengthBeats > 0.0 && gesture.initial.lengthBeats > 0.0
                             ? gesture.live.lengthBeats / gesture.initial.lengthBeats
                             : 1.0;
    const double secondsPerBeat = 60.0 / tempoBpm;
    const auto audio = peakAudioOf (clip.audio.get());
    auto first = (juce::int64) (clip.contentStartOffset / ratio * secondsPerBeat * clip.sampleRate);
    auto last = first + (juce::int64) (clip.lengthBeats / ratio * secondsPerBeat * clip.sampleRate);
    first = juce::jlimit<juce::int64> (0, audio.samples, first);
    last = juce::jlimit<juce::int64> (0, audio.samples, last);
    const auto span = last - first;
    if (span < 1 || k.getWidth() <= 0.0f)
        return;
    // Column indices count from the clip's left edge, not the component's, so a clip starting at
    // -10.5 begins at column 10 and scrolling leaves the column-to-sample mapping unchanged.
    const int from = std::max (0, (int) std::floor (std::max (0.0f, k.getX()) - k.getX()));
    const auto visible = g.getClipBounds();
    const float rightLimit = std::min ({(float) getWidth(), (float) visible.getRight(), k.getRight()});
    const float leftLimit = std::max (k.getX(), (float) visible.getX());
    const int firstColumn = std::max (from, (int) std::floor (leftLimit - k.getX()));
    const int to = std::min ((int) std::ceil (rightLimit - k.getX()), (int) std::ceil (k.getWidth()));
    if (firstColumn >= to)
        return;
    const double perColumn = (double) span / k.getWidth();

    // Drawn over the waveform by finish() below.
    Virodad::ClipMarkPainter clipMarks (g, top, top + v);
    std::vector<WaveColumn> columns;
    columns.reserve ((size_t) (to - firstColumn));
    if (perColumn <= rawSamplesPerColumn)
    {
        for (int i = firstColumn; i < to; ++i)
        {
            const auto a = first + (juce::int64) (i * perColumn);
            // The end is inclusive and equals the next column's start, so neighbouring columns
            // share a sample and the trace has no gaps. The cap at span - 1 keeps the last column
            // inside the clip.
            const auto b = first + std::min ((juce::int64) ((i + 1) * perColumn), span - 1);
            columns.push_back (drawWaveformColumn (clip, k, i, summariseSamples (audio, a, b), clipMarks));
        }
    }
    else
    {
        auto& entry = waveCache[clip.contentId];
        // A different buffer under the same content id makes the old peaks meaningless, so they
        // are discarded. While recording, the pyramid is kept across buffer changes so that it can
        // be extended.
        if (! clip.recording && entry.buffer != clip.audio)
        {
            entry.pyramid = {};
            entry.buffer = clip.audio;
        }
        if (clip.recording)
            entry.buffer = clip.audio;
        const auto* pyramid =
            clip.recording ? Virodad::updateGrowingPeakPyramid (entry.pyramid, audio, clip.sampleRate, perColumn,
                                                                columnsPerBucket, maxBaseBuckets, minBucket, true)
                           : Virodad::buildPeakPyramid (entry.pyramid, audio, clip.sampleRate, perColumn,
                                                        columnsPerBucket, maxBaseBuckets, minBucket, true);
        if (pyramid == nullptr)
            return;
        const auto* level = chooseLevel (*pyramid, perColumn);
        if (level == nullptr)
            return;
        const auto s = (juce::int64) level->samplesPerBucket;
        for (int i = firstColumn; i < to; ++i)
        {
            const auto a = first + (juce::int64) (i * perColumn);
            const auto b = first + std::min ((juce::int64) ((i + 1) * perColumn), span - 1);
            // Sample positions become bucket indices: with s = 256, samples 240 to 480 give
            // buckets 0 to 1. The max keeps the range from inverting at the end of the level.
            const auto b0 = a / s;
            const auto b1 = std::max (b0, std::min<juce::int64> (b / s, level->bucketCount - 1));
            columns.push_back (drawWaveformColumn (clip, k, i, summariseBuckets (*level, b0, b1), clipMarks));
        }
    }

    // One colour per pass over whole-pixel columns: the cheap fill path.
    const auto colour = contentColour();
    g.setColour (colour.withAlpha (0.68f));
    for (const auto& c : columns)
        g.fillRect (c.x, c.peakTop, 1, c.peakBottom - c.peakTop);
    // This pass blends over the first, so the RMS body ends up at about 0.84 opacity against 0.68
    // for the peaks.
    g.setColour (colour.withAlpha (0.68f * 0.75f));
    for (const auto& c : columns)
        if (c.rmsBottom > c.rmsTop)
            g.fillRect (c.x, c.rmsTop, 1, c.rmsBottom - c.rmsTop);

    // Clip marks: runs of columns whose gained sustained level passes full scale.
    clipMarks.finish();
}

// Must be called in ascending column order, since clipMarks builds runs from successive columns.
// The caller guarantees a positive width for the division below.
TrackLaneComponent::WaveColumn TrackLaneComponent::drawWaveformColumn (const ClipVM& clip, juce::Rectangle<float> k,
                                                                       int i, const ColumnSummary& s,
                                                                       Virodad::ClipMarkPainter& clipMarks) const
{
    float gain = gesture.active && gesture.clipId == clip.contentId && gesture.kind == 7 ? gesture.live.sampleGain : clip.sampleGain;
    const double length = clip.lengthBeats;
    const double p = (double) i / k.getWidth() * length;
    if (clip.fadeInBeats > 0.0 && p < clip.fadeInBeats)
        gain *= fadeShape (clip.fadeInCurveY, (float) (p / clip.fadeInBeats));
    // Measured back from the clip end: in an 8-beat clip with a 2-beat fade-out, beat 7 gives 0.5.
    // Where both fades overlap, their factors multiply.
    if (clip.fadeOutBeats > 0.0 && length - p < clip.fadeOutBeats)
        gain *= fadeShape (clip.fadeOutCurveY, (float) ((length - p) / clip.fadeOutBeats));

    const int x = (int) k.getX() + i;
    // A column joins a run while its gained sustained level stays beyond full scale.
    clipMarks.addColumn ((float) x, gain * s.sustainedPositive, gain * s.sustainedNegative);

    // Same one-pixel inset as in drawWaveform, which gives the clip marks their vertical range;
    // change both together.
    const float top = k.getY() + 1.0f, v = k.getHeight() - 2.0f;
    const float m = top + v / 2.0f, hh = std::max (v / 2.0f, 1.0f);
    const float y1 = juce::jlimit (top, top + v - 1.0f, m - hh * juce::jlimit (-1.0f, 1.0f, gain * s.maximum));
    const float y2 = juce::jlimit (top, top + v - 1.0f, m - hh * juce::jlimit (-1.0f, 1.0f, gain * s.minimum));
    WaveColumn c;
    c.x = x;
    c.peakTop = (int) std::floor (y1);
    // At least one pixel high, so silence still shows as a centre line.
    c.peakBottom = std::max (c.peakTop + 1, (int) std::ceil (y2));
    const float r = juce::jlimit (0.0f, 1.0f, gain * s.rms) * hh;
    if (r > 0.0f)
    {
        // Held within the peak extents, so the RMS body can't stick out where the waveform is
        // lopsided.
        c.rmsTop = (int) std::round (juce::jlimit (y1, y2, m - r));
        c.rmsBottom = (int) std::round (juce::jlimit (y1, y2, m + r));
    }
    return c;
}

// An entry survives only while a clip of audioKind has its content id. Dropping one costs just a
// rebuild, as drawWaveform recreates it on demand.
void TrackLaneComponent::pruneWaveCache()
{
    if (waveCache.empty())
        return;
    size_t removed = 0;
    for (auto it = waveCache.begin(); it != waveCache.end();)
    {
        const bool kept = std::any_of (clips.begin(), clips.end(), [&] (const ClipVM& c)
                                       { return c.kind == audioKind && c.contentId == it->first; });
        if (kept)
            ++it;
        else
        {
            // erase returns the next entry, which is why the loop header doesn't advance the
            // iterator.
            it = waveCache.erase (it);
            ++removed;
        }
    }
    if (removed > 0)
        Virodad::AppLog::write ("[WaveCache][TrackLane] prune removed=" + juce::String ((int) removed)
                                + " remaining=" + juce::String ((int) waveCache.size()));
}
