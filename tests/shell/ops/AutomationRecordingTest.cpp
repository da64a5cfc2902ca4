#include "shell/ops/AutomationRecording.h"
#include "shell/ops/OpsTestStore.h"

#include <gtest/gtest.h>

namespace
{
const VirodadStore::AutomationLaneState* laneOf (const VirodadStore::AppState& state, int track, const juce::String& id)
{
    for (const auto& lane : state.tracks[(size_t)track].automationLanes)
        if (lane.parameterId == id)
            return &lane;
    return nullptr;
}

std::vector<std::pair<double, float>> pointsOf (const VirodadStore::AutomationLaneState* lane)
{
    std::vector<std::pair<double, float>> out;
    if (lane != nullptr)
        for (const auto& p : *lane->points)
            out.emplace_back (p.beatPosition, p.value);
    return out;
}

struct Move
{
    double beat;
    float value;
    juce::uint32 ms;
};

// The same knob sequence while playing from beat 2: a move from beat 4 to 5,
// held still for a second, a move at beat 7, then the stop at beat 8.
const std::vector<Move> script{{4.0, 0.2f, 1000}, {4.5, 0.5f, 1250}, {5.0, 0.6f, 1500}, {7.0, 0.9f, 2600}};

struct ModeCase
{
    int mode;
    const char* name;
    std::vector<std::pair<double, float>> expected;
    int undoSteps;
};

class LiveAutomationModes : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P (LiveAutomationModes, AScriptedKnobLeavesTheseLanePoints)
{
    const auto& c = GetParam();
    VirodadTest::ClockedStore s (2);
    Virodad::AutomationWriteEngine writer;
    writer.onCommit = [&] (const Virodad::AutomationWriteEngine::Commit& pass) { Virodad::commitLiveAutomationPass (s.store, pass); };
    writer.setMode (c.mode);
    writer.playStartBeat = 2.0;
    const auto undosBefore = s.store.getUndoCount();
    for (const auto& m : script)
    {
        writer.commitIdleTouches (m.ms); // the clock's check between moves
        writer.recordValue (1, "volume", m.beat, m.value, m.ms, 0);
    }
    writer.onTransportStopped (8.0);

    EXPECT_EQ (pointsOf (laneOf (s.store.getState(), 1, "volume")), c.expected) << c.name;
    EXPECT_EQ ((int)(s.store.getUndoCount() - undosBefore), c.undoSteps) << c.name;
    EXPECT_EQ (writer.openPassCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P (
    Table, LiveAutomationModes,
    ::testing::Values (
        // Touch: the first pass ends after 450 ms idle, the move at beat 7 is a pass of its own.
        ModeCase{1, "Touch", {{4.0, 0.2f}, {4.5, 0.5f}, {5.0, 0.6f}, {7.0, 0.9f}}, 2},
        // Latch: one pass from the first touch, its last value held to the stop.
        ModeCase{2, "Latch", {{4.0, 0.2f}, {4.5, 0.5f}, {5.0, 0.6f}, {7.0, 0.9f}, {8.0, 0.9f}}, 1},
        // Write: the pass starts at the play start and also holds to the stop.
        ModeCase{3, "Write", {{4.0, 0.2f}, {4.5, 0.5f}, {5.0, 0.6f}, {7.0, 0.9f}, {8.0, 0.9f}}, 1},
        ModeCase{0, "Read", {}, 0}));
} // namespace

TEST (AutomationRecordBuffer, ThinsLikeTheRecorderAndCommitsOneStep)
{
    Virodad::AutomationRecordBuffer buffer;
    EXPECT_TRUE (buffer.add (1, "track:volume", 4.0, 0.5f));
    EXPECT_FALSE (buffer.add (1, "track:volume", 4.0005, 0.7f)) << "same position: the value is replaced";
    EXPECT_FALSE (buffer.add (1, "track:volume", 4.003, 0.7005f)) << "too close and too small a change";
    EXPECT_TRUE (buffer.add (1, "track:volume", 4.003, 0.8f));
    EXPECT_TRUE (buffer.add (-1, "master_volume", 2.0, 1.5f));
    EXPECT_FALSE (buffer.add (1, "", 5.0, 0.1f));
    const auto& points = buffer.getEntries().at ({1, "track:volume"});
    ASSERT_EQ (points.size(), 2u);
    EXPECT_FLOAT_EQ (points[0].value, 0.7f);

    VirodadTest::ClockedStore s (2);
    const auto before = s.store.getUndoCount();
    EXPECT_TRUE (buffer.commit (s.store));
    EXPECT_EQ (s.store.getUndoCount(), before + 1);
    EXPECT_EQ (s.store.getUndoLabels()[0], "Record automation");
    EXPECT_TRUE (buffer.isEmpty());
    const auto* lane = laneOf (s.store.getState(), 1, "track:volume");
    ASSERT_NE (lane, nullptr);
    EXPECT_TRUE (lane->enabled);
    EXPECT_EQ (pointsOf (lane).size(), 2u);
    ASSERT_FALSE (s.store.getState().project.masterAutomationLanes.empty());
    EXPECT_FALSE (buffer.commit (s.store)) << "an empty buffer writes nothing";
}
