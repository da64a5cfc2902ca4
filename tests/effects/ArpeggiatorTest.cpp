/*
 * Feeds scripted note events to the arpeggiator and compares what comes out with timelines worked
 * out by hand in samples. A test builds the wrapper from a JSON state, then sends one or more
 * blocks through it; held keys, the sounding note and the step clock carry over from block to
 * block, so the order of the calls is part of each scenario. Events compare by position, on/off,
 * note and velocity, which makes the order of events at one sample count too. The last tests look
 * at the state limits, the groove table and real-time behaviour.
 */
#include "effects/processors/ArpeggiatorMidiProcessor.h"
#include "support/realtime/RealtimeChecker.h"

#include "MidiNoteTables.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{
using EffectTest::Note;

struct Arp
{
    // The rate is set first and the pending state is applied last, so the settings are in force
    // before the first block arrives.
    explicit Arp (const juce::String& json)
    {
        p.prepareToPlay (48000.0);
        p.setState (juce::JSON::parse (json));
        p.applyPendingState();
    }

    // Positions in the input and the result count from the start of this block. A test that sends
    // several blocks has to subtract the samples already played.
    std::vector<Note> block (const std::vector<Note>& in, int n, double bpm = 120.0)
    {
        return EffectTest::runNotes (p, in, n, bpm);
    }

    ArpeggiatorMidiProcessor p;
};

// Drops positions, velocities and note-offs, for tests where just the order of the pitches
// matters.
std::vector<int> onNotes (const std::vector<Note>& events)
{
    std::vector<int> out;
    for (const auto& e : events)
        if (e.on)
            out.push_back (e.note);
    return out;
}
} // namespace

// 120 BPM, 1/16 at 48 kHz: 6000 samples a step.
TEST (Arpeggiator, ModesWalkThePatternOverTwoOctaves)
{
    struct Case
    {
        int mode;
        std::vector<int> notes;
    };
    // Keys 60 and 64 over two octaves give the pattern 60, 64, 72, 76. Mode 2 turns round without
    // repeating the end notes, so its cycle is six steps long and the eighth step is 64 again.
    const Case cases[] = {
        {0, {60, 64, 72, 76, 60, 64, 72, 76}},
        {1, {76, 72, 64, 60, 76, 72, 64, 60}},
        {2, {60, 64, 72, 76, 72, 64, 60, 64}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        Arp arp (juce::String (R"({"tempoSync":true,"syncDivision":4,"octaveRange":2,"mode":)") +
                 juce::String (c.mode) + "}");
        // 48000 samples hold exactly eight steps of 6000, at 0 to 42000, hence eight notes in each
        // case.
        const auto out = arp.block ({{0, true, 60, 100}, {0, true, 64, 100}}, 48000);
        EXPECT_EQ (onNotes (out), c.notes);
    }
}

TEST (Arpeggiator, GateFillsTheStepAndNoteOffPrecedesTheNextNoteOn)
{
    Arp arp (R"({"tempoSync":true,"syncDivision":4,"octaveRange":1})");
    // The clock starts with the keys at sample 100, not with the block, so the steps fall at 100,
    // 6100 and 12100. At a full gate the note-off shares its sample with the next note-on and has
    // to come first. The block stops at 12200 with note 60 still sounding.
    const auto out = arp.block ({{100, true, 60, 90}, {100, true, 67, 80}}, 12200);
    EXPECT_EQ (out, (std::vector<Note>{{100, true, 60, 90},
                                       {6100, false, 60, 0},
                                       {6100, true, 67, 80},
                                       {12100, false, 67, 0},
                                       {12100, true, 60, 90}}));
    // Releasing every key ends the note at the release sample.
    EXPECT_EQ (arp.block ({{50, false, 60, 0}, {50, false, 67, 0}}, 512), (std::vector<Note>{{50, false, 60, 0}}));
}

TEST (Arpeggiator, ANewKeyRestartsAtTheLowestNoteOnTheRunningClock)
{
    Arp arp (R"({"tempoSync":true,"syncDivision":4,"octaveRange":1})");
    // Leaves 67 sounding: 64 played at 0 and 67 at 6000, and the block ends 1000 samples into that
    // step.
    auto out = arp.block ({{0, true, 64, 100}, {0, true, 67, 100}}, 7000);
    // The key at local sample 100 neither sounds at once nor moves the clock. It waits for the
    // step at 12000, which is 12000 - 7000 = 5000 in this block, and the pattern 60, 64, 67 begins
    // there from its lowest note.
    out = arp.block ({{100, true, 60, 100}}, 12000); // block starts at 7000; steps at 12000 and 18000
    EXPECT_EQ (out, (std::vector<Note>{
                        {5000, false, 67, 0}, {5000, true, 60, 100}, {11000, false, 60, 0}, {11000, true, 64, 100}}));
}

TEST (Arpeggiator, TempoZeroFallsBackToTheRate)
{
    Arp arp (R"({"tempoSync":true,"rateMs":100,"octaveRange":1})");
    // With a tempo of 0 the step comes from rateMs although tempoSync is on: 100 ms at 48 kHz is
    // 4800 samples.
    const auto out = arp.block ({{0, true, 60, 100}}, 10000, 0.0);
    EXPECT_EQ (out, (std::vector<Note>{{0, true, 60, 100},
                                       {4800, false, 60, 0},
                                       {4800, true, 60, 100},
                                       {9600, false, 60, 0},
                                       {9600, true, 60, 100}}));
}

TEST (Arpeggiator, GrooveRestsAndScales)
{
    // "House Stab": rest, 1/1, rest, 0.9/1 ... with gate scale 0.4.
    Arp arp (R"({"tempoSync":true,"syncDivision":4,"octaveRange":1,"groove":3})");
    // The rest at step 0 leaves the first 6000 samples silent. Step 1 sounds for 0.4 * 6000 = 2400
    // samples, so it ends at 8400; step 3 has velocity 100 * 0.9 = 90. The step at 24000 is
    // already outside the block.
    EXPECT_EQ (
        arp.block ({{0, true, 60, 100}}, 24000),
        (std::vector<Note>{{6000, true, 60, 100}, {8400, false, 60, 0}, {18000, true, 60, 90}, {20400, false, 60, 0}}));

    // "Waltz Pulse" chords every pattern note of both octaves, in three steps.
    Arp waltz (R"({"tempoSync":true,"syncDivision":4,"octaveRange":2,"groove":33})");
    // Velocity and gate are scaled per step: the first gives 110 from a key of 100 and lasts 4620
    // samples, the second gives 70 and lasts 4200. The extra sample in 18001 lets the fourth step
    // in, which shows the groove repeating after three.
    EXPECT_EQ (waltz.block ({{0, true, 60, 100}}, 18001), (std::vector<Note>{{0, true, 60, 110},
                                                                             {0, true, 72, 110},
                                                                             {4620, false, 60, 0},
                                                                             {4620, false, 72, 0},
                                                                             {6000, true, 60, 70},
                                                                             {6000, true, 72, 70},
                                                                             {10200, false, 60, 0},
                                                                             {10200, false, 72, 0},
                                                                             {12000, true, 60, 75},
                                                                             {12000, true, 72, 75},
                                                                             {16200, false, 60, 0},
                                                                             {16200, false, 72, 0},
                                                                             {18000, true, 60, 110},
                                                                             {18000, true, 72, 110}}));
}

TEST (Arpeggiator, HighOctavesPast127AreLeftOut)
{
    Arp arp (R"({"tempoSync":true,"syncDivision":4,"octaveRange":3})");
    // The octaves of 110 are 122 and 134. The last one is above the MIDI range and takes up no
    // step, so the four steps alternate between two notes without a gap.
    EXPECT_EQ (onNotes (arp.block ({{0, true, 110, 100}}, 24000)), (std::vector<int>{110, 122, 110, 122}));
}

TEST (Arpeggiator, RepeatedKeysNeedTheirNoteOffsAndAllNotesOffEndsAtOnce)
{
    Arp arp (R"({"tempoSync":true,"syncDivision":4,"octaveRange":1})");
    arp.block ({{0, true, 60, 100}, {10, true, 60, 100}}, 1000);
    // Key 60 was pressed twice, so one note-off leaves it held. The note's gate runs to sample
    // 6000, beyond the 2000 played so far, so nothing at all comes out.
    EXPECT_EQ (arp.block ({{0, false, 60, 0}}, 1000), std::vector<Note>{});

    juce::MidiBuffer b;
    b.addEvent (juce::MidiMessage::allNotesOff (1), 300);
    // Works on the raw buffer because the result holds a controller message as well as notes.
    arp.p.processMidi (b, 120.0, 0.0, 1000);
    std::vector<std::pair<int, bool>> seen;
    for (const auto meta : b)
        seen.push_back ({meta.samplePosition, meta.getMessage().isNoteOff()});
    // The all-notes-off message itself stays in the buffer and is not a note-off, hence the false;
    // the note-off for the sounding 60 follows it at the same sample.
    EXPECT_EQ (seen, (std::vector<std::pair<int, bool>>{{300, false}, {300, true}}));
}

TEST (Arpeggiator, ZeroSampleBlockLeavesTheBufferAlone)
{
    Arp arp ("{}");
    // With no samples to play, the key passes through unchanged instead of being taken into the
    // pattern.
    EXPECT_EQ (arp.block ({{0, true, 60, 100}}, 0), (std::vector<Note>{{0, true, 60, 100}}));
}

TEST (Arpeggiator, ModeChangeLoopWrapAndResetLeaveNothingHanging)
{
    Arp arp (R"({"tempoSync":true,"syncDivision":4,"octaveRange":1})");
    TransportInfo t;
    t.playing = true;
    t.beatPosition = 3.5;
    arp.p.setTransportInfo (t);
    arp.block ({{0, true, 60, 100}, {0, true, 64, 100}}, 1000);

    // A new mode keeps the clock: the sounding note ends at its gate.
    arp.p.setState (juce::JSON::parse (R"({"tempoSync":true,"syncDivision":4,"octaveRange":1,"mode":1})"));
    // The first block used 1000 samples of the step, so the gate ends at 6000 - 1000 = 5000 here.
    EXPECT_EQ (arp.block ({}, 6000), (std::vector<Note>{{5000, false, 60, 0}, {5000, true, 64, 100}}));

    // The loop wraps: the sounding note ends first and the phrase starts again.
    t.beatPosition = 0.0;
    arp.p.setTransportInfo (t);
    // The position went back from 3.5 to 0. The phrase starts on sample 0 without waiting for the
    // old step to end, and in mode 1 its first note is the top one, 64.
    EXPECT_EQ (arp.block ({}, 100), (std::vector<Note>{{0, false, 64, 0}, {0, true, 64, 100}}));

    arp.p.reset();
    // The note-off owed after a reset is delivered in the next block. No note-on follows it, so
    // the keys held before the reset no longer play.
    EXPECT_EQ (arp.block ({}, 100), (std::vector<Note>{{0, false, 64, 0}}));
    EXPECT_EQ (arp.p.soundingNoteCount(), 0);
}

TEST (Arpeggiator, StateIsLimited)
{
    const auto s = ArpeggiatorMidiState::fromVar (
        juce::JSON::parse (R"({"mode":9,"rateMs":5,"tempoSync":false,"syncDivision":-2,"octaveRange":0,"groove":40})"));
    // Numbers outside their range move to the nearest limit, such as groove 40 to 36. The
    // comparison is on text, so the order of the properties and the way numbers are printed count
    // too.
    EXPECT_EQ (juce::JSON::toString (s.toVar(), true),
               R"({"mode": 3, "rateMs": 10.0, "tempoSync": false, "syncDivision": 0, "octaveRange": 1, "groove": 36})");
}

TEST (Arpeggiator, GrooveTableShapes)
{
    // Has to stop the test on failure, since the lines below dereference templates unchecked.
    ASSERT_NE (arpGrooveTemplate (1), nullptr);
    EXPECT_STREQ (arpGrooveTemplate (1)->name, "Trance Gate");
    EXPECT_EQ (arpGrooveTemplate (33)->stepCount, 3);
    EXPECT_EQ (arpGrooveTemplate (12)->stepCount, 6);
    EXPECT_FLOAT_EQ (arpGrooveTemplate (5)->steps[0].gateScale, 1.6f);
    EXPECT_FALSE (arpGrooveTemplate (36)->steps[11].on);
    // Valid numbers start at 1; 0 and anything past the last template give a null pointer.
    EXPECT_EQ (arpGrooveTemplate (0), nullptr);
    EXPECT_EQ (arpGrooveTemplate (37), nullptr);
    for (int g = 1; g <= arpGrooveCount; ++g)
        EXPECT_GE (arpGrooveTemplate (g)->stepCount, 3) << g;
}

TEST (Arpeggiator, ProcessMidiNeitherAllocatesNorLocks)
{
    Arp arp (R"({"tempoSync":true,"syncDivision":5,"octaveRange":4,"groove":1,"mode":3})");
    std::vector<juce::MidiBuffer> inputs (50);
    for (int i = 0; i < 50; ++i)
    {
        // Room is reserved before the checker is armed, so that events added during processing
        // need not grow the buffer.
        inputs[(size_t)i].ensureSize (8192);
        for (int k = 0; k < 6; ++k)
            inputs[(size_t)i].addEvent (i % 2 == 0
                                            ? juce::MidiMessage::noteOn (1 + k % 3, 48 + k * 5 + i % 7, (juce::uint8)90)
                                            : juce::MidiMessage::noteOff (1 + k % 3, 48 + k * 5 + (i - 1) % 7),
                                        k * 40);
    }
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (auto& b : inputs)
        {
            arp.p.applyPendingState();
            arp.p.processMidi (b, 128.0, 0.0, 2048);
        }
        // Read while the checker still exists; the expectation waits until its scope has closed,
        // because building a failure message may allocate.
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}
