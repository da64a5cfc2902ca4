/*
 * Hands small MIDI files to the extractMidi functions and checks the tempo, meter, key and chord
 * lists they return. Events are stamped in ticks and gathered into tracks; some files then pass
 * through bytes in fileWith, others go straight from memory. Results are in beats or bars, so
 * expected values come from ticks divided by ticks per quarter note, 480 unless a test sets
 * another. SMPTE files must give empty lists.
 */
#include "interchange/midi/MidiTimeline.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
juce::MidiMessage at (juce::MidiMessage m, double tick)
{
    m.setTimeStamp (tick);
    return m;
}

// Each inner list becomes one track. addEvent sorts by time stamp and keeps the given order at
// equal ones, so events may be listed out of order.
juce::MidiFile fileWith (std::initializer_list<std::initializer_list<juce::MidiMessage>> tracks, int ppq = 480)
{
    juce::MidiFile f;
    f.setTicksPerQuarterNote (ppq);
    for (const auto& t : tracks)
    {
        juce::MidiMessageSequence s;
        for (const auto& m : t)
            s.addEvent (m);
        f.addTrack (s);
    }
    // Through bytes, as a file from disk.
    juce::MemoryOutputStream out;
    f.writeTo (out, 1);
    // This stream reads out's memory without copying it, so out has to outlive the read.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    juce::MidiFile back;
    // A fatal ASSERT needs a function that returns void, so a failed read is reported and the test
    // goes on.
    EXPECT_TRUE (back.readFrom (in));
    return back;
}
} // namespace

TEST (MidiTimeline, TempoPoints)
{
    // Tempo is in microseconds a quarter: 60,000,000 / 500,000 = 120 bpm. The tempo of 60 bpm sits
    // on the other track, so both tracks feed one list; tick 960 / 480 is beat 2.
    const auto file = fileWith ({ { at (juce::MidiMessage::tempoMetaEvent (500000), 0),
                                    at (juce::MidiMessage::tempoMetaEvent (0), 480) },
                                  { at (juce::MidiMessage::tempoMetaEvent (1000000), 960) } });
    const auto points = extractMidiTempoPoints (file);
    ASSERT_EQ (points.size(), 2u) << "a zero tempo is ignored";
    EXPECT_EQ (points[0].beat, 0.0);
    EXPECT_NEAR (points[0].bpm, 120.0, 1.0e-9);
    EXPECT_EQ (points[1].beat, 2.0);
    EXPECT_NEAR (points[1].bpm, 60.0, 1.0e-9);
    EXPECT_FALSE (points[1].ramp);
}

TEST (MidiTimeline, MeterPointsTable)
{
    struct Case
    {
        const char* name;
        std::vector<std::tuple<double, int, int>> signatures; // tick, numerator, denominator
        std::vector<std::tuple<int, int, int>> expected;      // bar, numerator, denominator
    };
    // Bars are counted in the meter in force. 4320 ticks are 9 quarters, 3 bars of 3/4. 3840 ticks
    // are 8 quarters, 2 bars of the 4/4 put in at bar 0 when the file starts without a signature.
    // Beat 1 is 0.25 of a 4/4 bar and rounds to 0, so 7/8 replaces that default. A 99/256 bar is
    // about 1.55 quarters, so beat 1 is 0.65 of it and rounds to 1.
    const Case cases[] = {
        { "3/4 then 6/8 three bars later", { { 0, 3, 4 }, { 4320, 6, 8 } }, { { 0, 3, 4 }, { 3, 6, 8 } } },
        { "first at beat 8", { { 3840, 3, 4 } }, { { 0, 4, 4 }, { 2, 3, 4 } } },
        { "first at beat 1 rounds to bar 0", { { 480, 7, 8 } }, { { 0, 7, 8 } } },
        { "two at one tick", { { 0, 4, 4 }, { 0, 5, 4 } }, { { 0, 4, 4 }, { 0, 5, 4 } } },
        // As the file has them: the meter map limits them when the list is applied.
        { "a 256th and a numerator of 99 as written", { { 0, 99, 256 }, { 480, 3, 4 } }, { { 0, 99, 256 }, { 1, 3, 4 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MidiMessageSequence s;
        juce::MidiFile f;
        f.setTicksPerQuarterNote (480);
        for (const auto& [tick, n, d] : c.signatures)
            s.addEvent (at (juce::MidiMessage::timeSignatureMetaEvent (n, d), tick));
        f.addTrack (s);
        const auto points = extractMidiMeterPoints (f);
        ASSERT_EQ (points.size(), c.expected.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_EQ (points[i].bar, std::get<0> (c.expected[i]));
            EXPECT_EQ (points[i].numerator, std::get<1> (c.expected[i]));
            EXPECT_EQ (points[i].denominator, std::get<2> (c.expected[i]));
        }
    }
}

TEST (MidiTimeline, KeySignatures)
{
    // Each sharp moves the major root up 7 semitones modulo 12, each flat down 7: 2 sharps give 14
    // - 12 = 2, 7 flats give -49 + 60 = 11. The minor key without signs has root 9. The repeat at
    // beat 16 adds no event, and the later of the two at beat 20 stands.
    const auto file = fileWith ({ { at (juce::MidiMessage::keySignatureMetaEvent (2, false), 0),
                                    at (juce::MidiMessage::keySignatureMetaEvent (2, false), 16 * 480),
                                    at (juce::MidiMessage::keySignatureMetaEvent (0, false), 20 * 480),
                                    at (juce::MidiMessage::keySignatureMetaEvent (0, true), 20 * 480),
                                    at (juce::MidiMessage::keySignatureMetaEvent (-7, false), 24 * 480),
                                    at (juce::MidiMessage::keySignatureMetaEvent (-1, false), 28 * 480) } });
    const auto events = extractMidiKeySignatures (file);
    const std::vector<HarmonyScaleEvent> expected { { 0.0, 2, "major" }, { 20.0, 9, "minor" }, { 24.0, 11, "major" },
                                                    { 28.0, 5, "major" } };
    EXPECT_EQ (events, expected);
}

TEST (MidiTimeline, SmpteFilesGiveNothing)
{
    juce::MidiFile f;
    // 25 frames of 40 parts make 1000 ticks a second, which says nothing of beats.
    f.setSmpteTimeFormat (25, 40);
    juce::MidiMessageSequence s;
    s.addEvent (at (juce::MidiMessage::tempoMetaEvent (500000), 0));
    s.addEvent (at (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0));
    s.addEvent (at (juce::MidiMessage::keySignatureMetaEvent (1, false), 0));
    f.addTrack (s);
    EXPECT_TRUE (extractMidiTempoPoints (f).empty());
    EXPECT_TRUE (extractMidiMeterPoints (f).empty());
    EXPECT_TRUE (extractMidiKeySignatures (f).empty());
}

TEST (MidiTimeline, DamagedMetaEventsAreSkipped)
{
    // Raw meta events as a damaged file gives them: a denominator power of 161, fields cut short.
    const auto meta = [] (std::initializer_list<juce::uint8> bytes, double tick)
    { return at (juce::MidiMessage (std::data (bytes), (int) bytes.size()), tick); };
    // The intact signature has denominator power 2, so 2^2 = 4; 2^161 fits no int. The short
    // events carry 1 byte of 4 for a meter, 2 of 3 for a tempo and 1 of 2 for a key.
    const auto file = fileWith ({ { meta ({ 0xff, 0x58, 0x04, 3, 2, 24, 8 }, 0),
                                    meta ({ 0xff, 0x58, 0x04, 5, 161, 24, 8 }, 480),
                                    meta ({ 0xff, 0x58, 0x01, 7 }, 960),
                                    meta ({ 0xff, 0x51, 0x02, 0x07, 0xa1 }, 0),
                                    meta ({ 0xff, 0x59, 0x01, 0x02 }, 0) } });
    const auto meters = extractMidiMeterPoints (file);
    ASSERT_EQ (meters.size(), 1u);
    EXPECT_EQ (meters[0].numerator, 3);
    EXPECT_EQ (meters[0].denominator, 4);
    EXPECT_TRUE (extractMidiTempoPoints (file).empty());
    EXPECT_TRUE (extractMidiKeySignatures (file).empty());
}

namespace
{
juce::MidiMessage text (int type, const char* words, double tick) { return at (juce::MidiMessage::textMetaEvent (type, words), tick); }

// Writes a chord as id@beat+length:root and quality, so one string compares a whole list. A
// negative bass means no slash bass.
juce::String describe (const std::vector<HarmonyChordEvent>& chords)
{
    juce::StringArray parts;
    for (const auto& c : chords)
        parts.add (juce::String (c.id) + "@" + juce::String (c.beat) + "+" + juce::String (c.length) + ":" + juce::String (c.root)
                   + c.qualityId + (c.bass >= 0 ? "/" + juce::String (c.bass) : juce::String()));
    return parts.joinIntoString (" ");
}
} // namespace

TEST (MidiTimeline, ChordNamesFromTextAndMarkerEvents)
{
    struct Case
    {
        const char* what;
        juce::MidiFile file;
        int expectedCount;
    };
    const Case cases[] {
        // A title and three chord names: 75 %.
        {"title and three chords", fileWith ({{text (1, "My Song", 0), text (1, "C", 0), text (1, "Am7", 1920), text (1, "G/B", 3840)}}), 3},
        // Two chord names among four texts: 50 %.
        {"half chords", fileWith ({{text (1, "Verse", 0), text (1, "C", 0), text (1, "hello", 960), text (1, "G7", 1920)}}), 0},
        // Only single letters: never chords.
        {"single letters", fileWith ({{text (1, "A", 0), text (1, "E", 960), text (1, "D", 1920)}}), 0},
        // One chord is not a list.
        {"one chord", fileWith ({{text (1, "Dm7", 0)}}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ ((int) extractMidiChordEvents (c.file).size(), c.expectedCount) << c.what << ": " << describe (extractMidiChordEvents (c.file));
}

TEST (MidiTimeline, ChordsAreOrderedNumberedAndLastUntilTheNext)
{
    // Written out of order; the song ends at beat 20 (tick 9600) on another track.
    const auto file = fileWith ({{text (6, "F", 3840), text (6, "Cmaj7", 0), text (6, "G", 4080)},
                                 {at (juce::MidiMessage::noteOn (1, 60, 0.5f), 0), at (juce::MidiMessage::noteOff (1, 60), 9600)}});
    // Ids count from 1 in beat order. F would last (4080 - 3840) / 480 = 0.5 beats and is raised
    // to 1, so it overlaps G; G gets 20 - 8.5 = 11.5.
    const auto chords = extractMidiChordEvents (file);
    // Beat 8 F lasts until G at 8.5, at least 1 beat; G runs to the song's end.
    EXPECT_EQ (describe (chords), "1@0+8:0maj7 2@8+1:5maj 3@8.5+11.5:7maj");
}

TEST (MidiTimeline, TheEarlierListWinsATieAndMoreChordsWin)
{
    // Track 0's text list and track 1's marker list both hold two chords: track 0 wins.
    const auto tie = fileWith ({{text (1, "Am", 0), text (1, "Em", 960)}, {text (6, "Dm", 0), text (6, "G7", 960)}});
    // Em starts at beat 2, where the file also ends, so its length of 0 is raised to 1.
    EXPECT_EQ (describe (extractMidiChordEvents (tie)), "1@0+2:9min 2@2+1:4min");
    // Three markers beat two texts.
    const auto more = fileWith ({{text (1, "Am", 0), text (1, "Em", 960)}, {text (6, "Dm", 0), text (6, "G7", 960), text (6, "C", 1920)}});
    EXPECT_EQ ((int) extractMidiChordEvents (more).size(), 3);
    EXPECT_EQ (extractMidiChordEvents (more)[0].root, 2);
}

// Two names are enough in a file with quarter notes, as the tie above shows, so the empty result
// comes from the time format.
TEST (MidiTimeline, SmpteFilesGiveNoChords)
{
    juce::MidiFile file;
    file.setSmpteTimeFormat (25, 40);
    juce::MidiMessageSequence s;
    s.addEvent (text (1, "Am", 0));
    s.addEvent (text (1, "Em", 100));
    file.addTrack (s);
    EXPECT_TRUE (extractMidiChordEvents (file).empty());
}

// A damaged or hostile file's far ticks and impossible tempos: every point
// lands on the timeline with a tempo the program plays, and a bar count that
// does not overflow.
TEST (MidiTimeline, FarTicksAndImpossibleTemposAreHeldToTheTimeline)
{
    constexpr double far = 1.0e8; // ticks at one a quarter: far past the timeline, within one delta time
    // One tick is one beat here. Bars have the same limit of 1048576 as beats: 1.0e8 beats are
    // about 33.3 million bars of 3/4, cut to the limit. Dividing a beat that was already limited
    // would give about 349525.
    const auto file = fileWith ({ { at (juce::MidiMessage::tempoMetaEvent (1), 0),
                                    at (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0),
                                    at (juce::MidiMessage::tempoMetaEvent (16777215), far),
                                    at (juce::MidiMessage::timeSignatureMetaEvent (5, 8), far),
                                    at (juce::MidiMessage::keySignatureMetaEvent (2, false), far) } },
                                1);
    const auto tempo = extractMidiTempoPoints (file);
    ASSERT_EQ (tempo.size(), 2u);
    const auto meter = extractMidiMeterPoints (file);
    ASSERT_EQ (meter.size(), 2u);
    const auto keys = extractMidiKeySignatures (file);
    ASSERT_EQ (keys.size(), 1u);
    struct Case
    {
        const char* what;
        double read, expected;
    };
    // The rows read elements as the table is built, so the size checks must come first. Tempos
    // come back as written; positions are what is limited.
    const Case cases[] {
        {"first tempo (1 us a quarter), as written", tempo[0].bpm, 60.0e6},
        {"far tempo point's beat", tempo[1].beat, 1048576.0},
        {"far tempo (16.8 s a quarter)", tempo[1].bpm, 60.0 / 16.777215},
        {"far meter point's bar", (double) meter[1].bar, 1048576.0},
        {"far meter point's numerator", (double) meter[1].numerator, 5.0},
        {"far key signature's beat", keys[0].beat, 1048576.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.read, c.expected, 1.0e-9) << c.what;
}
