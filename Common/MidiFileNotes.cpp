#include "Common/MidiFileNotes.h"

#include "Common/MatchedNotePairs.h"
#include "Common/MidiSequenceBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Virodad
{
namespace
{
bool isNoteOnOrOffStatus (const juce::MidiMessage& m)
{
    const auto* data = m.getRawData();
    return m.getRawDataSize() >= 3 && data[0] >= 0x80 && data[0] <= 0x9f && data[1] < 0x80 && data[2] < 0x80;
}

int keyOf (const juce::MidiMessage& m) { return (m.getChannel() - 1) * 128 + m.getNoteNumber(); }

// JUCE's file reader puts every note-off of a tick before that tick's
// note-ons, so a note of no length (its note-off right after its note-on)
// comes out with its off first, and pairing would end it at a later note's
// off. Per channel and key, the note-offs of a tick beyond the notes still
// sounding before it end notes that begin on that tick: they are moved after
// the tick's events, where the pairing gives them to those notes.
void placeOwnTickNoteOffsLast (juce::MidiMessageSequence& sequence)
{
    std::array<int, 16 * 128> sounding{};
    std::array<int, 16 * 128> startsHere{};
    std::vector<juce::MidiMessage> kept, moved;
    const int count = sequence.getNumEvents();
    for (int first = 0, end = 0; first < count; first = end)
    {
        const auto tick = sequence.getEventTime (first);
        for (end = first; end < count && sequence.getEventTime (end) == tick; ++end)
            if (const auto& m = sequence.getEventPointer (end)->message; m.isNoteOn())
                ++startsHere[(size_t) keyOf (m)];

        kept.clear();
        moved.clear();
        for (int i = first; i < end; ++i)
        {
            const auto& m = sequence.getEventPointer (i)->message;
            const auto key = (size_t) keyOf (m);
            if (m.isNoteOff() && sounding[key] > 0)
                --sounding[key];
            else if (m.isNoteOff() && startsHere[key] > 0)
            {
                --startsHere[key];
                moved.push_back (m);
                continue;
            }
            kept.push_back (m);
        }
        for (int i = first; i < end; ++i)
            if (const auto& m = sequence.getEventPointer (i)->message; m.isNoteOn())
            {
                const auto key = (size_t) keyOf (m);
                sounding[key] += startsHere[key];
                startsHere[key] = 0;
            }
        if (moved.empty())
            continue;
        kept.insert (kept.end(), moved.begin(), moved.end());
        for (int i = first; i < end; ++i)
            sequence.getEventPointer (i)->message = kept[(size_t) (i - first)];
    }
}
} // namespace

juce::MidiMessageSequence readMidiFileNotes (const juce::MidiFile& file, double beatsPerSecond,
                                             const std::vector<int>& tracks, const MidiNoteFilter& take)
{
    const auto format = (int) file.getTimeFormat();
    // SMPTE ticks are frames and subframes of real time, whatever the tempo events say.
    const double ticksPerSecond = format < 0 ? (double) (-(format >> 8) * (format & 0xff)) : 0.0;
    const auto beatsOf = [&] (double ticks)
    {
        if (format > 0)
            return ticks / format;
        return ticksPerSecond > 0.0 ? ticks / ticksPerSecond * beatsPerSecond : 0.0;
    };

    MidiSequenceBuilder events;
    const auto walk = [&] (int t)
    {
        if (const auto* track = file.getTrack (t))
            for (const auto* event : *track)
            {
                const auto& m = event->message;
                if (! isNoteOnOrOffStatus (m) || (take && ! take (t, m)))
                    continue;
                events.add (m, beatsOf (m.getTimeStamp()));
            }
    };
    if (tracks.empty())
        for (int t = 0; t < file.getNumTracks(); ++t)
            walk (t);
    else
        for (const auto t : tracks)
            walk (t);

    juce::MidiMessageSequence sequence;
    events.appendTo (sequence);
    placeOwnTickNoteOffsLast (sequence);
    updateMatchedNotePairs (sequence);
    return sequence;
}

double midiNotesLengthBeats (const juce::MidiMessageSequence& notes)
{
    double last = 0.0;
    for (const auto* e : notes)
        if (const auto at = e->message.getTimeStamp(); std::isfinite (at))
            last = std::max (last, at);
    // A runaway timestamp stays finite.
    return std::max (4.0, std::ceil (std::min (last, 1.0e9) / 4.0) * 4.0);
}
} // namespace Virodad
