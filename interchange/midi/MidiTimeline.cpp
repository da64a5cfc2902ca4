/*
 * Derives tempo, meter, key and chord lists from a MIDI file's meta events. Tempo, meter and key
 * share one scheme: the events of all tracks are gathered into small entries stamped in ticks,
 * sorted by time, then turned into beats by dividing by the ticks per quarter note. Chords are
 * found differently: each track's texts are judged on their own and a single winning list is kept.
 * No results are held between calls, so the extractors do not depend on one another's order.
 */
#include "interchange/midi/MidiTimeline.h"

#include "store/HarmonyTables.h"
#include "store/TimelineLimits.h"
#include "interchange/midi/MidiNoteClip.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// The callback decides whether a message yields an entry. The stable sort leaves entries of equal
// tick in track order, then in file order, which the later-wins rule for key changes relies on.
template <typename Entry, typename Take>
std::vector<Entry> collectSorted (const juce::MidiFile& file, Take take)
{
    std::vector<Entry> entries;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* e : *file.getTrack (t))
            take (e->message, entries);
    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.tick < b.tick; });
    return entries;
}

// Halves away from zero; held to the timeline's bars, so a damaged file's far ticks cannot overflow the count.
int roundedBars (double value)
{
    return (int) std::clamp (std::round (value), 0.0, VirodadStore::maxTimelineBeats);
}

// JUCE reads a meta event's fixed fields without looking at its length: a damaged file's
// short event would have them read past its end.
bool holdsMetaBytes (const juce::MidiMessage& m, int bytes) { return m.getMetaEventLength() >= bytes; }

// The largest denominator power read: JUCE's shift into an int is undefined past it.
constexpr int maxDenominatorPower = 30;
} // namespace

std::vector<TempoPoint> extractMidiTempoPoints (const juce::MidiFile& file)
{
    // JUCE reports ticks per quarter note as a positive time format and SMPTE timing as a negative
    // one, which offers no beat to divide by.
    const auto ppq = (double) file.getTimeFormat();
    if (ppq <= 0)
        return {};
    struct Entry { double tick, bpm; };
    const auto entries = collectSorted<Entry> (file, [] (const juce::MidiMessage& m, std::vector<Entry>& out)
    {
        if (! m.isTempoMetaEvent() || ! holdsMetaBytes (m, 3))
            return;
        const auto seconds = m.getTempoSecondsPerQuarterNote();
        // A quarter note of 0.5 seconds gives 120 bpm. A zero tempo is left out before it can be
        // divided by.
        if (seconds > 1.0e-9)
            out.push_back ({ m.getTimeStamp(), 60.0 / seconds });
    });

    std::vector<TempoPoint> points;
    for (const auto& e : entries)
    {
        // A file's ticks can reach past the timeline. Tempos are taken as written:
        // the tempo map limits them when the list is applied.
        TempoPoint p;
        p.beat = VirodadStore::limitTimelineBeat (e.tick / ppq);
        p.bpm = e.bpm;
        points.push_back (p);
    }
    return points;
}

std::vector<MeterPoint> extractMidiMeterPoints (const juce::MidiFile& file)
{
    const auto ppq = (double) file.getTimeFormat();
    if (ppq <= 0)
        return {};
    struct Entry { double tick; int numerator, denominator; };
    const auto entries = collectSorted<Entry> (file, [] (const juce::MidiMessage& m, std::vector<Entry>& out)
    {
        if (! m.isTimeSignatureMetaEvent() || ! holdsMetaBytes (m, 2))
            return;
        const auto* d = m.getMetaEventData();
        if (d[1] > maxDenominatorPower)
            return;
        // The denominator is stored as a power of two: the bytes 6 and 3 mean 6/8, since 1 << 3 is
        // 8.
        out.push_back ({ m.getTimeStamp(), (int) d[0], 1 << d[1] });
    });

    std::vector<MeterPoint> points;
    int bar = 0;
    double previousBeat = 0.0;
    int previousNumerator = 4, previousDenominator = 4;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        const auto beat = e.tick / ppq;
        if (i == 0)
        {
            // Bars before the first signature are counted as 4/4. A first signature at beat 8
            // lands on bar 2, and a 4/4 point is put at bar 0 so that the opening bars have a
            // meter.
            bar = std::max (0, roundedBars (beat * 0.25));
            if (bar > 0)
                points.push_back ({ 0, 4, 4, 0 });
        }
        else if (previousDenominator != 0)
        {
            // Bar length in quarter notes: 6/8 gives 6 * 4 / 8 = 3, so a signature 12 beats later
            // moves on 4 bars. A change between bar lines goes to the nearest one. A numerator of
            // 0 gives a length of 0 and the bar count stays where it is.
            const auto barLength = previousNumerator * 4.0 / previousDenominator;
            if (barLength > 0.0)
                bar += std::max (0, roundedBars ((beat - previousBeat) / barLength));
        }
        // roundedBars limits one step; this limits the running sum over many signatures.
        bar = std::min (bar, (int) VirodadStore::maxTimelineBeats);
        points.push_back ({ bar, e.numerator, e.denominator, 0 });
        previousBeat = beat;
        previousNumerator = e.numerator;
        previousDenominator = e.denominator;
    }
    return points;
}

std::vector<HarmonyScaleEvent> extractMidiKeySignatures (const juce::MidiFile& file)
{
    const auto ppq = (double) file.getTimeFormat();
    if (ppq <= 0)
        return {};
    struct Entry { double tick; int root; bool minor; };
    const auto entries = collectSorted<Entry> (file, [] (const juce::MidiMessage& m, std::vector<Entry>& out)
    {
        if (! m.isKeySignatureMetaEvent() || ! holdsMetaBytes (m, 2))
            return;
        const auto sharps = juce::jlimit (-7, 7, m.getKeySignatureNumberOfSharpsOrFlats());
        // Each sharp moves the tonic up a fifth, 7 semitones: 2 sharps give 14 % 12 = 2, which is
        // D. One flat gives -7, and adding 12 before the second remainder makes that 5, which is
        // F.
        const auto tonic = ((sharps * 7) % 12 + 12) % 12;
        const auto minor = ! m.isKeySignatureMajorKey();
        // The relative minor lies 9 semitones above the major tonic: 2 sharps in minor give (2 +
        // 9) % 12 = 11, which is B.
        out.push_back ({ m.getTimeStamp(), minor ? (tonic + 9) % 12 : tonic, minor });
    });

    std::vector<HarmonyScaleEvent> events;
    for (const auto& e : entries)
    {
        HarmonyScaleEvent next { VirodadStore::limitTimelineBeat (e.tick / ppq), e.root, e.minor ? "minor" : "major" };
        // Of changes at practically the same beat the later entry wins. Otherwise a change that
        // repeats the key already in force is skipped.
        if (! events.empty() && next.beat - events.back().beat < 0.0001)
            events.back() = next;
        else if (! events.empty() && events.back().root == next.root && events.back().scaleId == next.scaleId)
            continue;
        else
            events.push_back (next);
    }
    return events;
}
std::vector<HarmonyChordEvent> extractMidiChordEvents (const juce::MidiFile& file)
{
    const auto ppq = (double) file.getTimeFormat();
    if (ppq <= 0)
        return {};

    // The latest closing event of the tracks marks the song's end, which the last chord is
    // stretched to.
    double songEndTicks = 0.0;
    for (int t = 0; t < file.getNumTracks(); ++t)
        if (const auto* track = file.getTrack (t); track != nullptr && track->getNumEvents() > 0)
            songEndTicks = std::max (songEndTicks, track->getEventTime (track->getNumEvents() - 1));
    const auto songEnd = VirodadStore::limitTimelineBeat (songEndTicks / ppq);

    // Text events (1) and markers (6) of a track are weighed as separate lists, so lyrics in one
    // kind do not dilute chord names in the other.
    std::vector<HarmonyChordEvent> best;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const juce::int32 metaType : {1, 6})
        {
            const auto texts = collectTrackTextEvents (file, metaType, t);
            if (texts.empty())
                continue;
            std::vector<HarmonyChordEvent> chords;
            bool anyLongName = false;
            for (const auto& text : texts)
            {
                HarmonyChordEvent chord;
                if (! Harmony::parseChordName (text.text, chord.root, chord.qualityId, chord.bass))
                    continue;
                chord.beat = VirodadStore::limitTimelineBeat (text.tick / ppq);
                chord.length = 4.0;
                chords.push_back (chord);
                // One name of at least two characters, such as Am, is enough for the whole list.
                anyLongName = anyLongName || text.text.trim().length() >= 2;
            }
            // Single letters alone are too weak a sign: a title or a lyric can be one.
            const auto convincing = chords.size() >= 2 && chords.size() * 100 >= texts.size() * 60 && anyLongName;
            // With 10 texts, 6 chord names pass the 60 percent test and 5 do not. On equal counts
            // the list found first stays: the lower track, and text before markers.
            if (convincing && chords.size() > best.size())
                best = std::move (chords);
        }

    std::stable_sort (best.begin(), best.end(), [] (const auto& a, const auto& b) { return a.beat < b.beat; });
    for (size_t i = 0; i < best.size(); ++i)
    {
        best[i].id = (juce::int64) i + 1;
        // A chord lasts until the next one and the last until the song's end, with one beat as the
        // least. Chords at 0, 4 and 4.5 in a song of 16 beats get lengths 4, 1 and 11.5. This
        // needs the sort above and replaces the provisional length of 4.
        const auto end = i + 1 < best.size() ? best[i + 1].beat : std::max (best[i].beat + 1.0, songEnd);
        best[i].length = std::max (1.0, end - best[i].beat);
    }
    return best;
}
} // namespace Virodad
