/*
 * Checks the MIDI effects by writing blocks of events as short tables and comparing what comes out
 * with another table. The helpers turn a table into a buffer, take in pending state, process one
 * block and turn the buffer back into a table. Calls to run on one processor are consecutive
 * blocks, so held notes, delayed events and random sequences carry over between them. Positions
 * count from the start of their own block. Further tests cover state limits, velocity tables and
 * the real-time behaviour of processMidi.
 */
#include "effects/framework/NoteHash.h"
#include "effects/processors/HumanizerMidiProcessor.h"
#include "effects/processors/PitchMidiProcessor.h"
#include "effects/processors/VelocityCurveMidiProcessor.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace
{
// One event as the tables below write it: position, kind ('+' on, '-' off,
// 'c' controller, 'a' aftertouch), channel, note, velocity or value.
struct Ev
{
    int pos;
    char kind;
    int channel;
    int note;
    int value;

    // Compares all five fields, so a wrong position or channel fails a test as surely as a wrong
    // note.
    bool operator== (const Ev& o) const
    {
        return std::tie (pos, kind, channel, note, value) == std::tie (o.pos, o.kind, o.channel, o.note, o.value);
    }
};

// Lets gtest print an Ev in readable form when two tables differ; it has to be in the same
// namespace as Ev to be found.
std::ostream& operator<< (std::ostream& os, const Ev& e)
{
    return os << "{" << e.pos << " " << e.kind << " ch" << e.channel << " n" << e.note << " v" << e.value << "}";
}

juce::MidiBuffer makeBuffer (const std::vector<Ev>& events)
{
    juce::MidiBuffer b;
    b.ensureSize (8192);
    for (const auto& e : events)
    {
        juce::MidiMessage m;
        if (e.kind == '+')
            m = juce::MidiMessage::noteOn (e.channel, e.note, (juce::uint8)e.value);
        else if (e.kind == '-')
            m = juce::MidiMessage::noteOff (e.channel, e.note);
        else if (e.kind == 'a')
            m = juce::MidiMessage::aftertouchChange (e.channel, e.note, e.value);
        else
            m = juce::MidiMessage::controllerEvent (e.channel, e.note, e.value);
        // The buffer sorts by position and keeps the order of adding for equal positions, so the
        // order of a table matters only among events at the same sample.
        b.addEvent (m, e.pos);
    }
    return b;
}

std::vector<Ev> events (const juce::MidiBuffer& b)
{
    std::vector<Ev> out;
    for (const auto meta : b)
    {
        // JUCE reads a note-on with velocity 0 as a note-off, so it would show up as '-'. Release
        // velocities are written as 0, and messages of other kinds are left out.
        const auto m = meta.getMessage();
        if (m.isNoteOn())
            out.push_back ({meta.samplePosition, '+', m.getChannel(), m.getNoteNumber(), m.getVelocity()});
        else if (m.isNoteOff())
            out.push_back ({meta.samplePosition, '-', m.getChannel(), m.getNoteNumber(), 0});
        else if (m.isAftertouch())
            out.push_back ({meta.samplePosition, 'a', m.getChannel(), m.getNoteNumber(), m.getAfterTouchValue()});
        else if (m.isController())
            out.push_back ({meta.samplePosition, 'c', m.getChannel(), m.getControllerNumber(), m.getControllerValue()});
    }
    return out;
}

// Processes one block of n samples. Pending state is applied first, so a setState made between two
// calls takes effect from the first event of the next one.
std::vector<Ev> run (InternalMidiEffectProcessor& p, const std::vector<Ev>& in, int n = 512)
{
    auto b = makeBuffer (in);
    p.applyPendingState();
    p.processMidi (b, 120.0, 0.0, n);
    return events (b);
}

// Prepares the processor, then sets its state and applies it at once. The default rate makes 1 ms
// equal to 48 samples, which the timing tests below count on.
template <typename P> void configure (P& p, const juce::String& json, double rate = 48000.0)
{
    p.prepareToPlay (rate);
    p.setState (juce::JSON::parse (json));
    p.applyPendingState();
}

TransportInfo playingAt (double beat, bool playing = true)
{
    TransportInfo t;
    t.playing = playing;
    t.beatPosition = beat;
    return t;
}
} // namespace

TEST (MajorScaleSteps, ConvertToSemitones)
{
    // Seven steps make an octave, so 9 steps are 12 + 4 = 16 semitones. Negative steps mirror the
    // positive ones: -9 gives -16, where walking down the major scale from its root would give
    // -15.
    const std::pair<int, int> table[] = {{0, 0},  {1, 2},  {2, 4},   {3, 5},   {6, 11},
                                         {7, 12}, {9, 16}, {-3, -5}, {-9, -16}};
    for (const auto& [steps, semis] : table)
        EXPECT_EQ (majorScaleStepsToSemitones (steps), semis) << steps;
}

TEST (PitchMidiEffect, NoteOffsReachTheNoteTheirNoteOnBecame)
{
    PitchMidiProcessor p;
    // Note 60 becomes 72, and its aftertouch follows it. Note 120 would become 132, above the MIDI
    // limit of 127, so it is dropped.
    configure (p, R"({"mode":0,"semitones":12})");
    EXPECT_EQ (run (p, {{10, '+', 1, 60, 100}, {20, '+', 1, 120, 90}, {30, 'a', 1, 60, 50}}),
               (std::vector<Ev>{{10, '+', 1, 72, 100}, {30, 'a', 1, 72, 50}}));

    // The setting changes while both notes are held.
    p.setState (juce::JSON::parse (R"({"mode":0,"semitones":0})"));
    // The note-off for 60 still goes to 72, the note that is sounding, although the shift is now
    // 0. The one for 120 vanishes because its note-on never went out. Only the new note 64 uses
    // the new setting.
    EXPECT_EQ (run (p, {{5, '-', 1, 60, 0}, {6, '-', 1, 120, 0}, {7, '+', 1, 64, 80}}),
               (std::vector<Ev>{{5, '-', 1, 72, 0}, {7, '+', 1, 64, 80}}));
}

TEST (PitchMidiEffect, ScaleDegreeModeCountsMajorSteps)
{
    PitchMidiProcessor p;
    // Two scale steps are 4 semitones, so 60 becomes 64.
    configure (p, R"({"mode":1,"scaleDegrees":2})");
    EXPECT_EQ (run (p, {{0, '+', 3, 60, 100}, {1, '-', 3, 60, 0}}),
               (std::vector<Ev>{{0, '+', 3, 64, 100}, {1, '-', 3, 64, 0}}));
    // Nine steps down are 16 semitones, so 60 becomes 44.
    p.setState (juce::JSON::parse (R"({"mode":1,"scaleDegrees":-9})"));
    EXPECT_EQ (run (p, {{0, '+', 3, 60, 100}}), (std::vector<Ev>{{0, '+', 3, 44, 100}}));
}

TEST (PitchMidiEffect, AllNotesOffForgetsOnlyItsChannel)
{
    PitchMidiProcessor p;
    configure (p, R"({"semitones":5})");
    run (p, {{0, '+', 1, 60, 100}, {0, '+', 2, 60, 100}});
    p.setState (juce::JSON::parse (R"({"semitones":0})"));
    // Controller 123 on channel 2 clears the memory of that channel, so its note-off takes the
    // current shift of 0 and stays 60. Channel 1 still remembers 65. The controller itself is
    // passed on.
    EXPECT_EQ (run (p, {{0, 'c', 2, 123, 0}, {1, '-', 2, 60, 0}, {2, '-', 1, 60, 0}}),
               (std::vector<Ev>{{0, 'c', 2, 123, 0}, {1, '-', 2, 60, 0}, {2, '-', 1, 65, 0}}));
}

// Every way an effect can lose track of its notes ends them instead.
TEST (PitchMidiEffect, ReleasesItsNotesOnResetStopLoopAndBypass)
{
    struct Case
    {
        const char* name;
        std::function<void (PitchMidiProcessor&, juce::MidiBuffer&)> interrupt;
    };
    const Case cases[] = {
        {"reset", [] (PitchMidiProcessor& p, juce::MidiBuffer&) { p.reset(); }},
        {"stop", [] (PitchMidiProcessor& p, juce::MidiBuffer&) { p.setTransportInfo (playingAt (8.0, false)); }},
        {"loop", [] (PitchMidiProcessor& p, juce::MidiBuffer&) { p.setTransportInfo (playingAt (0.0)); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PitchMidiProcessor p;
        configure (p, R"({"semitones":7})");
        // The starting point for the cases: the stop case ends play at beat 8.0, and the loop case
        // jumps back to 0.0 while still playing.
        p.setTransportInfo (playingAt (7.5));
        // Note 62 is already ended here, so only 67, the shifted 60, is left to release.
        run (p, {{3, '+', 1, 60, 100}, {4, '+', 1, 62, 90}, {5, '-', 1, 62, 0}});
        EXPECT_EQ (p.soundingNoteCount(), 1);
        juce::MidiBuffer unused;
        c.interrupt (p, unused);
        // The release comes first, then the new block's own events.
        EXPECT_EQ (run (p, {{0, '+', 1, 50, 70}}), (std::vector<Ev>{{0, '-', 1, 67, 0}, {0, '+', 1, 57, 70}}));
        // The old note-off that follows no longer ends anything twice.
        EXPECT_EQ (p.soundingNoteCount(), 1);
    }

    // Two equal note-ons need two note-offs, so the processor has to count them and not just mark
    // the note as held. The release uses the position it is given, 17, and leaves nothing for the
    // next block.
    PitchMidiProcessor p;
    configure (p, R"({"semitones":-12})");
    run (p, {{3, '+', 4, 60, 100}, {3, '+', 4, 60, 100}});
    juce::MidiBuffer out;
    p.releaseSoundingNotes (out, 17);
    EXPECT_EQ (events (out), (std::vector<Ev>{{17, '-', 4, 48, 0}, {17, '-', 4, 48, 0}}));
    EXPECT_EQ (run (p, {}), std::vector<Ev>{});
}

TEST (RandomMidiEffect, MovesWithinTheIntervalAndEndsTheMovedNote)
{
    struct Case
    {
        const char* json;
        std::set<int> allowed;
    };
    // In scale mode an interval of 1 is one major step, 2 semitones either way. Even at a
    // probability of 100 a move of 0 is possible.
    const Case cases[] = {
        {R"({"probability":0,"interval":12,"scaleMode":false})", {0}},
        {R"({"probability":100,"interval":1,"scaleMode":false})", {-1, 0, 1}},
        {R"({"probability":100,"interval":1,"scaleMode":true})", {-2, 0, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        RandomMidiProcessor p;
        configure (p, c.json);
        std::set<int> seen;
        // On and off come in separate blocks, so the note-off can find the moved note only if the
        // processor remembers it.
        for (int i = 0; i < 60; ++i)
        {
            const auto on = run (p, {{0, '+', 1, 60, 100}});
            ASSERT_EQ (on.size(), 1u);
            seen.insert (on[0].note - 60);
            const auto off = run (p, {{0, '-', 1, 60, 0}});
            ASSERT_EQ (off.size(), 1u);
            EXPECT_EQ (off[0].note, on[0].note);
        }
        // The sets must be equal, so each allowed move has to turn up at least once in the 60
        // rounds, and no other.
        EXPECT_EQ (seen, c.allowed);
    }
}

TEST (RandomMidiEffect, ReplaysTheSameMovesAfterReset)
{
    RandomMidiProcessor p;
    configure (p, R"({"probability":50,"interval":24,"scaleMode":false})");
    std::vector<Ev> notes;
    for (int k = 40; k < 70; ++k)
        notes.push_back ({k - 40, '+', 1 + k % 3, k, 100});
    // No note-offs are sent, so notes are still held when the reset comes.
    const auto first = run (p, notes);
    p.reset();
    // Without this empty block the releases would land at the head of the second pass and the
    // comparison would fail.
    run (p, {}); // takes the release of the first pass
    EXPECT_EQ (run (p, notes), first);
    int moved = 0;
    for (size_t i = 0; i < first.size(); ++i)
        moved += first[i].note != notes[i].note ? 1 : 0;
    // Two passes in which nothing moved would also be equal, so more than 5 of the 30 notes must
    // have changed.
    EXPECT_GT (moved, 5);
}

TEST (HumanizerMidiEffect, ZeroAmountsPassEverythingUntouched)
{
    HumanizerMidiProcessor p;
    configure (p, "{}");
    // The note-on and the controller share position 0, so their order is checked as well.
    const std::vector<Ev> in{{0, '+', 1, 60, 100}, {0, 'c', 1, 7, 64}, {100, '-', 1, 60, 0}, {300, '+', 2, 61, 3}};
    EXPECT_EQ (run (p, in), in);
}

TEST (HumanizerMidiEffect, TimingShiftDelaysNotesAcrossBlocks)
{
    HumanizerMidiProcessor p;
    configure (p, R"({"timingShift":10})"); // 480 samples at 48 kHz
    // The events at 10 and 20 go out at 490 and 500, inside the block of 512. The one at 500 is
    // due at 980, so it waits.
    EXPECT_EQ (run (p, {{10, '+', 1, 60, 100}, {20, '-', 1, 60, 0}, {500, '+', 1, 62, 90}}),
               (std::vector<Ev>{{490, '+', 1, 60, 100}, {500, '-', 1, 60, 0}}));
    // Sample 980 is position 980 - 512 = 468 of the second block.
    EXPECT_EQ (run (p, {}), (std::vector<Ev>{{468, '+', 1, 62, 90}}));
}

TEST (HumanizerMidiEffect, LengthShiftMovesOnlyNoteOffs)
{
    HumanizerMidiProcessor p;
    configure (p, R"({"lengthShift":100})"); // 4800 samples
    // The note-on keeps its position; only the note-off is held back, to 20 + 4800 = 4820.
    EXPECT_EQ (run (p, {{10, '+', 1, 60, 100}, {20, '-', 1, 60, 0}}), (std::vector<Ev>{{10, '+', 1, 60, 100}}));
    for (int block = 1; block < 9; ++block)
        EXPECT_EQ (run (p, {}), std::vector<Ev>{});
    // Nine blocks, 4608 samples, have gone by, so the note-off falls at position 212 of the tenth.
    EXPECT_EQ (run (p, {}), (std::vector<Ev>{{4820 - 9 * 512, '-', 1, 60, 0}}));
}

TEST (HumanizerMidiEffect, VelocityLimits)
{
    HumanizerMidiProcessor p;
    configure (p, R"({"velocityShift":-64})");
    // 40 - 64 is below zero and is raised to 1, not 0, since a note-on with velocity 0 would count
    // as a note-off.
    EXPECT_EQ (run (p, {{0, '+', 1, 60, 40}}), (std::vector<Ev>{{0, '+', 1, 60, 1}}));

    configure (p, R"({"velocityAmount":100})");
    for (int i = 0; i < 100; ++i)
    {
        const auto out = run (p, {{0, '+', 1, 30 + i % 50, 50}, {1, '-', 1, 30 + i % 50, 0}});
        ASSERT_EQ (out.size(), 2u);
        // From velocity 50 an amount of 100 may move the value by 50 either way, and the lower end
        // is again raised to 1.
        EXPECT_GE (out[0].value, 1);
        EXPECT_LE (out[0].value, 100);
    }
}

TEST (HumanizerMidiEffect, SameSeedSameOutputOtherSeedOther)
{
    std::vector<Ev> notes;
    for (int i = 0; i < 16; ++i)
    {
        notes.push_back ({i * 20, '+', 1, 48 + i, 90});
        notes.push_back ({i * 20 + 10, '-', 1, 48 + i, 0});
    }
    // Renders one block with the notes and eight empty ones, 4608 samples in all, so that the
    // delayed events come out too. Positions are made absolute by adding 512 for each block gone
    // by.
    auto render = [&] (HumanizerMidiProcessor& p)
    {
        std::vector<Ev> all = run (p, notes, 512);
        for (int b = 0; b < 8; ++b)
            for (auto e : run (p, {}, 512))
                all.push_back ({e.pos + 512 * (b + 1), e.kind, e.channel, e.note, e.value});
        return all;
    };
    const char* json = R"({"timingAmount":20,"velocityAmount":50,"lengthAmount":30,"seed":7})";
    HumanizerMidiProcessor a, b, c;
    configure (a, json);
    configure (b, json);
    configure (c, R"({"timingAmount":20,"velocityAmount":50,"lengthAmount":30,"seed":8})");
    const auto first = render (a);
    // Sixteen note-ons and sixteen note-offs: the nine blocks must give back each event, with none
    // lost or still queued.
    EXPECT_EQ (first.size(), 32u);
    EXPECT_EQ (render (b), first);
    EXPECT_NE (render (c), first);
    // A reset takes the random sequence back to the start of its seed. The empty block takes any
    // release first, so that it cannot mix with the new render.
    a.reset();
    run (a, {});
    EXPECT_EQ (render (a), first);
}

TEST (HumanizerMidiEffect, AllNotesOffDropsNoteOnsDelayedPastIt)
{
    HumanizerMidiProcessor p;
    configure (p, R"({"timingShift":2})"); // 96 samples
    // The controller is not delayed. On channel 1 the note due at 10 + 96 = 106 lies behind it and
    // is dropped, or it would sound after all notes were told to stop. Channel 2 keeps its note.
    EXPECT_EQ (run (p, {{10, '+', 1, 60, 100}, {10, '+', 2, 60, 100}, {50, 'c', 1, 123, 0}}),
               (std::vector<Ev>{{50, 'c', 1, 123, 0}, {106, '+', 2, 60, 100}}));
}

TEST (HumanizerMidiEffect, ResetEndsSoundingNotesAndDropsQueuedOnes)
{
    HumanizerMidiProcessor p;
    configure (p, R"({"timingShift":5})"); // 240 samples
    // Note 60 goes out at 240 and is sounding at the reset. Note 61 is due at 400 + 240 = 640,
    // past this block, so it is the one event in the queue.
    run (p, {{0, '+', 1, 60, 100}, {400, '+', 1, 61, 100}});
    EXPECT_EQ (p.queuedEventCount(), 1);
    p.reset();
    // Note 60 gets its release at position 0. Note 61 had not sounded yet, so it disappears
    // without a note-on or a note-off.
    EXPECT_EQ (run (p, {}), (std::vector<Ev>{{0, '-', 1, 60, 0}}));
    EXPECT_EQ (run (p, {}), std::vector<Ev>{});
}

TEST (HumanizerMidiEffect, StateIsLimitedAndRoundTrips)
{
    const auto s = HumanizerMidiState::fromVar (juce::JSON::parse (
        R"({"timingAmount":5000,"timingShift":-3,"velocityAmount":150,"velocityShift":-90,"lengthAmount":12.5,"seed":150})"));
    // The exact text also fixes the key order and the number types: velocityShift and seed are
    // whole numbers, the rest have decimals. The missing lengthShift is written with its default.
    EXPECT_EQ (
        juce::JSON::toString (s.toVar(), true),
        R"({"timingAmount": 1000.0, "timingShift": 0.0, "velocityAmount": 100.0, "velocityShift": -64, "lengthAmount": 12.5, "lengthShift": 0.0, "seed": 99})");
    // Values already within their limits must come through a second trip unchanged.
    const auto again = HumanizerMidiState::fromVar (s.toVar());
    EXPECT_EQ (juce::JSON::toString (again.toVar()), juce::JSON::toString (s.toVar()));
}

TEST (PitchAndRandomStates, AreLimited)
{
    const auto p = PitchMidiState::fromVar (juce::JSON::parse (R"({"mode":7,"semitones":300,"scaleDegrees":-31})"));
    // An unknown mode goes back to 0, while numbers are cut to the nearest limit: 300 to 128 and
    // -31 to -30.
    EXPECT_EQ (juce::JSON::toString (p.toVar(), true), R"({"mode": 0, "semitones": 128, "scaleDegrees": -30})");
    const auto r = RandomMidiState::fromVar (juce::JSON::parse (R"({"probability":-5,"interval":0})"));
    EXPECT_EQ (juce::JSON::toString (r.toVar(), true), R"({"probability": 0.0, "interval": 1, "scaleMode": true})");
}

TEST (VelocityCurve, TablesOfChosenCurves)
{
    VelocityCurveMidiState defaults;
    const auto identity = buildVelocityCurveTable (defaults.nodeX, defaults.nodeY);
    for (int v = 0; v < 128; ++v)
        EXPECT_EQ (identity[(size_t)v], v);

    // A curve at zero gives 1 for each played velocity, so that no note-on turns into a note-off.
    // Only entry 0 stays 0.
    const auto flat = buildVelocityCurveTable (defaults.nodeX, {0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ (flat[0], 0);
    EXPECT_EQ (flat[1], 1);
    EXPECT_EQ (flat[127], 1);

    const auto falling = buildVelocityCurveTable (defaults.nodeX, {1.0f, 0.66f, 0.33f, 0.0f});
    EXPECT_EQ (falling[1], 126);
    EXPECT_EQ (falling[64], 62);
    EXPECT_EQ (falling[127], 1);
    // The loop starts at 2 and so compares with entry 1 at the earliest; entry 0 is kept out
    // because it does not follow the curve.
    for (int v = 2; v < 128; ++v)
        EXPECT_LE (falling[(size_t)v], falling[(size_t)v - 1]) << v;

    // A steep rise then a plateau: monotone cubic, no overshoot above the plateau.
    const auto knee = buildVelocityCurveTable ({0.0f, 0.1f, 0.2f, 1.0f}, {0.0f, 0.9f, 1.0f, 1.0f});
    for (int v = 2; v < 128; ++v)
        EXPECT_GE (knee[(size_t)v], knee[(size_t)v - 1]) << v;
}

TEST (VelocityCurve, StateReadingRules)
{
    // Four nodes at 0 are pushed apart by at least 0.005, and the last is fixed at 1, so no two
    // nodes share an x. Each y is limited to 0 to 1.
    auto s = VelocityCurveMidiState::fromVar (juce::JSON::parse (R"({"nodeX":[0,0,0,0],"nodeY":[0,2,0.5,-1]})"));
    EXPECT_FLOAT_EQ (s.nodeX[1], 0.005f);
    EXPECT_FLOAT_EQ (s.nodeX[2], 0.01f);
    EXPECT_FLOAT_EQ (s.nodeX[3], 1.0f);
    EXPECT_FLOAT_EQ (s.nodeY[1], 1.0f);
    EXPECT_FLOAT_EQ (s.nodeY[3], 0.0f);

    // With three x values for four nodes the whole curve is refused: nodeY[0] is back at its
    // default 0 although 1 was sent.
    s = VelocityCurveMidiState::fromVar (juce::JSON::parse (R"({"nodeX":[0,0.5,1],"nodeY":[1,1,1,1]})"));
    EXPECT_FLOAT_EQ (s.nodeY[0], 0.0f);
    EXPECT_FLOAT_EQ (s.nodeX[1], 1.0f / 3.0f);
}

TEST (VelocityCurve, MapsNoteOnsOnlyAndRemembersPlayedVelocities)
{
    VelocityCurveMidiProcessor p;
    configure (p, R"({"nodeX":[0,0.333,0.667,1],"nodeY":[0,0,0,0]})");
    EXPECT_EQ (run (p, {{0, '+', 1, 60, 100}, {1, '-', 1, 60, 0}, {2, 'c', 1, 1, 5}}),
               (std::vector<Ev>{{0, '+', 1, 60, 1}, {1, '-', 1, 60, 0}, {2, 'c', 1, 1, 5}}));
    EXPECT_EQ (p.getRecentCount(), 1u);
    // The memory holds 100, the velocity as played, not the 1 that went out. Note-offs and
    // controllers are not counted.
    EXPECT_EQ (p.getRecentVelocity (0), 100);
}

// The editor takes what it has not seen, oldest first, at most the newest 32.
TEST (VelocityCurve, RecentVelocitiesAreTakenNewestThirtyTwoAtMost)
{
    // Note i has velocity 1 + i, so each value taken below tells which note it came from.
    VelocityCurveMidiProcessor p;
    configure (p, R"({"nodeX":[0,0.333,0.667,1],"nodeY":[0,0.333,0.667,1]})");
    std::vector<Ev> notes;
    for (int i = 0; i < 40; ++i)
        notes.push_back ({i * 2, '+', 1, 30 + i, 1 + i});
    run (p, notes);
    // The caller keeps this count of velocities already seen, and each call moves it on. It goes
    // from 0 to 40, past the first 8 notes, which are skipped for good.
    std::uint32_t seen = 0;
    std::array<std::uint8_t, 32> out{};
    ASSERT_EQ (p.takeRecentVelocities (seen, out), 32);
    EXPECT_EQ (seen, 40u);
    EXPECT_EQ (out[0], 9);   // the ninth note, the oldest of the newest 32
    EXPECT_EQ (out[31], 40); // the last one
    EXPECT_EQ (p.takeRecentVelocities (seen, out), 0);
    run (p, {{0, '+', 1, 60, 77}, {3, '+', 1, 61, 78}});
    ASSERT_EQ (p.takeRecentVelocities (seen, out), 2);
    EXPECT_EQ (out[0], 77);
    EXPECT_EQ (out[1], 78);
}

TEST (MidiMonitorState, ReadingRules)
{
    const auto s = MidiMonitorState::fromVar (
        juce::JSON::parse (R"({"mode":3,"keyboardZoom":12,"keyboardFirstVisibleNote":-4,"previewOutputChannel":0})"));
    EXPECT_EQ (s.mode, 1);
    EXPECT_FLOAT_EQ (s.keyboardZoom, 8.0f);
    EXPECT_EQ (s.keyboardFirstVisibleNote, 0);
    EXPECT_EQ (s.previewOutputChannel, 1);
    // The input has no id, so reading it makes a new one of 32 lowercase hex digits.
    EXPECT_EQ (s.instanceId.length(), 32);
    EXPECT_TRUE (s.instanceId.containsOnly ("0123456789abcdef"));
    // A stored id is kept when read back, while each read without one makes another.
    const auto kept = MidiMonitorState::fromVar (s.toVar());
    EXPECT_EQ (kept.instanceId, s.instanceId);
    EXPECT_NE (MidiMonitorState::fromVar (juce::var()).instanceId, s.instanceId);

    // A new processor has an id before any state has been set.
    MidiMonitorMidiProcessor fresh;
    EXPECT_EQ (fresh.getState()["instanceId"].toString().length(), 32);
}

TEST (MidiEffects, ProcessMidiNeitherAllocatesNorLocks)
{
    PitchMidiProcessor pitch;
    RandomMidiProcessor random;
    HumanizerMidiProcessor humanizer;
    VelocityCurveMidiProcessor velocity;
    configure (pitch, R"({"semitones":3})");
    configure (random, R"({"probability":80})");
    configure (humanizer, R"({"timingAmount":30,"lengthAmount":50,"velocityAmount":20,"seed":3})");
    configure (velocity, R"({"nodeX":[0,0.2,0.5,1],"nodeY":[0,0.5,0.8,1]})");
    InternalMidiEffectProcessor* all[] = {&pitch, &random, &humanizer, &velocity};

    std::vector<Ev> notes;
    for (int i = 0; i < 24; ++i)
    {
        notes.push_back ({i * 10, '+', 1 + i % 4, 40 + i, 100});
        // This names note 40 + (i + 20) % 24 on a channel other than the one its note-on uses: for
        // i = 0, note 60 goes on at channel 1 and off at channel 4. The notes therefore stay held
        // into later blocks, which gives the releases below something to end.
        notes.push_back ({i * 10 + 5, '-', 1 + (i + 3) % 4, 40 + (i + 20) % 24, 0});
    }
    notes.push_back ({300, 'c', 2, 123, 0});
    // The buffers are built before the checker is armed, because making them allocates. Each one
    // passes through the four effects in turn, so a later effect gets the output of the one
    // before.
    std::vector<juce::MidiBuffer> inputs;
    for (int b = 0; b < 40; ++b)
        inputs.push_back (makeBuffer (notes));
    juce::MidiBuffer released;
    released.ensureSize (8192);

    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int b = 0; b < 40; ++b)
            for (auto* p : all)
            {
                auto& buffer = inputs[(size_t)b];
                // The beat drops to 0.0 in every tenth block, so the release after a loop is also
                // run under the checker.
                p->setTransportInfo (playingAt (b % 10 == 9 ? 0.0 : b * 0.1));
                p->applyPendingState();
                p->processMidi (buffer, 120.0, 0.0, 512);
                // Once, in the middle of the run, each effect is asked to release its notes into a
                // buffer whose space was set aside beforehand.
                if (b == 20)
                {
                    released.clear();
                    p->releaseSoundingNotes (released, 0);
                }
            }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}
