#include "Common/NotesJson.h"

#include <gtest/gtest.h>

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
