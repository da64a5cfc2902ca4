/*
 * Feeds the automation writer hand-made beats and millisecond stamps, so the timing of passes is
 * checked without a clock or a shell. A mode other than Read has to be set first; values then open
 * a pass for their target or extend it. A pass is closed by the idle check, a transport stop, a
 * mode change, a jump back or commitAll, and its result arrives through onCommit. The set of
 * targets being written arrives separately through onWriteMaskChanged, and the fixture gathers
 * both in the order they come.
 */
#include "shell/AutomationWriteEngine.h"

#include <gtest/gtest.h>

using Virodad::AutomationWriteEngine;

namespace
{
struct Recorder : ::testing::Test
{
    AutomationWriteEngine engine;
    std::vector<AutomationWriteEngine::Commit> commits;
    // Each entry is the full set of targets at that moment, not a difference, so an empty one
    // means that nothing is being written any more.
    std::vector<std::vector<Virodad::AutomationWriteMask::Entry>> masks;

    void SetUp() override
    {
        engine.onCommit = [this] (const AutomationWriteEngine::Commit& c) { commits.push_back (c); };
        engine.onWriteMaskChanged = [this] (std::vector<Virodad::AutomationWriteMask::Entry> m) { masks.push_back (m); };
    }

    // The track index is fixed at 2 and the track id defaults to 7. Without a resolver the index
    // is reported as given; with one, the index looked up from the id takes its place.
    void value (double beat, float v, juce::uint32 ms = 1000, const char* id = "volume", juce::int64 trackId = 7)
    {
        engine.recordValue (2, id, beat, v, ms, trackId);
    }
};
} // namespace

TEST_F (Recorder, TouchPassStartsAtItsFirstValueAndEndsWhenIdle)
{
    engine.setMode (AutomationWriteEngine::touchMode);
    value (2.0, 0.3f, 1000);
    value (2.5, 0.6f, 1100);
    ASSERT_EQ (masks.size(), 1u); // the mask gains the target once
    EXPECT_EQ (masks[0].size(), 1u);
    EXPECT_EQ (masks[0][0].id, "volume");
    EXPECT_EQ (masks[0][0].trackIndex, 2);

    // Idle time counts from the last value, at 1100, not from the start of the pass: 1549 gives
    // 449 ms and 1550 gives 450, which is enough. The committed end is the last value's beat, 2.5,
    // however late the check comes.
    engine.commitIdleTouches (1549); // 449 ms: stays
    EXPECT_TRUE (commits.empty());
    engine.commitIdleTouches (1550);
    ASSERT_EQ (commits.size(), 1u);
    EXPECT_DOUBLE_EQ (commits[0].startBeat, 2.0);
    EXPECT_DOUBLE_EQ (commits[0].endBeat, 2.5);
    EXPECT_EQ (commits[0].points.size(), 2u);
    ASSERT_EQ (masks.size(), 2u);
    EXPECT_TRUE (masks[1].empty());
}

TEST_F (Recorder, IdleAgeSurvivesTheCounterWrapping)
{
    engine.setMode (AutomationWriteEngine::touchMode);
    // This stamp lies 256 ms before the 32-bit counter wraps. 0xC1 is 193, so the age is 256 + 193
    // = 449 ms, and one more reaches the limit. A signed or plain "now is later" comparison would
    // fail here.
    value (1.0, 0.5f, 0xFFFFFF00u);
    engine.commitIdleTouches (0x000000C1u); // 449 ms, past the wrap
    EXPECT_TRUE (commits.empty());
    engine.commitIdleTouches (0x000000C2u); // 450 ms
    EXPECT_EQ (commits.size(), 1u);
}

TEST_F (Recorder, ThinningThresholds)
{
    engine.setMode (AutomationWriteEngine::latchMode);
    value (2.0, 0.5f);
    // 1/240 beat is about 0.00417, so 2.002 and 2.004 fall inside the gap after the point at 2.0,
    // while 2.005 lies outside it.
    value (2.002, 0.5f);
    value (2.004, 0.5f);
    value (2.005, 0.5f); // not below 1/240 beat after the last point
    value (3.0, 0.2f);
    // 1/960 beat is about 0.00104. At a distance of 0.0005 the point keeps its beat, 3.0, and
    // takes the new value, yet the end of the pass still moves on to 3.0005.
    value (3.0005, 0.9f); // within 1/960: replaces the value
    // A negative beat closes the passes where their last values left them; even in Latch nothing
    // is held on to a later beat.
    engine.commitAll (-1.0);
    ASSERT_EQ (commits.size(), 1u);
    const auto& points = commits[0].points;
    ASSERT_GE (points.size(), 2u);
    EXPECT_DOUBLE_EQ (points.front().beatPosition, 2.0);
    EXPECT_DOUBLE_EQ (points.back().beatPosition, 3.0);
    EXPECT_FLOAT_EQ (points.back().value, 0.9f);
    EXPECT_DOUBLE_EQ (commits[0].endBeat, 3.0005);
}

TEST_F (Recorder, LatchHoldsToTheStopTouchDoesNot)
{
    for (const int mode : {(int)AutomationWriteEngine::latchMode, (int)AutomationWriteEngine::touchMode})
    {
        // The commits of the previous round are dropped so that the count and index 0 refer to
        // this mode. The stop has closed that round's pass, so the mode change itself commits
        // nothing.
        commits.clear();
        engine.setMode (mode);
        value (10.0, 0.7f);
        // Latch carries 0.7 from beat 10 to the stop at 12 by adding a second point there. Touch
        // ends at its last value and keeps the single point.
        engine.onTransportStopped (12.0);
        ASSERT_EQ (commits.size(), 1u);
        if (mode == AutomationWriteEngine::latchMode)
        {
            EXPECT_DOUBLE_EQ (commits[0].endBeat, 12.0);
            ASSERT_EQ (commits[0].points.size(), 2u);
            EXPECT_DOUBLE_EQ (commits[0].points[1].beatPosition, 12.0);
            EXPECT_FLOAT_EQ (commits[0].points[1].value, 0.7f);
        }
        else
        {
            EXPECT_DOUBLE_EQ (commits[0].endBeat, 10.0);
            EXPECT_EQ (commits[0].points.size(), 1u);
        }
    }
}

TEST_F (Recorder, WriteStartsAtPlayStartAndLoopsStartNewPasses)
{
    engine.setMode (AutomationWriteEngine::writeMode);
    // A pass in Write mode reaches back to this beat, so the first one starts at 1.0 although its
    // first value comes at 5.0.
    engine.playStartBeat = 1.0;
    value (5.0, 0.1f);
    value (16.0, 0.4f);
    // Beat 8 lies before 16, so the open pass is committed as 1.0 to 16.0 and a new one begins,
    // again from the play start. The target stays under writing throughout, hence the single mask.
    value (8.0, 0.5f); // the loop jumped back
    ASSERT_EQ (commits.size(), 1u);
    EXPECT_DOUBLE_EQ (commits[0].startBeat, 1.0);
    EXPECT_DOUBLE_EQ (commits[0].endBeat, 16.0);
    EXPECT_EQ (masks.size(), 1u); // not re-sent for the fresh pass
    engine.commitAll (-1.0);
    ASSERT_EQ (commits.size(), 2u);
    EXPECT_DOUBLE_EQ (commits[1].startBeat, 1.0);
    EXPECT_DOUBLE_EQ (commits[1].endBeat, 8.0);
}

TEST_F (Recorder, ModesTracksAndTheMaster)
{
    // Modes out of range are clamped to the nearest end: 7 becomes Write and -2 becomes Read.
    engine.setMode (7);
    EXPECT_EQ (engine.getMode(), AutomationWriteEngine::writeMode);
    engine.setMode (-2);
    EXPECT_EQ (engine.getMode(), AutomationWriteEngine::readMode);
    value (1.0, 0.5f); // "Read" records nothing
    EXPECT_EQ (engine.openPassCount(), 0u);

    engine.setMode (AutomationWriteEngine::latchMode);
    // Id 7 now sits at index 4, whatever index the value came with, and other ids count as
    // deleted. The master's id 0 also resolves to -1 here, yet it is kept, because it was recorded
    // with index -1 in the first place.
    engine.resolveTrackIndex = [] (juce::int64 id) { return id == 7 ? 4 : -1; };
    value (1.0, 0.5f, 1000, "pan", 7);
    value (1.0, 0.5f, 1000, "pan", 9);         // a deleted track
    engine.recordValue (-1, "volume", 1.0, 0.25f, 1000, 0); // the master
    ASSERT_FALSE (masks.empty());
    EXPECT_EQ (masks.back().size(), 2u); // the deleted track's target is left out

    engine.setMode (AutomationWriteEngine::latchMode); // unchanged: nothing happens
    EXPECT_TRUE (commits.empty());
    engine.setMode (AutomationWriteEngine::touchMode); // a real change commits without extension
    // Three targets were recorded but two are committed: the one for the deleted track is dropped.
    // The master comes first although it was recorded last.
    ASSERT_EQ (commits.size(), 2u);
    EXPECT_EQ (commits[0].trackIndex, -1);
    EXPECT_EQ (commits[0].parameterId, "volume");
    EXPECT_EQ (commits[1].trackIndex, 4);
    EXPECT_TRUE (masks.back().empty());

    const auto before = commits.size();
    engine.commitAll (5.0); // nothing open: no callback at all
    EXPECT_EQ (commits.size(), before);
}
