/*
 * Synthesises the metronome click into a block's bus. renderMetronome takes pending resets, counts
 * the samples played, and then chooses a steady grid from one tempo and denominator or, when the
 * tempo or meter map has more than one point, a walk along the bars of those maps. Both ways share
 * lastClickSamplesPlayed, a count that does not jump with the timeline, so a click repeated by a
 * loop jump can be recognised. The count-in keeps its own position and last click, and stays on
 * the steady grid.
 */
#include "engine/HostAudioProcessor.h"

#include <cmath>

namespace
{
// Negative, so it reads as "no last click", and so far back that the first click passes the
// minimum gap at usual tempos.
constexpr int64_t noClick = -1000000;

// One decaying sine click from `offset` on, cut off at the end of the block.
void writeClick (juce::AudioBuffer<float>& bus, int offset, double rate, bool accented, float volume) noexcept
{
    // 20 ms, which is 960 samples at 48000 Hz.
    const int length = (int)(0.02 * rate);
    const double frequency = accented ? 1200.0 : 800.0;
    // Works out to 1.0 times the volume for an accented click and 0.7 times for a plain one.
    const float amplitude = (accented ? 0.5f : 0.35f) * volume * 2.0f;
    const int count = std::min (length, bus.getNumSamples() - offset);
    if (offset < 0 || count <= 0)
        return;

    for (int ch = 0; ch < bus.getNumChannels(); ++ch)
    {
        auto* out = bus.getWritePointer (ch, offset);
        for (int k = 0; k < count; ++k)
        {
            // Falls from 1 towards 0 and is squared below, so halfway through the click the gain
            // is already down to 0.25.
            const double fade = 1.0 - (double)k / (double)length;
            out[k] +=
                (float)(std::sin (frequency * juce::MathConstants<double>::twoPi * k / rate) * fade * fade) * amplitude;
        }
    }
}
} // namespace

void HostAudioProcessor::renderMetronome (const BlockTransport& t, juce::AudioBuffer<float>& bus, int32_t beatsPerBar,
                                          int64_t endPosition) noexcept
{
    // The exchange consumes the request, so one request resets the counters once.
    if (metronomeResetRequested.exchange (false, std::memory_order_acq_rel))
    {
        samplesPlayed = 0;
        lastClickPosition = noClick;
        lastClickSamplesPlayed = noClick;
    }

    const int n = t.numSamples;
    const bool countIn = !t.playing && countInActive.load (std::memory_order_relaxed) && !t.offline;
    int64_t samplesPlayedBefore = samplesPlayed;
    if (t.playing && !t.offline)
    {
        // Counted before the early return below, so the count also moves on while the metronome is
        // switched off.
        samplesPlayedBefore = samplesPlayed;
        samplesPlayed += n;
    }

    if (!((t.playing && metronomeEnabled.load (std::memory_order_relaxed)) || countIn) || t.offline)
        return; // exports and freezes have no click

    // A beat index worked out with the old meter says nothing about the new grid, so the last
    // clicks are forgotten. The flag stays set until a block that may click.
    if (meterChanged.exchange (false, std::memory_order_acq_rel))
    {
        lastClickPosition = noClick;
        countInLastClickSamples.store (noClick, std::memory_order_relaxed);
        lastClickSamplesPlayed = noClick;
    }

    if (!countIn && t.tempoMap != nullptr && t.meterMap != nullptr &&
        (t.tempoMap->getPoints().size() > 1 || t.meterMap->getPoints().size() > 1))
    {
        renderMetronomeWithMaps (t, bus, samplesPlayedBefore, endPosition);
        return;
    }

    const double rate = t.sampleRate;
    const int32_t denominator = timeSigDenominator.load (std::memory_order_relaxed);
    const double bpm = t.bpm;
    if (!(rate > 0.0) || !(bpm > 0.0) || denominator <= 0)
        return;
    // The beat unit is the denominator's note value: 6/8 clicks in eighths.
    const double samplesPerBeat = rate * 60.0 * 4.0 / ((double)denominator * bpm);
    // Half a beat. At 48000 Hz, 120 bpm and denominator 4 a beat is 24000 samples and the gap
    // 12000.
    const auto minGap = (int64_t)(samplesPerBeat * 0.5);
    const float volume = metronomeVolume.load (std::memory_order_relaxed);
    const bool accent = accentFirstBeat.load (std::memory_order_relaxed);

    int64_t first = endPosition - n;
    int64_t lastClick = lastClickPosition;
    if (countIn)
    {
        // fetch_add returns the count before this block, which is the position of the block's
        // first frame.
        first = countInElapsedSamples.fetch_add (n, std::memory_order_acq_rel);
        lastClick = countInLastClickSamples.load (std::memory_order_relaxed);
    }
    // The beat that has already clicked, so a block starting inside its window does not click
    // again; -1 when there is none.
    auto lastBeat = lastClick >= 0 ? (int64_t)((double)lastClick / samplesPerBeat) : (int64_t)-1;

    for (int i = 0; i < bus.getNumSamples(); ++i)
    {
        const int64_t position = first + i;
        if (position < 0)
            continue;
        const double beat = (double)position / samplesPerBeat;
        const auto index = (int64_t)std::floor (beat);
        // A click may start only in the first 2 % of a beat, 480 of 24000 samples. Playback that
        // starts later in the beat stays silent until the next one.
        if (beat - (double)index >= 0.02 || index == lastBeat)
            continue;

        lastBeat = index;
        if (countIn)
        {
            lastClick = position;
        }
        else
        {
            // Stored even when the gap check below suppresses the click, so the next block also
            // treats this beat as done.
            lastClickPosition = position;
            // A loop jump back to just after a click would sound it twice.
            if ((samplesPlayedBefore + i) - lastClickSamplesPlayed < minGap)
                continue;
            lastClickSamplesPlayed = samplesPlayedBefore + i;
        }
        // The test for beatsPerBar comes before the remainder and prevents a division by zero.
        // With 4 beats per bar, beats 0, 4 and 8 are accented.
        writeClick (bus, i, rate, accent && beatsPerBar > 0 && index % beatsPerBar == 0, volume);
    }

    if (countIn)
        countInLastClickSamples.store (lastClick, std::memory_order_relaxed);
}

void HostAudioProcessor::renderMetronomeWithMaps (const BlockTransport& t, juce::AudioBuffer<float>& bus,
                                                  int64_t samplesPlayedBefore, int64_t endPosition) noexcept
{
    const double r = t.sampleRate;
    const int e = bus.getNumSamples();
    if (r <= 0.0 || e <= 0 || !((double)endPosition / r > 0.0))
        return;

    const auto& tempoMap = *t.tempoMap;
    const auto& meterMap = *t.meterMap;
    const double startSeconds = (double)(endPosition - e) / r;
    // Only the beat is held at 0; startSeconds may stay negative, so offsets remain right. A
    // 512-frame block ending at position 100 puts beat 0 at offset 412.
    const double startBeat = tempoMap.secondsToBeat (std::max (startSeconds, 0.0));
    const double endBeat = tempoMap.secondsToBeat ((double)endPosition / r);
    if (!(startBeat < endBeat))
        return;

    const float volume = metronomeVolume.load (std::memory_order_relaxed);
    const bool accent = accentFirstBeat.load (std::memory_order_relaxed);

    // Starts with the bar that holds the block's first beat; its clicks before the block are
    // skipped below. The bar limit bounds the work in one block.
    int32_t bar = meterMap.beatToBarPosition (startBeat).bar;
    for (int visited = 0; visited < 8192; ++visited, ++bar)
    {
        const auto meter = meterMap.meterAtBar (bar);
        const double barStart = meterMap.barToBeat (bar);
        if (barStart >= endBeat)
            break;
        for (int j = 0; j < meter.numerator; ++j)
        {
            // Map beats are quarter notes, so a 6/8 bar clicks at 0, 0.5, 1 and so on up to 2.5
            // from its start.
            const double clickBeat = barStart + j * 4.0 / meter.denominator;
            if (clickBeat >= endBeat)
                break;
            // The start is included and the end is not, so a click exactly between two blocks
            // belongs to the later one.
            if (clickBeat < startBeat)
                continue;
            // Rounding can give e for a click just before the block's end, and the clamp keeps it
            // on the last frame.
            const auto offset = (int)std::clamp<int64_t> (
                std::llround ((tempoMap.beatToSeconds (clickBeat) - startSeconds) * r), 0, e - 1);
            // The floor of 1 bpm keeps the gap's division finite. The gap follows the tempo at
            // this click, not one tempo for the block.
            const double bpm = std::max (1.0, tempoMap.tempoAtBeat (clickBeat));
            const auto minGap = (int64_t)(60.0 / bpm * 4.0 / meter.denominator * 0.5 * r);
            if ((samplesPlayedBefore + offset) - lastClickSamplesPlayed >= minGap)
            {
                lastClickSamplesPlayed = samplesPlayedBefore + offset;
                writeClick (bus, offset, r, accent && j == 0, volume);
            }
        }
        if (!(meterMap.barToBeat (bar + 1) > barStart))
            break; // a bar without length
    }
}
