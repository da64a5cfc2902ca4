#include "Common/NotesJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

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

    juce::MidiMessageSequence read;
    Virodad::notesFromJson (notes, read, 1);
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
    juce::MidiMessageSequence read;
    Virodad::notesFromJson (notes, read, 1);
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
    juce::MidiMessageSequence read;
    Virodad::notesFromJson (notes, read, 1);
    ASSERT_EQ (read.getNumEvents(), 2);
    EXPECT_EQ (read.getEventPointer (0)->message.getNoteNumber(), 41);
    for (int i = 0; i < read.getNumEvents(); ++i)
        EXPECT_TRUE (std::isfinite (read.getEventTime (i)));
}
} // namespace

namespace
{
// Every (pitch, start) pair of a song repeated, as a project that pasted its
// notes over themselves holds them: each note keeps its own length, no
// note-off is added, and the read is one sort however many repeat.
TEST (NotesJson, RepeatedPitchAndStartPairsKeepEachNotesOwnLength)
{
    constexpr int distinct = 300, repeats = 21;
    juce::Array<juce::var> list;
    for (int r = 0; r < repeats; ++r)
        for (int n = 0; n < distinct; ++n)
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("note", 40 + n % 12);
            o->setProperty ("start", (n / 12) * 0.5);
            o->setProperty ("duration", 0.25 + 0.125 * r);
            list.add (juce::var (o));
        }
    // A note held over a shorter one of its pitch.
    for (auto [start, duration] : {std::pair{100.0, 4.0}, std::pair{101.0, 1.0}})
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("note", 90);
        o->setProperty ("start", start);
        o->setProperty ("duration", duration);
        list.add (juce::var (o));
    }

    juce::MidiMessageSequence read;
    Virodad::notesFromJson (list, read, 1);
    ASSERT_EQ (read.getNumEvents(), 2 * (distinct * repeats + 2));
    std::map<std::pair<int, double>, std::multiset<double>> lengths;
    for (int i = 0; i < read.getNumEvents(); ++i)
    {
        const auto* e = read.getEventPointer (i);
        if (i > 0)
        {
            ASSERT_LE (read.getEventTime (i - 1), read.getEventTime (i));
        }
        if (!e->message.isNoteOn())
            continue;
        ASSERT_NE (e->noteOffObject, nullptr) << i;
        EXPECT_EQ (e->noteOffObject->message.getNoteNumber(), e->message.getNoteNumber());
        lengths[{e->message.getNoteNumber(), e->message.getTimeStamp()}].insert (
            e->noteOffObject->message.getTimeStamp() - e->message.getTimeStamp());
    }
    std::multiset<double> expected;
    for (int r = 0; r < repeats; ++r)
        expected.insert (0.25 + 0.125 * r);
    for (int n = 0; n < distinct; ++n)
        ASSERT_EQ ((lengths[{40 + n % 12, (n / 12) * 0.5}]), expected) << n;
    EXPECT_EQ ((lengths[{90, 100.0}]), std::multiset<double> {4.0});
    EXPECT_EQ ((lengths[{90, 101.0}]), std::multiset<double> {1.0});

    // The notes read back as they were written.
    const auto back = Virodad::notesToJson (read, {});
    ASSERT_EQ (back.size(), distinct * repeats + 2);
}
} // namespace

namespace
{
// Note-ons left without a link end at the next note-off of their note number:
// found in one pass, where a search per note made a file of unended notes
// (which the import now reads unpaired) take hours.
TEST (NotesJson, UnlinkedNoteOnsEndAtTheNextNoteOffInOnePass)
{
    constexpr int count = 300000;
    juce::MidiMessageSequence seq;
    for (int i = 0; i < count; ++i)
        seq.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 60, (juce::uint8)100), i * 0.01);
    seq.addEvent (juce::MidiMessage::noteOff (3, 60), count * 0.01);
    const auto v = Virodad::notesToJson (seq, {});
    ASSERT_EQ (v.size(), count);
    for (int i = 0; i < count; i += 9999)
        EXPECT_NEAR ((double)v[i]["duration"], (count - i) * 0.01, 1.0e-6) << i;
}
} // namespace

// A note without its own channel takes the caller's; the sequence handed in
// holds only the notes read afterwards.
TEST (NotesJson, ANoteWithoutAChannelTakesTheCallersAndTheSequenceStartsEmpty)
{
    const auto notes = juce::JSON::parse (R"([{"note":40,"start":0,"duration":1},
                                               {"note":41,"start":1,"duration":1,"channel":3}])");
    const struct
    {
        int defaultChannel, firstChannel;
    } cases[] = {{1, 1}, {10, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.defaultChannel);
        juce::MidiMessageSequence read;
        read.addEvent (juce::MidiMessage::noteOn (1, 90, (juce::uint8) 80), 7.0);
        Virodad::notesFromJson (notes, read, c.defaultChannel);
        ASSERT_EQ (read.getNumEvents(), 4);
        EXPECT_EQ (read.getEventPointer (0)->message.getNoteNumber(), 40);
        EXPECT_EQ (read.getEventPointer (0)->message.getChannel(), c.firstChannel);
        EXPECT_EQ (read.getEventPointer (2)->message.getChannel(), 3);
    }
}

// An entry that is no object is read as a note with every default: middle C,
// velocity 100, from 0 for one beat; a muted one is left out.
TEST (NotesJson, AnEntryThatIsNoObjectIsADefaultNote)
{
    const auto notes = juce::JSON::parse (R"([7, "x", {"note":50,"start":2,"duration":1,"muted":true}])");
    juce::MidiMessageSequence read;
    Virodad::notesFromJson (notes, read, 1);
    ASSERT_EQ (read.getNumEvents(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const auto& message = read.getEventPointer (i)->message;
        EXPECT_EQ (message.getNoteNumber(), 60) << i;
        EXPECT_NEAR (message.getTimeStamp(), i < 2 ? 0.0 : 1.0, 1.0e-9) << i;
        if (message.isNoteOn())
        {
            EXPECT_EQ (message.getVelocity(), 100) << i;
        }
    }
}
