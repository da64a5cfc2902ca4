/*
 * Checks how note-ons are linked to their note-offs in a JUCE MIDI sequence, how those links
 * survive a copy, and how sync division codes turn into beats. The pairing tests build a sequence
 * in time order, run updateMatchedNotePairs and read the links back as event indices, where -1
 * means no link. The copy test sets the links by hand instead, so it doesn't depend on the pairing
 * rule.
 */
#include "Common/MatchedNotePairs.h"
#include "Common/SyncDivision.h"

#include <gtest/gtest.h>

namespace
{
juce::MidiMessage at (juce::MidiMessage m, double t)
{
    m.setTimeStamp (t);
    return m;
}

TEST (MatchedNotePairs, OverlappingNotesPairFirstInFirstOutPerChannelAndNote)
{
    juce::MidiMessageSequence seq;
    seq.addEvent (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0.0)); // 0
    seq.addEvent (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 1.0));  // 1
    seq.addEvent (at (juce::MidiMessage::noteOn (2, 60, (juce::uint8)80), 1.5));  // 2, other channel
    seq.addEvent (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8)0), 2.0));   // 3, velocity 0 ends a note
    seq.addEvent (at (juce::MidiMessage::noteOff (1, 60), 3.0));                  // 4
    seq.addEvent (at (juce::MidiMessage::noteOff (2, 60), 4.0));                  // 5
    seq.addEvent (at (juce::MidiMessage::noteOn (1, 62, (juce::uint8)70), 5.0));  // 6, never ends

    Virodad::updateMatchedNotePairs (seq);

    EXPECT_EQ (seq.getIndexOfMatchingKeyUp (0), 3) << "the earliest open note ends first";
    EXPECT_EQ (seq.getIndexOfMatchingKeyUp (1), 4);
    EXPECT_EQ (seq.getIndexOfMatchingKeyUp (2), 5);
    EXPECT_EQ (seq.getIndexOfMatchingKeyUp (6), -1);
}

TEST (MatchedNotePairs, ANoteNumberWithTheTopBitSetIsLeftUnlinked)
{
    // As a damaged file gives them: channel 16, key byte 0xff.
    juce::MidiMessageSequence seq;
    // Masked to seven bits, 0xff would be key 127, the same as the valid notes. Event 1 must
    // therefore skip the raw note-off at index 2 and link to index 3.
    seq.addEvent (juce::MidiMessage (0x9f, 0xff, 0x40, 0.0));
    seq.addEvent (at (juce::MidiMessage::noteOn (16, 127, (juce::uint8)100), 0.5));
    seq.addEvent (juce::MidiMessage (0x8f, 0xff, 0x00, 1.0));
    seq.addEvent (at (juce::MidiMessage::noteOff (16, 127), 2.0));

    Virodad::updateMatchedNotePairs (seq);

    EXPECT_EQ (seq.getIndexOfMatchingKeyUp (0), -1);
    EXPECT_EQ (seq.getIndexOfMatchingKeyUp (1), 3);
}

// Links as they stand, also ones no pairing rule would make (the last note-on
// held longest, a note-on left open, controllers between): the copy links
// each note-on where JUCE's own copy does.
TEST (MatchedNotePairs, ACopyKeepsEachNoteOnsOwnNoteOff)
{
    juce::MidiMessageSequence seq;
    // addEvent returns the holder that the sequence owns, so links can be set through it after
    // later insertions. Events with equal times keep the order they were added in, which gives the
    // indices 0 to 5 used below.
    auto* first = seq.addEvent (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0.0));
    auto* second = seq.addEvent (at (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 0.0));
    seq.addEvent (at (juce::MidiMessage::controllerEvent (1, 7, 64), 0.5));
    auto* open = seq.addEvent (at (juce::MidiMessage::noteOn (3, 61, (juce::uint8)80), 0.5));
    auto* early = seq.addEvent (at (juce::MidiMessage::noteOff (1, 60), 1.0));
    auto* late = seq.addEvent (at (juce::MidiMessage::noteOff (1, 60), 2.0));
    first->noteOffObject = late;
    second->noteOffObject = early;
    open->noteOffObject = nullptr;

    const auto copy = Virodad::copyWithNoteLinks (seq);
    const juce::MidiMessageSequence juceCopy (seq);
    ASSERT_EQ (copy.getNumEvents(), seq.getNumEvents());
    for (int i = 0; i < seq.getNumEvents(); ++i)
    {
        // The copy must own its events: a link or holder shared with the source would dangle once
        // the source is gone.
        EXPECT_NE (copy.getEventPointer (i), seq.getEventPointer (i));
        EXPECT_EQ (copy.getEventPointer (i)->message.getDescription(),
                   seq.getEventPointer (i)->message.getDescription());
        EXPECT_EQ (copy.getEventPointer (i)->message.getTimeStamp(), seq.getEventPointer (i)->message.getTimeStamp());
        EXPECT_EQ (copy.getIndexOfMatchingKeyUp (i), juceCopy.getIndexOfMatchingKeyUp (i)) << i;
    }
    // Event 0 ends at the later note-off and event 1 at the earlier one. First in, first out would
    // give 4 and 5, so pairing afresh instead of copying the links fails here.
    EXPECT_EQ (copy.getIndexOfMatchingKeyUp (0), 5);
    EXPECT_EQ (copy.getIndexOfMatchingKeyUp (1), 4);
    EXPECT_EQ (copy.getIndexOfMatchingKeyUp (3), -1);
    EXPECT_EQ (Virodad::copyWithNoteLinks ({}).getNumEvents(), 0);
}

TEST (SyncDivision, BeatsPerCycleByCode)
{
    // Positive powers of two give 16 / code beats, so 8 is 2 beats; 3 gives the same 4 beats as 4.
    // Negative codes double from 32 beats at -1 to 256 at -4. The codes 0 and 7 fit neither
    // pattern and give 1 beat.
    const std::pair<int, float> cases[] = {{1, 16.0f},  {2, 8.0f},    {3, 4.0f},    {4, 4.0f},     {8, 2.0f},
                                           {16, 1.0f},  {32, 0.5f},   {64, 0.25f},  {128, 0.125f}, {-1, 32.0f},
                                           {-2, 64.0f}, {-3, 128.0f}, {-4, 256.0f}, {0, 1.0f},     {7, 1.0f}};
    for (auto [code, beats] : cases)
        EXPECT_EQ (Virodad::syncDivisionBeats (code), beats) << "code " << code;
}
} // namespace
