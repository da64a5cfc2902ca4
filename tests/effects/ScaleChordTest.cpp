/*
 * Plays keys into the scale chord processor and compares the notes that come out, with their
 * sample positions and velocities. The tests cover chord building, added bass notes, snapping to a
 * scale, strumming and humanizing. Several of them send further blocks to the same processor,
 * because releases, delayed notes and shared tones depend on what earlier blocks left sounding.
 * The last test looks at the limits of the stored state alone.
 */
#include "effects/processors/ScaleChordMidiProcessor.h"

#include "MidiNoteTables.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{
using EffectTest::Note;

// A processor prepared at 48 kHz with its state already applied before the first block. It lives
// as long as the fixture, so held keys and waiting notes carry over from one block call to the
// next.
struct Chords
{
    explicit Chords (const juce::String& json)
    {
        p.prepareToPlay (48000.0);
        p.setState (juce::JSON::parse (json));
        p.applyPendingState();
    }

    std::vector<Note> block (const std::vector<Note>& in, int n = 512) { return EffectTest::runNotes (p, in, n); }

    ScaleChordMidiProcessor p;
};
} // namespace

TEST (ScaleChord, OneFingerChordsInCMajor)
{
    struct Case
    {
        const char* json;
        int played;
        std::vector<int> notes;
    };
    // A chord stacks every second note of the scale: 62 gives 62, 65, 69. Key 61 is outside C
    // major and gives the chord of 60. Richness 0.5 adds a fourth note and 1 a fifth.
    const Case cases[] = {
        {"{}", 60, {60, 64, 67}},
        {"{}", 61, {60, 64, 67}},
        {"{}", 62, {62, 65, 69}},
        {R"({"richness":0.5})", 60, {60, 64, 67, 71}},
        {R"({"richness":1})", 60, {60, 64, 67, 71, 74}},
        {R"({"rootKey":9,"scale":1})", 57, {57, 60, 64}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.json) + " " + juce::String (c.played));
        Chords s (c.json);
        std::vector<Note> expected;
        // Notes from the fourth on play at 85 percent, and the whole chord keeps the key's
        // position, 7.
        for (size_t i = 0; i < c.notes.size(); ++i)
            expected.push_back ({7, true, c.notes[i], i >= 3 ? 85 : 100});
        EXPECT_EQ (s.block ({{7, true, c.played, 100}}), expected);
    }
}

TEST (ScaleChord, BassNotesBelowAtNinetyPercent)
{
    Chords s (R"({"bassOctaves":2})");
    EXPECT_EQ (s.block ({{0, true, 60, 100}}),
               (std::vector<Note>{
                   {0, true, 36, 90}, {0, true, 48, 90}, {0, true, 60, 100}, {0, true, 64, 100}, {0, true, 67, 100}}));
}

TEST (ScaleChord, SnapToScaleTakesTheLowerOfTwoNearest)
{
    Chords s (R"({"mode":1,"rootKey":9,"scale":4})");
    // Key 68 lies one step from both 67 and 69 and takes 67. Key 66 lands there too, so no second
    // note-on is sent.
    EXPECT_EQ (s.block ({{0, true, 68, 100}, {1, true, 66, 90}, {2, false, 68, 0}}),
               (std::vector<Note>{{0, true, 67, 100}}));
    // Both keys landed on G4: only the second release ends it.
    EXPECT_EQ (s.block ({{3, false, 66, 0}}), (std::vector<Note>{{3, false, 67, 0}}));
}

TEST (ScaleChord, StrumSpreadsNotesAndAnEarlyReleaseDropsTheRest)
{
    Chords s (R"({"strumMs":50})"); // 2400 samples apart
    EXPECT_EQ (s.block ({{0, true, 60, 100}}, 3000), (std::vector<Note>{{0, true, 60, 100}, {2400, true, 64, 100}}));
    // The third note was due at sample 4800, which is 1800 in this block. The release at 100 comes
    // first, so 67 never starts and gets no note-off, and the empty block afterwards shows that it
    // does not turn up late.
    EXPECT_EQ (s.block ({{100, false, 60, 64}}, 3000), (std::vector<Note>{{100, false, 60, 64}, {100, false, 64, 64}}));
    EXPECT_EQ (s.block ({}, 3000), std::vector<Note>{});
}

TEST (ScaleChord, SharedTonesSoundUntilTheirLastChordEnds)
{
    Chords s ("{}");
    // The second chord is 64, 67, 71. Its first two notes already sound, so just 71 starts, and
    // releasing key 60 ends only the note that the second chord does not share.
    EXPECT_EQ (s.block ({{0, true, 60, 100}, {10, true, 64, 100}}),
               (std::vector<Note>{{0, true, 60, 100}, {0, true, 64, 100}, {0, true, 67, 100}, {10, true, 71, 100}}));
    EXPECT_EQ (s.block ({{5, false, 60, 0}}), (std::vector<Note>{{5, false, 60, 0}}));
    EXPECT_EQ (s.block ({{5, false, 64, 0}}),
               (std::vector<Note>{{5, false, 64, 0}, {5, false, 67, 0}, {5, false, 71, 0}}));
}

TEST (ScaleChord, AllNotesOffForgetsChordsAndLaterNoteOffsPass)
{
    Chords s ("{}");
    s.block ({{0, true, 62, 100}});
    juce::MidiBuffer b;
    b.addEvent (juce::MidiMessage::allNotesOff (1), 4);
    b.addEvent (juce::MidiMessage::noteOff (1, 62), 9);
    s.p.processMidi (b, 120.0, 0.0, 512);
    std::vector<std::pair<int, bool>> seen;
    for (const auto meta : b)
        seen.push_back ({meta.samplePosition, meta.getMessage().isNoteOff()});
    // The all-notes-off passes through without separate note-offs for the three chord notes.
    EXPECT_EQ (seen, (std::vector<std::pair<int, bool>>{{4, false}, {9, true}}));
}

TEST (ScaleChord, HumanizeStaysWithinItsBoundsAndRepeatsAfterReset)
{
    Chords s (R"({"humanizeMs":40,"richness":1})");
    auto first = s.block ({{0, true, 60, 100}}, 4000);
    ASSERT_EQ (first.size(), 5u);
    for (const auto& n : first)
    {
        // 40 ms is 1920 samples at 48 kHz, so a block of 4000 holds all five notes. Velocities may
        // move by a tenth, plus 1 for rounding: 85 may range from 76 to 94.
        EXPECT_LE (n.pos, 1920);
        const int base = (n.note == 71 || n.note == 74) ? 85 : 100;
        EXPECT_NEAR (n.velocity, base, 0.1 * base + 1);
    }
    // Reset must restart the random sequence. The empty block then takes up the note-offs, so that
    // they do not mix with the notes compared below.
    s.p.reset();
    s.block ({}, 4000); // the release of the first chord
    EXPECT_EQ (s.block ({{0, true, 60, 100}}, 4000), first);
}

TEST (ScaleChord, ResetAndLoopWrapEndEveryGeneratedNote)
{
    Chords s (R"({"bassOctaves":1})");
    TransportInfo t;
    t.playing = true;
    t.beatPosition = 2.0;
    s.p.setTransportInfo (t);
    s.block ({{0, true, 60, 100}});
    // The beat jumps from 2 back to 0 while playing, which counts as a loop wrap. The next block
    // must end the bass note and the chord although no key event arrives.
    t.beatPosition = 0.0;
    s.p.setTransportInfo (t);
    EXPECT_EQ (s.block ({}),
               (std::vector<Note>{{0, false, 48, 0}, {0, false, 60, 0}, {0, false, 64, 0}, {0, false, 67, 0}}));
    // The key's own note-off no longer has a chord: it passes as played.
    EXPECT_EQ (s.block ({{3, false, 60, 0}}), (std::vector<Note>{{3, false, 60, 0}}));
}

TEST (ScaleChord, StateIsLimited)
{
    // Values outside their range move to the nearest limit, for example rootKey 14 to 11 and
    // humanizeMs 99 to 40.
    const auto s = ScaleChordMidiState::fromVar (juce::JSON::parse (
        R"({"rootKey":14,"scale":9,"mode":-1,"richness":2,"bassOctaves":5,"strumMs":-10,"humanizeMs":99})"));
    EXPECT_EQ (
        juce::JSON::toString (s.toVar(), true),
        R"({"rootKey": 11, "scale": 6, "mode": 0, "richness": 1.0, "bassOctaves": 2, "strumMs": 0.0, "humanizeMs": 40.0})");
}
