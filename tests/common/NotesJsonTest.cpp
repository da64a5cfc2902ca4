#include "Common/NotesJson.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST (NotesJson, DurationsFromLinkedOrLaterNoteOffs)
{
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8)100), 1.0);
    seq.addEvent (juce::MidiMessage::noteOff (3, 60), 3.0);
    seq.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8)50), 4.0);
    seq.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8)0), 4.01); // zero velocity ends it
    seq.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)70), 5.0); // never ends
    seq.updateMatchedPairs();
    // A later note-off of the same note on another channel, with no link.
    seq.addEvent (juce::MidiMessage::noteOn (2, 67, (juce::uint8)80), 6.0);
    seq.addEvent (juce::MidiMessage::noteOff (9, 67), 6.5);

    Virodad::NoteJsonOptions options;
    options.offset = 10.0;
    options.includeChannel = true;
    auto v = Virodad::notesToJson (seq, options);
    ASSERT_EQ (v.size(), 3); // the open note is left out
    EXPECT_EQ ((int)v[0]["channel"], 3);
    EXPECT_DOUBLE_EQ ((double)v[0]["start"], 11.0);
    EXPECT_DOUBLE_EQ ((double)v[0]["duration"], 2.0);
    EXPECT_DOUBLE_EQ ((double)v[1]["duration"], 0.03125); // never below 1/32
    EXPECT_DOUBLE_EQ ((double)v[2]["duration"], 0.5);

    options.useDefaultDuration = true;
    options.defaultDuration = 1.0;
    options.includeChannel = false;
    v = Virodad::notesToJson (seq, options);
    ASSERT_EQ (v.size(), 4);
    EXPECT_EQ ((int)v[2]["note"], 64);
    EXPECT_DOUBLE_EQ ((double)v[2]["duration"], 1.0);
    EXPECT_FALSE (v[2].hasProperty ("channel"));
    EXPECT_EQ (juce::JSON::toString (v[0], true),
               "{\"note\": 60, \"velocity\": 100, \"start\": 11.0, \"duration\": 2.0}");

    EXPECT_EQ (Virodad::notesToJson ({}, options).size(), 0);
}
} // namespace

namespace
{
// Notes whose starts repeat every `period` notes, so they arrive far out of
// time order; each pass has its own pitch, and no note overlaps another of its pitch.
juce::var repeatingNotes (int count, int period)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated (count);
    for (int n = 0; n < count; ++n)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("note", 36 + (n / period) % 48);
        o->setProperty ("start", (n % period) * 0.25);
        o->setProperty ("duration", 0.05 + (n % 3) * 0.05);
        o->setProperty ("velocity", 1 + n % 127);
        list.add (juce::var (o));
    }
    return list;
}

TEST (NotesJson, UnsortedNotesComeOutInTheOrderOneByOneInsertionGives)
{
    const auto notes = repeatingNotes (600, 40);
    juce::MidiMessageSequence expected;
    for (const auto& n : *notes.getArray())
    {
        const double start = n["start"];
        expected.addEvent (juce::MidiMessage::noteOn (1, (int)n["note"], (juce::uint8)(int)n["velocity"]), start);
        expected.addEvent (juce::MidiMessage::noteOff (1, (int)n["note"]), start + (double)n["duration"]);
    }
    expected.updateMatchedPairs();

    const auto read = Virodad::notesFromJson (notes);
    ASSERT_EQ (read.getNumEvents(), expected.getNumEvents());
    for (int i = 0; i < read.getNumEvents(); ++i)
    {
        const auto& a = read.getEventPointer (i)->message;
        const auto& b = expected.getEventPointer (i)->message;
        ASSERT_EQ (a.getTimeStamp(), b.getTimeStamp()) << i;
        ASSERT_EQ (a.getNoteNumber(), b.getNoteNumber()) << i;
        ASSERT_EQ (a.isNoteOn(), b.isNoteOn()) << i;
        ASSERT_EQ (a.getVelocity(), b.getVelocity()) << i;
    }
}

// Inserting each of them in place took quadratic time: 100,000 notes ran for
// over ten seconds; one sort takes a small fraction of one.
TEST (NotesJson, AHundredThousandUnsortedNotesReadInLinearishTime)
{
    const auto notes = repeatingNotes (100000, 16000);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto read = Virodad::notesFromJson (notes);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_EQ (read.getNumEvents(), 200000);
    EXPECT_LT (elapsed, 5000.0);
    for (int i = 1; i < read.getNumEvents(); ++i)
        ASSERT_LE (read.getEventTime (i - 1), read.getEventTime (i));
}
} // namespace

namespace
{
TEST (NotesJson, ANoteEndingPastTheLargestNumberIsLeftOut)
{
    const auto notes = juce::JSON::parse (R"([{"note":40,"start":1e308,"duration":1e308},
                                               {"note":41,"start":2,"duration":1}])");
    const auto read = Virodad::notesFromJson (notes);
    ASSERT_EQ (read.getNumEvents(), 2);
    EXPECT_EQ (read.getEventPointer (0)->message.getNoteNumber(), 41);
    for (int i = 0; i < read.getNumEvents(); ++i)
        EXPECT_TRUE (std::isfinite (read.getEventTime (i)));
}
} // namespace
