/*
 * Walks a project through its undo history to a picked entry and checks how many steps that took
 * and where the project ended up. The fixture plays the host: step() merges the store's history
 * with two lists of gesture times, and host() hands it to walkHistoryToEvent as callbacks. Store
 * entries are picked by sequence, gestures by time. Each store entry sets a different BPM, so the
 * tempo shows which one was applied last.
 */
#include "shell/UndoHistoryNavigation.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
// A store with five tempo changes (100..104 BPM) made a second apart, and a
// gesture history the tests fill by hand.
struct HistoryWalk : ::testing::Test
{
    VirodadStore::StateStore store;
    juce::int64 nowMs = 1'000'000;
    int undoSteps = 0, redoSteps = 0;
    int failAfter = -1; // steps before one reports failure; -1 never
    bool baselineRestored = false;
    std::vector<juce::int64> gestureUndos, gestureRedos; // times, newest last / next redo last

    void SetUp() override
    {
        store.setClock ([this] { return nowMs; });
        for (int i = 0; i < 5; ++i)
        {
            nowMs += 1000;
            store.dispatch (VirodadStore::SetBpmAction{100.0 + i, {"Set BPM", nowMs, true, false}});
        }
    }

    // Takes one undo or redo from whichever history is next in time. An injected failure returns
    // before the counters, so it is not counted; a step that finds both histories empty is counted
    // and then returns false.
    bool step (bool undo)
    {
        if (failAfter == 0)
            return false;
        if (failAfter > 0)
            --failAfter;
        auto& from = undo ? gestureUndos : gestureRedos;
        auto& to = undo ? gestureRedos : gestureUndos;
        const auto storeTime = [&]
        {
            const auto items = undo ? store.getUndoHistory() : store.getRedoHistory();
            return items.empty() ? juce::int64 (0) : items.back().timeMs;
        }();
        const bool storeHas = undo ? store.canUndo() : store.canRedo();
        // Undo takes the later of the two times, redo the earlier, and a tie goes to the store.
        // With a gesture at +3500, undo takes the store entries at +5000 and +4000 first, then the
        // gesture, as 3500 > 3000.
        const bool gestureFirst =
            !from.empty() && (!storeHas || (undo ? from.back() > storeTime : from.back() < storeTime));
        (undo ? undoSteps : redoSteps)++;
        if (gestureFirst)
        {
            // Moving the time from the back of one list to the back of the other keeps the next
            // step last in both.
            to.push_back (from.back());
            from.pop_back();
            return true;
        }
        if (!storeHas)
            return false;
        if (undo)
            store.dispatch (VirodadStore::UndoAction{});
        else
            store.dispatch (VirodadStore::RedoAction{});
        return true;
    }

    HistoryWalkHost host()
    {
        return {store,
                [this] { return !gestureUndos.empty(); },
                [this] { return !gestureRedos.empty(); },
                [this] { return gestureUndos.empty() ? juce::int64 (0) : gestureUndos.back(); },
                [this] { return gestureRedos.empty() ? juce::int64 (0) : gestureRedos.back(); },
                [this] { return step (true); },
                [this] { return step (false); },
                [this] { baselineRestored = true; }};
    }

    UndoHistoryEntry storeEvent (int sequence, bool redo = false) const
    {
        UndoHistoryEntry e;
        e.sequence = sequence;
        e.isRedo = redo;
        return e;
    }

    // The newest entry is last, so 3 of five entries gives index 1, the change to 101 BPM.
    // fromNewest must be below the list size, or the unsigned index wraps.
    juce::int64 sequenceOfUndo (int fromNewest) const
    {
        const auto undos = store.getUndoHistory();
        return undos[undos.size() - 1 - (size_t)fromNewest].sequence;
    }

    double bpm() const { return store.getState().project.bpm; }
};
} // namespace

TEST_F (HistoryWalk, PickingStoreEntriesWalksExactlyTheStepsBetween)
{
    // The newest entry: nothing to do.
    EXPECT_EQ (walkHistoryToEvent (storeEvent ((int)sequenceOfUndo (0)), host()), 0);
    EXPECT_DOUBLE_EQ (bpm(), 104.0);

    // Three back: three undo steps, the project shows that entry's result.
    const auto threeBack = sequenceOfUndo (3);
    EXPECT_EQ (walkHistoryToEvent (storeEvent ((int)threeBack), host()), 3);
    EXPECT_EQ (undoSteps, 3);
    EXPECT_DOUBLE_EQ (bpm(), 101.0);

    // Two ahead on the redo side: two redo steps.
    const auto redos = store.getRedoHistory();
    ASSERT_EQ (redos.size(), 3u);
    // The next redo is last: 102 BPM at the back, then 103, then 104. The second from the back is
    // therefore two steps ahead.
    const auto twoAhead = redos[redos.size() - 2].sequence;
    EXPECT_EQ (walkHistoryToEvent (storeEvent ((int)twoAhead, true), host()), 2);
    EXPECT_EQ (redoSteps, 2);
    EXPECT_DOUBLE_EQ (bpm(), 103.0);

    // A sequence in neither list changes nothing.
    EXPECT_EQ (walkHistoryToEvent (storeEvent (987654), host()), 0);
    EXPECT_DOUBLE_EQ (bpm(), 103.0);
}

TEST_F (HistoryWalk, AFailingStepStopsTheWalkWhereItIs)
{
    // The first undo succeeds (104 to 103) and the second reports failure, so the walk returns the
    // one step that was done.
    failAfter = 1;
    EXPECT_EQ (walkHistoryToEvent (storeEvent ((int)sequenceOfUndo (3)), host()), 1);
    EXPECT_DOUBLE_EQ (bpm(), 103.0);
}

TEST_F (HistoryWalk, TheInitialStateRestoresTheBaselineWithoutSteps)
{
    UndoHistoryEntry initial;
    initial.isInitialState = true;
    EXPECT_EQ (walkHistoryToEvent (initial, host()), 0);
    EXPECT_TRUE (baselineRestored);
    EXPECT_EQ (undoSteps + redoSteps, 0);
}

TEST_F (HistoryWalk, GestureEventsAreReachedByTimeThroughBothHistories)
{
    // Store entries at +1000..+5000; gestures between them.
    const auto t0 = nowMs - 5000;
    gestureUndos = {t0 + 1500, t0 + 3500};
    UndoHistoryEntry gesture;
    gesture.isPluginGesture = true;
    gesture.timeMs = t0 + 1500;

    // Back to just after the first gesture: the store entries at +5000,
    // +4000, +3000 and +2000 and the gesture at +3500 are undone.
    EXPECT_EQ (walkHistoryToEvent (gesture, host()), 5);
    EXPECT_DOUBLE_EQ (bpm(), 100.0);
    EXPECT_EQ (gestureUndos.size(), 1u);

    // Forward again to the second gesture: +2000, +3000, then the gesture.
    gesture.timeMs = t0 + 3500;
    // The same entry now lies ahead, and only its time has changed. The store entry at +4000 is
    // later than the gesture and stays undone, which leaves 102 BPM.
    EXPECT_EQ (walkHistoryToEvent (gesture, host()), 3);
    EXPECT_DOUBLE_EQ (bpm(), 102.0);
    EXPECT_EQ (gestureUndos.size(), 2u);
}

TEST_F (HistoryWalk, ALongHistoryIsWalkedAtMostAThousandStepsPerPick)
{
    int calls = 0;
    auto h = host();
    h.gestureCanUndo = [] { return true; };
    // This gesture time never drops to the target's 1 and undoStep always succeeds, so only the
    // step limit can end the walk.
    h.gestureUndoSerial = [] { return juce::int64 (1) << 50; };
    h.undoStep = [&calls]
    {
        ++calls;
        return true;
    };
    UndoHistoryEntry gesture;
    gesture.isPluginGesture = true;
    gesture.timeMs = 1;
    EXPECT_EQ (walkHistoryToEvent (gesture, h), maxHistoryWalkSteps);
    EXPECT_EQ (calls, maxHistoryWalkSteps);
}
