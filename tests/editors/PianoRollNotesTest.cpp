/*
 * Exercises the piano roll's note functions that need no component: reading notes from parsed
 * JSON, comparing two lists and turning a MIDI sequence into notes. Each test builds its input in
 * place and looks at the result. JSON notes carry a start and a duration, while the note type
 * holds a start and an end, so the expected ends are sums.
 */
#include "editors/PianoRollNotes.h"

#include <gtest/gtest.h>

using Virodad::PianoRollNote;
using Virodad::PianoRollNoteList;

namespace
{
juce::var json (const char* text)
{
    return juce::JSON::parse (juce::String (text));
}
} // namespace

TEST (PianoRollNotes, TheNotesValueParsesWithItsDefaults)
{
    // Three notes are there beforehand, so a parser that appended would end with six.
    PianoRollNoteList notes{PianoRollNote{}, PianoRollNote{}, PianoRollNote{}};
    Virodad::parseNotesValue (json (R"([{"note": 64, "velocity": 90, "start": 1.5, "duration": 0.25, "pan": -0.5,
                                        "muted": true}, 7, "x", {}, {"start": 2}])"),
                              notes);
    ASSERT_EQ (notes.size(), 3u); // the list given is replaced; non-objects are skipped
    EXPECT_EQ (notes[0].pitch, 64);
    EXPECT_EQ (notes[0].velocity, 90);
    EXPECT_DOUBLE_EQ (notes[0].start, 1.5);
    EXPECT_DOUBLE_EQ (notes[0].end, 1.75);
    EXPECT_DOUBLE_EQ (notes[0].pan, -0.5);
    EXPECT_TRUE (notes[0].muted);
    // An empty object is note 60, velocity 100, at 0 for one beat, centred, playing.
    EXPECT_EQ (notes[1].pitch, 60);
    EXPECT_EQ (notes[1].velocity, 100);
    EXPECT_DOUBLE_EQ (notes[1].start, 0.0);
    EXPECT_DOUBLE_EQ (notes[1].end, 1.0);
    EXPECT_DOUBLE_EQ (notes[1].pan, 0.0);
    EXPECT_FALSE (notes[1].muted);
    EXPECT_DOUBLE_EQ (notes[2].end, 3.0);

    // A lone object is not an array, so it empties the list of three rather than adding one note.
    Virodad::parseNotesValue (json (R"({"note": 60})"), notes);
    EXPECT_TRUE (notes.empty());
    Virodad::parseNotesValue (juce::var(), notes);
    EXPECT_TRUE (notes.empty());
}

TEST (PianoRollNotes, ListsDifferOnlyBeyondTheirTolerances)
{
    const PianoRollNote base{62, 100, 1.0, 2.0, 0.25, false};
    struct Case
    {
        const char* what;
        PianoRollNote other;
        bool differs;
    };
    // The tolerances are bracketed from both sides: 5e-7 beats passes and 2e-6 counts for start
    // and length, 5e-5 passes and 2e-4 counts for pan. A step of one in pitch or velocity already
    // counts.
    const Case cases[] = {
        {"same", base, false},
        {"start moved 5e-7 with its end", {62, 100, 1.0000005, 2.0000005, 0.25, false}, false},
        {"start moved 2e-6 with its end", {62, 100, 1.000002, 2.000002, 0.25, false}, true},
        {"duration 2e-6 longer", {62, 100, 1.0, 2.000002, 0.25, false}, true},
        {"duration 5e-7 longer", {62, 100, 1.0, 2.0000005, 0.25, false}, false},
        {"pan 5e-5 off", {62, 100, 1.0, 2.0, 0.25005, false}, false},
        {"pan 2e-4 off", {62, 100, 1.0, 2.0, 0.2502, false}, true},
        {"other number", {63, 100, 1.0, 2.0, 0.25, false}, true},
        {"other velocity", {62, 99, 1.0, 2.0, 0.25, false}, true},
        {"muted", {62, 100, 1.0, 2.0, 0.25, true}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::noteListsDiffer ({base}, {c.other}), c.differs) << c.what;

    EXPECT_TRUE (Virodad::noteListsDiffer ({base}, {base, base}));
    EXPECT_FALSE (Virodad::noteListsDiffer ({}, {}));
}

TEST (PianoRollNotes, AnEngineSequenceGivesItsLinkedNotesOnly)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)80), 0.5);
    sequence.addEvent (juce::MidiMessage::noteOff (1, 60), 1.5);
    sequence.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8)40), 2.0); // never released
    // Links each note-on to its note-off. The note at 72 has no partner, hence no end, and is left
    // out.
    sequence.updateMatchedPairs();

    const auto notes = Virodad::notesFromSequence (sequence);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].pitch, 60);
    EXPECT_EQ (notes[0].velocity, 80);
    EXPECT_DOUBLE_EQ (notes[0].start, 0.5);
    EXPECT_DOUBLE_EQ (notes[0].end, 1.5);
}

TEST (PianoRollNotesJson, AFarStartStillGivesANoteWithLength)
{
    Virodad::PianoRollNoteList notes;
    Virodad::parseNotesValue (juce::JSON::parse (R"([{"note":60,"start":777777777777777777,"duration":1},
                                                    {"note":61,"start":1,"duration":1e300}])"),
                              notes);
    // Near 7.8e17 neighbouring doubles are 128 apart, so start + 1 would round back to start and
    // leave no length. Start and duration are each held to 1.0e7 before they are added; the second
    // note therefore ends at 10000001, above the limit itself.
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_GT (notes[0].end, notes[0].start);
    EXPECT_DOUBLE_EQ (notes[0].start, 1.0e7);
    EXPECT_DOUBLE_EQ (notes[1].end, 1.0 + 1.0e7);
}
