/*
 * Runs the upkeep that holds the store's undo steps and the plugin gestures under one shared limit
 * and a memory budget. The upkeep gets the store itself, but sees the gestures through four
 * callbacks, which a plain list of times supplies here. The time is passed to run, so intervals
 * are tested without waiting.
 */
#include "shell/ops/UndoMaintenance.h"
#include "shell/ops/OpsTestStore.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
// Gesture times only: what the upkeep reads of the gesture history.
struct FakeGestures
{
    std::deque<juce::int64> undos;
    int redos = 0;

    // The callbacks capture this, so the object must stay in place for as long as the upkeep uses
    // the view. Trimming takes from the front, the oldest end, and returns how many went, which
    // may be fewer than asked.
    Virodad::UndoMaintenance::GestureHistory view()
    {
        return {[this] { return (int)undos.size(); }, [this] { return redos; },
                [this] { return undos.empty() ? juce::int64 (0) : undos.front(); },
                [this] (int n)
                {
                    int removed = 0;
                    for (; removed < n && !undos.empty(); ++removed)
                        undos.pop_front();
                    return removed;
                }};
    }
};
} // namespace

TEST (UndoMaintenance, CapAcrossBothHistoriesTrimsTheOlderSideFirst)
{
    VirodadTest::ClockedStore s;
    for (int i = 0; i < 30; ++i)
        s.rename (0, "S" + juce::String (i), 100 + i); // store: 100..129
    FakeGestures g;
    for (int i = 0; i < 25; ++i)
        g.undos.push_back (90 + i); // gestures: 90..114

    Virodad::UndoMaintenance upkeep (s.store, g.view());
    // 30 store steps and 25 gestures are five over the limit of 50, and the five oldest times, 90
    // to 94, are gestures.
    const auto report = upkeep.run (200000);
    EXPECT_EQ (report.trimmedByCap, 5);
    EXPECT_EQ (g.undos.size() + s.store.getUndoCount(), 50u);
    EXPECT_EQ (s.store.getUndoCount(), 30u) << "the five oldest were gestures (90..94)";
    EXPECT_EQ (g.undos.front(), 95);
    EXPECT_TRUE (report.historyChanged);
    EXPECT_FALSE (upkeep.run (200050).historyChanged) << "nothing moved since";
}

TEST (UndoMaintenance, StoreOnlyHistoryKeepsItsOwnLimit)
{
    VirodadTest::ClockedStore s;
    for (int i = 0; i < 51; ++i)
        s.rename (0, "S" + juce::String (i), 100 + i);
    FakeGestures g;
    g.undos.push_back (50); // older than every store step
    Virodad::UndoMaintenance upkeep (s.store, g.view());
    // The store has already cut its 51 renames to 50; the gesture makes 51 again and, being the
    // oldest, is the one that goes.
    upkeep.run (200000);
    EXPECT_EQ (s.store.getUndoCount() + g.undos.size(), 50u);
    EXPECT_TRUE (g.undos.empty());
}

TEST (UndoMaintenance, HeldTrimsLeaveBothHistoriesAlone)
{
    VirodadTest::ClockedStore s;
    for (int i = 0; i < 40; ++i)
        s.rename (0, "S" + juce::String (i), 100 + i);
    FakeGestures g;
    for (int i = 0; i < 20; ++i)
        g.undos.push_back (10 + i);
    Virodad::UndoMaintenance upkeep (s.store, g.view());
    upkeep.setTrimsHeld (true);
    const auto report = upkeep.run (200000);
    EXPECT_EQ (report.trimmedByCap, 0);
    EXPECT_FALSE (report.budgetChecked);
    EXPECT_EQ (g.undos.size(), 20u);
    upkeep.setTrimsHeld (false);
    // Once released, the 60 steps lose the ten over the limit.
    EXPECT_EQ (upkeep.run (200050).trimmedByCap, 10);
}

TEST (UndoMaintenance, MemoryBudgetEveryThirtySecondsWithQuietTextUnderOneMiB)
{
    VirodadTest::ClockedStore s;
    s.rename (0, "A", 100);
    FakeGestures g;
    Virodad::UndoMaintenance upkeep (s.store, g.view());
    auto first = upkeep.run (100000);
    EXPECT_TRUE (first.budgetChecked);
    EXPECT_EQ (first.trimmedByBudget, 0u);
    EXPECT_TRUE (first.logLine.isEmpty());
    EXPECT_TRUE (first.toastText.isEmpty());
    EXPECT_TRUE (first.memoryText.isEmpty());
    // 29999 ms after the first check is too early, 30000 ms is enough.
    EXPECT_FALSE (upkeep.run (129999).budgetChecked);
    EXPECT_TRUE (upkeep.run (130000).budgetChecked);

    // One byte short of 1 MiB gives no text; 104858 bytes are a tenth of 1 MiB, hence 3.1.
    EXPECT_EQ (Virodad::UndoMaintenance::memoryTextFor (1048575), "");
    EXPECT_EQ (Virodad::UndoMaintenance::memoryTextFor (3u * 1048576u + 104858u), "3.1 MB");
}
