/*
 * Checks how two separate histories, the store's undo steps and the plugin gestures, act as one.
 * The first part covers which side an undo or a redo should take, decided by the time of the step
 * each side offers. The second covers the merged list, with the undo rows in time order, the
 * current row marked and the redo rows after it.
 */
#include "shell/ops/UndoHistoryList.h"
#include "shell/ops/OpsTestStore.h"

#include <gtest/gtest.h>

using Virodad::HistorySide;

namespace
{
// One row of the choice table: for both sides, whether it has a step to offer and when that step
// was made, then the side expected for undo and for redo.
struct SideCase
{
    const char* name;
    bool storeCan;
    juce::int64 storeTime;
    bool gesturesCan;
    juce::int64 gestureTime;
    HistorySide undo, redo;
};

class HistorySideChoice : public ::testing::TestWithParam<SideCase>
{
};

TEST_P (HistorySideChoice, UndoTakesTheNewerRedoTheOlderTiesTheStore)
{
    const auto& c = GetParam();
    EXPECT_EQ (Virodad::chooseUndoSide (c.storeCan, c.storeTime, c.gesturesCan, c.gestureTime), c.undo) << c.name;
    EXPECT_EQ (Virodad::chooseRedoSide (c.storeCan, c.storeTime, c.gesturesCan, c.gestureTime), c.redo) << c.name;
}

// Times are in milliseconds: 36000500 against 36000000 makes the gesture the newer one, so undo
// takes it and redo takes the store. With equal times both go to the store, and a side that has
// nothing is passed over.
INSTANTIATE_TEST_SUITE_P (
    Table, HistorySideChoice,
    ::testing::Values (SideCase{"gesture half a second later", true, 36000000, true, 36000500, HistorySide::gestures,
                                HistorySide::store},
                       SideCase{"same time", true, 5000, true, 5000, HistorySide::store, HistorySide::store},
                       SideCase{"gesture older", true, 9000, true, 1000, HistorySide::store, HistorySide::gestures},
                       SideCase{"only gestures", false, 0, true, 1000, HistorySide::gestures, HistorySide::gestures},
                       SideCase{"only store", true, 1000, false, 0, HistorySide::store, HistorySide::store},
                       SideCase{"nothing", false, 0, false, 0, HistorySide::none, HistorySide::none}));

// Builds a gesture event that is not the initial state; position is its place in the gesture
// history.
Virodad::PluginGestureUndo::HistoryEvent gesture (const juce::String& label, juce::int64 time, int position,
                                                  bool redo = false)
{
    return {label, time, false, true, redo, position};
}
} // namespace

TEST (UndoHistoryList, InterleavesStoreStepsAndGesturesByTime)
{
    VirodadTest::ClockedStore s;
    s.rename (0, "A", 1000);
    s.rename (0, "B", 3000);
    s.rename (0, "C", 5000);
    s.store.dispatch (VirodadStore::UndoAction{}); // C goes to the redo side

    // The gestures' own initial state yields no second row: one initial row, three store steps and
    // three gestures make seven.
    const std::vector<Virodad::PluginGestureUndo::HistoryEvent> gestures{{"Initial state", 0, true, false, false, 0},
                                                                         gesture ("[Synth] Cutoff", 2000, 0),
                                                                         gesture ("[Synth] Res", 3000, 1),
                                                                         gesture ("[Synth] Drive", 6000, 2, true)};
    const auto rows = Virodad::buildUndoHistoryList (s.store.getUndoHistory(), s.store.getRedoHistory(), gestures,
                                                     s.store.isInitialStateReachable());

    struct Row
    {
        juce::String label;
        bool gesture, redo, current;
    };
    // The current row is the last one that is not redo. Res at 3000 comes after B at 3000, since
    // the store goes first on a tie.
    const std::vector<Row> expected{{"Initial state", false, false, false},
                                    {"Rename track", false, false, false},
                                    {"[Synth] Cutoff", true, false, false},
                                    {"Rename track", false, false, false}, // B, sequence 1, before Res at the same time
                                    {"[Synth] Res", true, false, true},
                                    {"Rename track", false, true, false},
                                    {"[Synth] Drive", true, true, false}};
    ASSERT_EQ (rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (rows[i].label, expected[i].label);
        EXPECT_EQ (rows[i].isPluginGesture, expected[i].gesture);
        EXPECT_EQ (rows[i].isRedo, expected[i].redo);
        EXPECT_EQ (rows[i].isCurrent, expected[i].current);
    }
    EXPECT_TRUE (rows.front().isInitialState);
    EXPECT_EQ (rows[3].sequence, 1);
}

TEST (UndoHistoryList, EmptyHistoriesGiveTheCurrentInitialState)
{
    // With no step on either side, the initial row is also the current one.
    const auto rows = Virodad::buildUndoHistoryList ({}, {}, {}, true);
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].label, "Initial state");
    EXPECT_TRUE (rows[0].isCurrent);
}

TEST (UndoHistoryList, TrimmedHistorySaysSoOnTheInitialRow)
{
    VirodadTest::ClockedStore s;
    // 52 renames are two more than the store keeps, so the 50 left and the initial row make 51.
    for (int i = 0; i < 52; ++i)
        s.rename (0, "N" + juce::String (i), 1000 + i);
    ASSERT_FALSE (s.store.isInitialStateReachable());
    const auto rows =
        Virodad::buildUndoHistoryList (s.store.getUndoHistory(), {}, {}, s.store.isInitialStateReachable());
    EXPECT_EQ (rows.front().label, "Initial state (older steps trimmed - redo from here skips them)");
    EXPECT_EQ (rows.size(), 51u);
}
