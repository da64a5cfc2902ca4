/*
 * Checks how the arpeggiator and chord routines turn a note request into a note-on in a MidiBuffer
 * and what they store for later. The arpeggiator cases look at the buffer and at the list of
 * sounding notes; the chord cases share a ChordVoices, which holds instance counts, the pending
 * queue and the id counter, and a ChordNoteRecord per chord. Containers get their room before a
 * RealtimeChecker is armed, so that growth in the setup is not counted against the routines.
 */
#include "Common/MidiEffectRoutines.h"

#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Virodad;

namespace
{
struct Sent
{
    int note, channel, velocity, position;
    bool operator== (const Sent& o) const
    {
        return note == o.note && channel == o.channel && velocity == o.velocity && position == o.position;
    }
};

// Reduces the buffer to comparable values in time order. isNoteOn() without an argument is false
// for velocity 0, so such a message would be missing from the result.
std::vector<Sent> noteOns (const juce::MidiBuffer& buffer)
{
    std::vector<Sent> out;
    for (const auto meta : buffer)
    {
        const auto m = meta.getMessage();
        if (m.isNoteOn())
            out.push_back ({m.getNoteNumber(), m.getChannel(), m.getVelocity(), meta.samplePosition});
    }
    return out;
}
} // namespace

TEST (ArpNoteOn, VelocityPositionAndRangeRules)
{
    struct Case
    {
        const char* name;
        MidiNoteOn note;
        float scale;
        int position;
        std::vector<Sent> sent;
    };
    // The block has 128 samples, so positions are limited to 0 to 127: 900 becomes 127 and -5
    // becomes 0. Velocity is scaled, rounded, then limited to 1 to 127: 100 x 0.556 = 55.6 gives
    // 56, and 120 x 4 = 480 gives 127. The lower limit matters because a note-on with velocity 0
    // means note-off in MIDI. Notes outside 0 to 127 are dropped, not limited.
    const Case cases[] = {
        {"plain", {60, 2, 100}, 1.0f, 10, {{60, 2, 100, 10}}},
        {"scaled and rounded", {61, 1, 100}, 0.556f, 0, {{61, 1, 56, 0}}},
        {"never velocity 0", {62, 1, 1}, 0.001f, 0, {{62, 1, 1, 0}}},
        {"never above 127", {63, 1, 120}, 4.0f, 0, {{63, 1, 127, 0}}},
        {"past the block end", {64, 1, 90}, 1.0f, 900, {{64, 1, 90, 127}}},
        {"before the block", {65, 1, 90}, 1.0f, -5, {{65, 1, 90, 0}}},
        {"above the MIDI range", {128, 1, 90}, 1.0f, 0, {}},
        {"below the MIDI range", {-1, 1, 90}, 1.0f, 0, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<SoundingMidiNote> sounding;
        sounding.reserve (512);
        juce::MidiBuffer buffer;
        arpEmitNoteOn (sounding, buffer, c.note, c.scale, c.position, 128);
        EXPECT_EQ (noteOns (buffer), c.sent) << c.name;
        EXPECT_EQ (sounding.size(), c.sent.size()) << c.name << ": a sent note is kept for its note-off";
    }
}

TEST (ArpNoteOn, TheSoundingListStopsAt512ButNotesStillSound)
{
    std::vector<SoundingMidiNote> sounding;
    sounding.reserve (512);
    juce::MidiBuffer buffer;
    // Room for all 600 events up front, so that adding them does not make the buffer allocate
    // while the checker is armed.
    buffer.ensureSize (32768);
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        // Only 128 different notes occur, so a list of 512 entries also shows that a repeated note
        // gets an entry of its own.
        for (int i = 0; i < 600; ++i)
            arpEmitNoteOn (sounding, buffer, {i % 128, 1, 100}, 1.0f, i % 64, 64);
        // Copied while the checker still exists; the expectations follow after its scope, where
        // their messages may allocate.
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << counts.allocations << " allocations";
    EXPECT_EQ (sounding.size(), 512u);
    EXPECT_EQ (buffer.getNumEvents(), 600);
}

TEST (ChordNoteOn, OnTimeNotesSoundOnceAndCountTheirInstances)
{
    ChordVoices voices;
    voices.pending.reserve (ChordVoices::maxPending);
    juce::MidiBuffer buffer;
    ChordNoteRecord a, b;
    // Velocity 99.6 rounds to 100. The two equal times mean that the note is due now.
    EXPECT_TRUE (scaleChordEmitNoteOn (voices, a, 1, 60, 99.6f, 12, 12, 128, buffer));
    // Returns true although no second note-on is sent: the pitch already sounds on this channel,
    // so only its count rises, to 2.
    EXPECT_TRUE (scaleChordEmitNoteOn (voices, b, 1, 60, 80.0f, 20, 20, 128, buffer))
        << "the same note on the same channel from a second chord";
    EXPECT_TRUE (scaleChordEmitNoteOn (voices, b, 2, 60, 0.2f, 300, 300, 128, buffer)) << "another channel";

    EXPECT_EQ (noteOns (buffer), (std::vector<Sent>{{60, 1, 100, 12}, {60, 2, 1, 127}}))
        << "one note-on per sounding pitch, inside the block";
    EXPECT_EQ (voices.soundingCount (1, 60), 2);
    EXPECT_EQ (voices.soundingCount (2, 60), 1);
    EXPECT_EQ (a.count, 1);
    EXPECT_EQ (a.ids[0], 0) << "sounding at once";
    EXPECT_TRUE (voices.pending.empty());

    // soundingCount returns a reference, so the test can set the limit directly. A count that
    // wrapped from 255 to 0 would make a held pitch look silent.
    voices.soundingCount (3, 10) = 255;
    ChordNoteRecord c;
    scaleChordEmitNoteOn (voices, c, 3, 10, 100.0f, 0, 0, 128, buffer);
    EXPECT_EQ (voices.soundingCount (3, 10), 255) << "saturates";
}

TEST (ChordNoteOn, StrummedNotesQueueWithIdsAndAFullChordTakesNoMore)
{
    ChordVoices voices;
    voices.pending.reserve (ChordVoices::maxPending);
    juce::MidiBuffer buffer;
    ChordNoteRecord chord;
    // Tone i is due at 5 + 100 * i. Tone 0 is due now and sounds, tones 1 to 7 queue, and tones 8
    // and 9 find the chord's eight places taken. Tone 1 is due at 105, inside the 128-sample
    // block, and still goes through the queue.
    for (int i = 0; i < 10; ++i)
        scaleChordEmitNoteOn (voices, chord, 1, 60 + i, 100.0f, 5, 5 + 100 * i, 128, buffer);
    EXPECT_EQ (chord.count, 8);
    EXPECT_EQ (noteOns (buffer).size(), 1u) << "only the unstrummed first tone sounds now";
    ASSERT_EQ (voices.pending.size(), 7u);
    for (int i = 1; i < 8; ++i)
    {
        EXPECT_EQ (chord.ids[(size_t)i], i) << "ids count from 1";
        EXPECT_EQ (voices.pending[(size_t)i - 1].due, 5 + 100 * i);
        EXPECT_EQ (voices.pending[(size_t)i - 1].id, i);
    }
    // Being due at once does not help: the full record alone makes the call return false.
    EXPECT_FALSE (scaleChordEmitNoteOn (voices, chord, 1, 70, 100.0f, 0, 0, 128, buffer));
}

TEST (ChordNoteOn, AFullQueueGivesMinusOneAndIdsSkipZeroAndMinusOne)
{
    ChordVoices voices;
    voices.pending.reserve (ChordVoices::maxPending);
    juce::MidiBuffer buffer;
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int i = 0; i < ChordVoices::maxPending; ++i)
        {
            // A new record each time, so the limit of eight notes per chord never stops the queue
            // from filling.
            ChordNoteRecord chord;
            scaleChordEmitNoteOn (voices, chord, 1, 60, 100.0f, 0, 10, 128, buffer);
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << counts.allocations << " allocations";
    ChordNoteRecord overflow;
    // The note is still accepted into the chord; id -1 in the record tells that the queue had no
    // place for it.
    EXPECT_TRUE (scaleChordEmitNoteOn (voices, overflow, 1, 61, 100.0f, 0, 10, 128, buffer));
    EXPECT_EQ (overflow.ids[0], -1);
    EXPECT_EQ ((int)voices.pending.size(), ChordVoices::maxPending);

    struct Case
    {
        int next, given, after;
    };
    // Ids 0 and -1 already have meanings in a record, so the counter steps over both: after -2
    // comes 1. After the largest int it goes on from the smallest, written as -2147483647 - 1
    // because 2147483648 does not fit an int literal.
    const Case cases[] = {{1, 1, 2}, {-2, -2, 1}, {2147483647, 2147483647, -2147483647 - 1}};
    for (const auto& c : cases)
    {
        ChordVoices v;
        v.nextNoteId = c.next;
        ChordNoteRecord chord;
        scaleChordEmitNoteOn (v, chord, 1, 60, 100.0f, 0, 1, 128, buffer);
        EXPECT_EQ (chord.ids[0], c.given);
        EXPECT_EQ (v.nextNoteId, c.after);
    }
}
