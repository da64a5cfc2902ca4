/*
 * Feeds hand-written capture events, take texts and in-memory MIDI files to the take functions and
 * compares the resulting notes with values worked out by hand. The small helpers build events with
 * few arguments and reduce a take to pitch, start and length. Event times are in beats, and text
 * times are in ticks of 1/960 beat.
 */
#include "effects/midirecorder/MidiTakeNotes.h"

#include <gtest/gtest.h>

using namespace Virodad::MidiRecorder;

namespace
{
// Velocity is fixed at 100, so these cases say nothing about velocity. The casts are needed
// because brace initialisation does not allow a narrowing int to uint8_t conversion.
CaptureEvent on (double beat, int note, int channel = 1) { return {beat, noteOnEvent, (uint8_t) note, 100, (uint8_t) channel}; }
CaptureEvent off (double beat, int note, int channel = 1) { return {beat, noteOffEvent, (uint8_t) note, 0, (uint8_t) channel}; }
// A pedal event carries the controller number 64 where a note event has its pitch, and the pedal
// value where a note has its velocity.
CaptureEvent pedal (double beat, int value, int channel = 1) { return {beat, sustainPedalEvent, 64, (uint8_t) value, (uint8_t) channel}; }
CaptureEvent mode (double beat, int kind, int channel = 1) { return {beat, (uint8_t) kind, 0, 0, (uint8_t) channel}; }

struct Span
{
    int note;
    double start, length;
    // Starts and lengths are differences of doubles, so they match within 1e-9 beat instead of
    // exactly.
    bool operator== (const Span& o) const { return note == o.note && std::abs (start - o.start) < 1e-9 && std::abs (length - o.length) < 1e-9; }
};
// Lets GoogleTest print readable spans when the vectors differ. It must stay in the namespace of
// Span to be found by argument-dependent lookup.
std::ostream& operator<< (std::ostream& os, const Span& s) { return os << s.note << "@" << s.start << "+" << s.length; }

// Velocity and channel are dropped here, so the pairing cases show a channel mix-up only through
// wrong lengths.
std::vector<Span> spans (const Take& take)
{
    std::vector<Span> out;
    for (const auto& n : take)
        out.push_back ({n.note, n.start, n.length});
    return out;
}
} // namespace

TEST (MidiTakeNotes, PairingCases)
{
    struct Case
    {
        const char* what;
        std::vector<CaptureEvent> events;
        double end;
        std::vector<Span> expected;
    };
    // In the first row the note-off at 2 closes the note begun at 1 (length 1) and the one at 3
    // closes the note begun at 0 (length 3). In the pedal row the release at 2 waits for the pedal
    // to rise at 4, so the note lasts 4 - 1 = 3. In the reset row note 60 is already released and
    // ends at 3, while 62 is still held and runs to the capture's end at 6.
    const std::vector<Case> cases = {
        {"overlapping notes close newest first", {on (0, 60), on (1, 60), off (2, 60), off (3, 60)}, 4, {{60, 0, 3}, {60, 1, 1}}},
        {"pedal holds a released note", {pedal (0, 127), on (1, 60), off (2, 60), pedal (4, 0)}, 8, {{60, 1, 3}}},
        {"a second pedal down changes nothing", {pedal (0, 127), on (1, 60), off (2, 60), pedal (3, 100), pedal (4, 0), pedal (5, 0)}, 8, {{60, 1, 3}}},
        {"all notes off respects the pedal", {pedal (0, 127), on (1, 60), mode (2, allNotesOffEvent), pedal (5, 0)}, 8, {{60, 1, 4}}},
        {"all sound off ends at once", {pedal (0, 127), on (1, 60), on (1, 62), off (1.5, 62), mode (2, allSoundOffEvent)}, 8, {{60, 1, 1}, {62, 1, 1}}},
        {"reset controllers ends the sustained, keeps the held", {pedal (0, 127), on (1, 60), off (2, 60), on (2, 62), mode (3, resetControllersEvent)}, 6, {{60, 1, 2}, {62, 2, 4}}},
        {"an unmatched note-off changes nothing", {off (1, 60), on (2, 61), off (3, 61, 2)}, 4, {{61, 2, 2}}},
        {"a held note ends at the capture's end; zero length gets 1/32", {on (1, 60), on (2, 61), off (2, 61)}, 3, {{60, 1, 2}, {61, 2, shortestNote}}},
        {"channels pair on their own", {on (0, 60, 1), on (0, 60, 2), off (1, 60, 2), off (2, 60, 1)}, 4, {{60, 0, 2}, {60, 0, 1}}},
    };
    for (const auto& c : cases)
    {
        auto take = buildTakeNotes (c.events.data(), (int) c.events.size(), c.end);
        auto got = spans (take);
        auto want = c.expected;
        // The order of the notes is not part of the check, so both sides are sorted. Length must
        // be in the key: the two-channel case has two notes with the same start and pitch.
        const auto byNoteStart = [] (const Span& a, const Span& b) { return std::tie (a.start, a.note, a.length) < std::tie (b.start, b.note, b.length); };
        std::sort (got.begin(), got.end(), byNoteStart);
        std::sort (want.begin(), want.end(), byNoteStart);
        EXPECT_EQ (got, want) << c.what;
    }
}

TEST (MidiTakeNotes, TakeDataTextRoundTripsAndNeverFails)
{
    // A note is written as pitch, start, length, velocity, with the channel added only when it is
    // not 1. 1.5 beats become 1.5 x 960 = 1440 ticks.
    Take take{{60, 100, 1, 0.0, 1.0}, {64, 90, 2, 1.5, 0.5}};
    EXPECT_EQ (encodeTakeData (take), "60,0,960,100;64,1440,480,90,2");
    EXPECT_EQ (encodeTakeData ({}), "");
    const auto back = decodeTakeData (encodeTakeData (take));
    ASSERT_EQ (back.size(), 2u);
    EXPECT_EQ (back[1].channel, 2);
    EXPECT_DOUBLE_EQ (back[1].start, 1.5);

    struct Case
    {
        const char* text;
        size_t notes;
        int channel, velocity, note;
        double start;
    };
    // A record needs at least four fields, and empty records are skipped. Channel 0 reads as 1 and
    // 99 as 16, velocity 0 as 1 and 300 as 127, and a start of -5 as 0. A length that is
    // unreadable or too short still comes out no shorter than shortestNote.
    const Case cases[] = {
        {"60,0,960", 0, 0, 0, 0, 0},
        {"60,0,960,100,0", 1, 1, 100, 60, 0},
        {";;61,960,10,0;", 1, 1, 1, 61, 1.0},
        {" +62,-5,x,300,99", 1, 16, 127, 62, 0},
        // Long digit runs saturate instead of overflowing into negative numbers.
        {"99999999999999999999,99999999999999999999999,5,99999999999999999999,99999999999999999", 1, 16, 127, 127,
         2147483647.0 / 960.0},
    };
    for (const auto& c : cases)
    {
        const auto t = decodeTakeData (c.text);
        ASSERT_EQ (t.size(), c.notes) << c.text;
        // An empty take has no first note to look at.
        if (c.notes == 0)
            continue;
        EXPECT_EQ (t[0].channel, c.channel) << c.text;
        EXPECT_EQ (t[0].velocity, c.velocity) << c.text;
        EXPECT_EQ (t[0].note, c.note) << c.text;
        EXPECT_DOUBLE_EQ (t[0].start, c.start) << c.text;
        EXPECT_GE (t[0].length, shortestNote) << c.text;
    }
}

TEST (MidiTakeNotes, MeasuresAndNoteList)
{
    // The length is rounded up to whole bars and is at least one bar. A note ending exactly at 4.0
    // still fits the first bar, while one ending at 4.01 needs a second and gives 8.
    EXPECT_EQ (takeLengthInBeats ({}, 4), 4.0);
    EXPECT_EQ (takeLengthInBeats ({{60, 1, 1, 3.0, 0.2}}, 4), 4.0);
    EXPECT_EQ (takeLengthInBeats ({{60, 1, 1, 3.0, 1.0}}, 4), 4.0);
    EXPECT_EQ (takeLengthInBeats ({{60, 1, 1, 3.0, 1.01}}, 4), 8.0);
    // A bar length of 0 gives the same answer as 4 here.
    EXPECT_EQ (takeLengthInBeats ({{60, 1, 1, 3.0, 1.01}}, 0), 8.0);
    int lo = 0, hi = 0;
    EXPECT_FALSE (noteRange ({}, lo, hi));
    ASSERT_TRUE (noteRange ({{64, 1, 1, 0, 1}, {40, 1, 1, 1, 1}}, lo, hi));
    EXPECT_EQ (lo, 40);
    EXPECT_EQ (hi, 64);

    // The second argument shifts the starts: 0.5 - 1.0 would be -0.5 and is held at 0. Velocity 0
    // is raised to 1 and the length 0.01 to shortestNote.
    const auto list = notesToVar ({{60, 0, 3, 0.5, 0.01}}, -1.0);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ ((int) list[0]["velocity"], 1);
    EXPECT_EQ ((double) list[0]["start"], 0.0);
    EXPECT_EQ ((double) list[0]["duration"], shortestNote);
    EXPECT_FALSE (list[0].hasProperty ("channel"));
}

TEST (MidiTakeNotes, MidiFilesInTicksAndInSeconds)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 960);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 1440);
    juce::MidiFile ticks;
    ticks.setTicksPerQuarterNote (480);
    ticks.addTrack (track);
    // Tick-based files need no tempo: 960 / 480 puts the start at beat 2, and (1440 - 960) / 480
    // gives one beat.
    auto take = readMidiFileNotes (ticks, 2.0);
    ASSERT_EQ (take.size(), 1u);
    EXPECT_DOUBLE_EQ (take[0].start, 2.0);
    EXPECT_DOUBLE_EQ (take[0].length, 1.0);

    juce::MidiMessageSequence timed;
    // The file runs at 25 x 40 = 1000 ticks a second, so the note begins at tick 1500, or 1.5 s.
    // At 2.0 beats a second that is beat 3.
    timed.addEvent (juce::MidiMessage::noteOn (3, 62, (juce::uint8) 90), 1.5 * 25 * 40); // 25 fps, 40 ticks a frame
    timed.addEvent (juce::MidiMessage::noteOff (3, 62), 2.0 * 25 * 40);
    juce::MidiFile smpte;
    smpte.setSmpteTimeFormat (25, 40);
    smpte.addTrack (timed);
    take = readMidiFileNotes (smpte, 2.0);
    ASSERT_EQ (take.size(), 1u);
    EXPECT_NEAR (take[0].start, 3.0, 1e-9);
    EXPECT_EQ (take[0].channel, 3);
}
