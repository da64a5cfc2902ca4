/*
 * Turns timed MIDI events into notes and moves finished takes in and out of text, note lists and
 * MIDI files. Captured events and parsed files share one route: TakeBuilder pairs note-ons with
 * note-offs, parking released notes in a second list while their channel's pedal is down, and
 * notesUpTo closes whatever is still open. Because pairing follows the order of the events given,
 * readMidiFileNotes sorts its merged tracks by beat first. Takes leave the builder, the decoder
 * and the file reader sorted by start, while numbers are clamped again on the way in and out.
 */
#include "effects/midirecorder/MidiTakeNotes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Virodad::MidiRecorder
{
namespace
{
// The result stays within 1 to 16, which is what makes pedalDown[c - 1] a valid index throughout
// the builder.
int channelOf (int channel) { return channel <= 0 ? 1 : std::min (channel, 16); }
int velocityOf (int velocity) { return velocity <= 0 ? 1 : std::min (velocity, 127); }

void sortByStart (Take& take)
{
    std::stable_sort (take.begin(), take.end(), [] (const TakeNote& a, const TakeNote& b) { return a.start < b.start; });
}

// A C integer (blanks, a sign, digits) that saturates instead of overflowing.
long long readInteger (const juce::String& field)
{
    // Reading stops at the first non-digit, so "12x" gives 12 and text without leading digits
    // gives 0. Capping at the int32 maximum on every digit keeps value * 10 well inside long long,
    // however long the digit string is.
    auto p = field.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = p.getAndAdvance() == '-';
    constexpr long long limit = std::numeric_limits<int32_t>::max();
    long long value = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = std::min (limit, value * 10 + (p.getAndAdvance() - '0'));
    }
    return negative ? -value : value;
}

long long ticksOf (double beats)
{
    // Far beyond any take, but llround of it stays defined.
    return std::isfinite (beats) ? std::llround (juce::jlimit (-1.0e12, 1.0e12, beats) * ticksPerBeat) : 0;
}
} // namespace

void TakeBuilder::finish (const OpenNote& open, double beat)
{
    // The length is measured from the clamped start and never falls below shortestNote: a note
    // from beat 2.0 to 2.01 is stored with length 0.03125.
    TakeNote n;
    n.note = juce::jlimit (0, 127, open.note);
    n.velocity = velocityOf (open.velocity);
    n.channel = channelOf (open.channel);
    n.start = std::max (open.start, 0.0);
    n.length = std::max (beat - n.start, shortestNote);
    finished.push_back (n);
}

void TakeBuilder::releaseSustained (int channel, double beat)
{
    const int c = channelOf (channel);
    // erase returns the element after the removed one, so the iterator advances only when nothing
    // was erased.
    for (auto it = sustained.begin(); it != sustained.end();)
        if (it->channel == c)
        {
            finish (*it, beat);
            it = sustained.erase (it);
        }
        else
            ++it;
}

void TakeBuilder::endChannelNotes (int channel, double beat, bool respectPedal)
{
    const int c = channelOf (channel);
    for (auto it = held.begin(); it != held.end();)
        if (it->channel == c)
        {
            // With the pedal down the note merely moves to the sustained list and keeps its start;
            // its length is settled later, when releaseSustained or notesUpTo closes it.
            if (respectPedal && pedalDown[(size_t) c - 1])
                sustained.push_back (*it);
            else
                finish (*it, beat);
            it = held.erase (it);
        }
        else
            ++it;
}

void TakeBuilder::addEvents (const CaptureEvent* events, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto& e = events[i];
        const int c = channelOf (e.channel);
        const double b = std::max (e.beat, 0.0);
        switch (e.kind)
        {
            case noteOnEvent:
                // A repeated note-on does not close the earlier one. Both stay held, and each
                // needs its own note-off.
                held.push_back ({std::min ((int) e.number, 127), c, velocityOf (e.value), b});
                break;
            case noteOffEvent:
            {
                // Newest first: overlapping notes of one pitch close last in, first out.
                for (auto it = held.rbegin(); it != held.rend(); ++it)
                    if (it->note == std::min ((int) e.number, 127) && it->channel == c)
                    {
                        const auto open = *it;
                        // A reverse iterator's base() points one element past it, so stepping on
                        // once before calling base() gives the forward iterator to this same note.
                        // The copy is taken first because erase invalidates the reference.
                        held.erase (std::next (it).base());
                        if (pedalDown[(size_t) c - 1])
                            sustained.push_back (open);
                        else
                            finish (open, b);
                        break;
                    }
                break;
            }
            case sustainPedalEvent:
            {
                const bool down = e.value >= 64;
                // Only a crossing of 64 counts. Pedal values 70, 90, 100 are one press, and the
                // first value below 64 releases the channel's sustained notes.
                if (down != pedalDown[(size_t) c - 1])
                {
                    pedalDown[(size_t) c - 1] = down;
                    if (!down)
                        releaseSustained (c, b);
                }
                break;
            }
            case allNotesOffEvent: endChannelNotes (c, b, true); break;
            case allSoundOffEvent:
                // Unlike all notes off, this ignores the pedal and also ends the notes it was
                // sustaining. The pedal flag itself is left as it was.
                endChannelNotes (c, b, false);
                releaseSustained (c, b);
                break;
            case resetControllersEvent:
                // The pedal counts as lifted, so sustained notes end, but keys still held go on
                // until their own note-off.
                pedalDown[(size_t) c - 1] = false;
                releaseSustained (c, b);
                break;
            default: break;
        }
    }
}

Take TakeBuilder::notesUpTo (double beat) const
{
    // Works on a copy, so open notes are cut only in the result and the builder can go on taking
    // events afterwards. A note that starts after the given beat gets the shortest length instead
    // of a negative one.
    Take take = finished;
    const auto cut = [&] (const OpenNote& o)
    {
        TakeNote n;
        n.note = juce::jlimit (0, 127, o.note);
        n.velocity = velocityOf (o.velocity);
        n.channel = channelOf (o.channel);
        n.start = std::max (o.start, 0.0);
        n.length = std::max (std::max (o.start, beat) - n.start, shortestNote);
        take.push_back (n);
    };
    std::for_each (held.begin(), held.end(), cut);
    std::for_each (sustained.begin(), sustained.end(), cut);
    sortByStart (take);
    return take;
}

void TakeBuilder::clear()
{
    finished.clear();
    held.clear();
    sustained.clear();
    pedalDown.fill (false);
}

Take buildTakeNotes (const CaptureEvent* events, int count, double endBeat)
{
    TakeBuilder builder;
    builder.addEvents (events, count);
    return builder.notesUpTo (endBeat);
}

juce::String encodeTakeData (const Take& take)
{
    juce::String out;
    out.preallocateBytes (take.size() * 20);
    for (size_t i = 0; i < take.size(); ++i)
    {
        const auto& n = take[i];
        if (i > 0)
            out << ";";
        // At least one tick is written, even for a zero length. A note 60 at beat 1.5, half a beat
        // long, with velocity 100 on channel 1 becomes "60,1440,480,100"; on channel 3 it gets
        // ",3" at the end.
        const long long length = std::max<long long> (ticksOf (n.length), 1);
        out << juce::jlimit (0, 127, n.note) << "," << ticksOf (std::max (n.start, 0.0)) << "," << length << ","
            << velocityOf (n.velocity);
        if (channelOf (n.channel) != 1)
            out << "," << channelOf (n.channel);
    }
    return out;
}

Take decodeTakeData (const juce::String& text)
{
    Take take;
    if (text.isEmpty())
        return take;
    juce::StringArray records;
    records.addTokens (text, ";", {});
    for (const auto& record : records)
    {
        if (record.isEmpty())
            continue;
        juce::StringArray fields;
        fields.addTokens (record, ",", {});
        // Four fields are the minimum; the fifth, the channel, is left out by the encoder when it
        // is 1 and read back as 1.
        if (fields.size() < 4)
            continue;
        TakeNote n;
        n.note = (int32_t) juce::jlimit<long long> (0, 127, readInteger (fields[0]));
        n.start = (double) std::max<long long> (readInteger (fields[1]), 0) / ticksPerBeat;
        n.length = std::max ((double) readInteger (fields[2]) / ticksPerBeat, shortestNote);
        n.velocity = (int32_t) juce::jlimit<long long> (1, 127, readInteger (fields[3]));
        n.channel = fields.size() >= 5 ? (int32_t) juce::jlimit<long long> (1, 16, readInteger (fields[4])) : 1;
        take.push_back (n);
    }
    // The text may list its records in any order, while a Take is ordered by start.
    sortByStart (take);
    return take;
}

juce::var notesToVar (const Take& take, double offset)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int) take.size());
    for (const auto& n : take)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("note", juce::jlimit (0, 127, n.note));
        o->setProperty ("velocity", velocityOf (n.velocity));
        // A negative offset can push a start below zero; it is then held at 0 and the duration is
        // not shortened. The channel is not part of this list.
        o->setProperty ("start", std::max (offset + n.start, 0.0));
        o->setProperty ("duration", std::max (n.length, shortestNote));
        list.add (juce::var (o));
    }
    return list;
}

Take readMidiFileNotes (const juce::MidiFile& source, double beatsPerSecond)
{
    // A positive time format is ticks per quarter note, a negative one is SMPTE. SMPTE times are
    // converted to seconds on a copy, then multiplied by perSecond: 3 seconds at 2 beats per
    // second is beat 6.
    const bool smpte = source.getTimeFormat() <= 0;
    juce::MidiFile file (source);
    if (smpte)
        file.convertTimestampTicksToSeconds();
    const double perSecond = beatsPerSecond > 0.0 ? beatsPerSecond : 2.0;
    const double ticksPerQuarter = smpte ? 1.0 : (double) source.getTimeFormat();

    std::vector<CaptureEvent> events;
    double lastBeat = 0.0;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack (t))
        {
            const auto& m = holder->message;
            const double raw = smpte ? m.getTimeStamp() * perSecond : m.getTimeStamp() / ticksPerQuarter;
            CaptureEvent e;
            e.beat = std::isfinite (raw) ? std::max (raw, 0.0) : 0.0;
            e.channel = (uint8_t) channelOf (m.getChannel());
            // A note-on with velocity 0 is refused here and accepted as a note-off by the next
            // test, following the MIDI convention.
            if (m.isNoteOn (false))
                e = {e.beat, noteOnEvent, (uint8_t) juce::jlimit (0, 127, m.getNoteNumber()), (uint8_t) juce::jlimit (0, 127, (int) m.getVelocity()), e.channel};
            else if (m.isNoteOff (true))
                e = {e.beat, noteOffEvent, (uint8_t) juce::jlimit (0, 127, m.getNoteNumber()), 0, e.channel};
            else if (m.isController() && m.getControllerNumber() == 64)
                e = {e.beat, sustainPedalEvent, 64, (uint8_t) juce::jlimit (0, 127, m.getControllerValue()), e.channel};
            else if (m.isController() && m.getControllerNumber() == 123)
                e.kind = allNotesOffEvent;
            else if (m.isController() && m.getControllerNumber() == 120)
                e.kind = allSoundOffEvent;
            else if (m.isController() && m.getControllerNumber() == 121)
                e.kind = resetControllersEvent;
            else
                continue;
            // Messages dropped by the continue above do not count, so notes left open at the end
            // are cut at the last event that was kept.
            lastBeat = std::max (lastBeat, e.beat);
            events.push_back (e);
        }
    // Tracks were appended one after another, so they must be interleaved by time before pairing.
    // The stable sort keeps events on the same beat in file order, such as a note-off ahead of the
    // next note-on.
    std::stable_sort (events.begin(), events.end(), [] (const CaptureEvent& a, const CaptureEvent& b) { return a.beat < b.beat; });
    auto take = buildTakeNotes (events.data(), (int) events.size(), lastBeat);
    sortByStart (take);
    return take;
}

double takeEndBeat (const Take& take)
{
    double end = 0.0;
    for (const auto& n : take)
        end = std::max (end, n.start + n.length);
    return end;
}

double takeLengthInBeats (const Take& take, double unit)
{
    const double u = unit > 0.0 ? unit : 4.0;
    if (take.empty())
        return u;
    const double e = takeEndBeat (take);
    // An end at beat 5 with unit 4 gives ceil(1.25) * 4 = 8, while an end exactly on 4 stays 4.
    return e > 0.0 ? std::ceil (e / u) * u : u;
}

bool noteRange (const Take& take, int& lowest, int& highest)
{
    if (take.empty())
        return false;
    // Starting from the inverted range lets the first note set both bounds. For an empty take the
    // two outputs are left untouched.
    lowest = 127;
    highest = 0;
    for (const auto& n : take)
    {
        lowest = std::min (lowest, (int) n.note);
        highest = std::max (highest, (int) n.note);
    }
    return true;
}
} // namespace Virodad::MidiRecorder
