/*
 * Tests the undo history at two levels. The first tests ask the merge rule directly whether two
 * actions share a target; the rest dispatch through a StateStore and inspect the entries that
 * result. They cover transactions, which gather several actions into one entry, the limits that
 * drop old entries, the memory estimate, rewinding, and the order of the label and entry lists.
 * The clock stands still unless a test moves it, so only the merge rule and transactions decide
 * what is grouped.
 */
#include "store/UndoHistory.h"
#include "store/StateStore.h"
#include "store/StoreTestActions.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// Turns a runtime index into a default-built action of that kind. The fold compares the index with
// each position in the variant and assigns at the one match; index 2, for instance, yields the
// third alternative. An index out of range leaves the first alternative in place.
template <std::size_t... Indices> Action defaultOfKind (std::size_t index, std::index_sequence<Indices...>)
{
    Action result;
    ((Indices == index ? (void)(result = std::variant_alternative_t<Indices, Action>{}) : (void)0), ...);
    return result;
}

TEST (UndoMergeRule, CoversExactlyTheMergeCapableKinds)
{
    for (std::size_t i = 0; i < actionKindCount; ++i)
    {
        SCOPED_TRACE (i);
        const auto action = defaultOfKind (i, std::make_index_sequence<actionKindCount>{});
        // An action compared with itself has the same target by definition, so the answer depends
        // on the kind alone and must agree with the kind's facts entry.
        EXPECT_EQ (actionsShareMergeTarget (action, action), getActionKindFacts (i).mergeable);
    }
}

TEST (UndoMergeRule, ComparesTheTargetOfEachKind)
{
    // These builders set no undo head, because the rule under test looks at kind and target only.
    // The merge flag in the head is left to the store.
    auto inputGain = [] (int track)
    {
        SetTrackInputGainAction a;
        a.trackIndex = track;
        return Action (a);
    };
    auto busLevel = [] (int track, juce::int64 target)
    {
        SetEffectOutputBusTargetLevelAction a;
        a.trackIndex = track;
        a.targetTrackId = target;
        return Action (a);
    };
    auto pointMove = [] (const juce::String& parameter, int point)
    {
        MoveAutomationPointAction a;
        a.parameterId = parameter;
        a.pointIndex = point;
        return Action (a);
    };
    // The start beat is the value being changed, not part of the target: moves of clip 5 to 1.0
    // and to 2.0 still merge.
    auto clipMove = [] (juce::int64 id, double start)
    {
        MoveContentAction a;
        a.contentId = id;
        a.newStartBeat = start;
        return Action (a);
    };
    auto drumParam = [] (int drum, const juce::String& param)
    {
        SetBeatsDrumParamAction a;
        a.drumTrack = drum;
        a.param = param;
        return Action (a);
    };
    auto masterSlot = [] (int slot)
    {
        SetMasterEffectPropertiesAction a;
        a.slotIndex = slot;
        return Action (a);
    };
    auto effectSlot = [] (int track, int slot)
    {
        SetEffectPropertiesAction a;
        a.trackIndex = track;
        a.slotIndex = slot;
        return Action (a);
    };

    struct Case
    {
        const char* what;
        Action newest;
        Action incoming;
        bool merges;
    };

    // Most pairs differ in one target field at a time, so a field missing from the comparison
    // shows up by name. Track faders are the exception that merges across tracks, while input gain
    // must stay on its track.
    const Case cases[] = {
        {"fader on another track", trackVolume (1, 0.2f), trackVolume (2, 0.9f), true},
        {"another kind", trackVolume (1, 0.2f), trackPan (1, 0.2f), false},
        {"input gain, same track", inputGain (3), inputGain (3), true},
        {"input gain, other track", inputGain (3), inputGain (4), false},
        {"bus level, same target", busLevel (1, 7), busLevel (1, 7), true},
        {"bus level, other target", busLevel (1, 7), busLevel (1, 8), false},
        {"automation point, same point", pointMove ("volume", 2), pointMove ("volume", 2), true},
        {"automation point, other lane", pointMove ("volume", 2), pointMove ("pan", 2), false},
        {"automation point, other point", pointMove ("volume", 2), pointMove ("volume", 3), false},
        {"clip move, same clip", clipMove (5, 1.0), clipMove (5, 2.0), true},
        {"clip move, other clip", clipMove (5, 1.0), clipMove (6, 1.0), false},
        {"drum parameter, same", drumParam (1, "tune"), drumParam (1, "tune"), true},
        {"drum parameter, other parameter", drumParam (1, "tune"), drumParam (1, "decay"), false},
        {"master slot, same", masterSlot (0), masterSlot (0), true},
        {"master slot, other", masterSlot (0), masterSlot (1), false},
        {"effect slot, other track", effectSlot (0, 1), effectSlot (1, 1), false},
        {"rename is never merged", trackName (0, "a"), trackName (0, "b"), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (actionsShareMergeTarget (c.newest, c.incoming), c.merges);
    }
}

class UndoHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.setClock ([this] { return nowMs; });
    }

    // Distinct renames never merge, so each one makes its own entry.
    void renameSteps (int count)
    {
        // The counter runs on between calls, so no name comes up twice in a test. A rename to the
        // current name would change nothing and leave no entry.
        for (int i = 0; i < count; ++i)
            store.dispatch (trackName (0, "Name " + juce::String (++renameCounter)));
    }

    float volumeOf (int track) const { return store.getState().tracks[(size_t)track].volume; }

    StateStore store;
    juce::int64 nowMs = 2'000'000;
    int renameCounter = 0;
};

TEST_F (UndoHistoryTest, TransactionGroupsUnderOneLabel)
{
    int pushes = 0;
    float pushedBefore = 0.0f;
    store.onUndoEntryPushed = [&] (const AppState& before, const AppState&)
    {
        ++pushes;
        pushedBefore = before.tracks[0].volume;
    };

    {
        // The inner block matters: the entry is pushed when the guard goes out of scope, and until
        // then the push count stays 0.
        StateStore::ScopedTransaction mix (store, "Mix tweak");
        store.dispatch (trackVolume (0, 0.5f));
        store.dispatch (trackPan (1, -0.5f));
        store.dispatch (trackName (2, "Keys"));
        EXPECT_TRUE (store.isInTransaction());
        EXPECT_EQ (pushes, 0);
    }

    EXPECT_EQ (pushes, 1);
    // The entry's earlier state is the one from before the first action in the group, with volume
    // still at 1.0.
    EXPECT_FLOAT_EQ (pushedBefore, 1.0f);
    ASSERT_EQ (store.getUndoCount(), 1u);
    EXPECT_EQ (store.getUndoLabels(), juce::StringArray ("Mix tweak"));

    store.dispatch (undoAction());
    EXPECT_FLOAT_EQ (volumeOf (0), 1.0f);
    EXPECT_FLOAT_EQ (store.getState().tracks[1].pan, 0.0f);
    EXPECT_EQ (store.getState().tracks[2].name, "Track 3");
    EXPECT_EQ (store.getRedoLabels(), juce::StringArray ("Mix tweak"));
}

TEST_F (UndoHistoryTest, TransactionWithoutLabelIsListedAsUndo)
{
    store.beginTransaction ({});
    store.dispatch (trackVolume (0, 0.5f));
    store.endTransaction();
    EXPECT_EQ (store.getUndoLabels(), juce::StringArray ("Undo"));
}

// Only the outermost end closes the group. The inner end pushes nothing, its label is dropped, and
// the action after it still joins the same entry.
TEST_F (UndoHistoryTest, NestedTransactionsMakeOneEntryUnderTheOuterLabel)
{
    int pushes = 0;
    store.onUndoEntryPushed = [&] (const AppState&, const AppState&) { ++pushes; };

    store.beginTransaction ("Outer");
    store.beginTransaction ("Inner");
    store.dispatch (trackVolume (0, 0.5f));
    store.endTransaction();
    EXPECT_EQ (pushes, 0);
    store.dispatch (trackVolume (1, 0.5f));
    store.endTransaction();

    EXPECT_EQ (pushes, 1);
    EXPECT_EQ (store.getUndoLabels(), juce::StringArray ("Outer"));
}

TEST_F (UndoHistoryTest, MergeableActionInsideTransactionNeverMerges)
{
    store.dispatch (trackVolume (0, 0.5f));
    // At 50 ms, with the same kind and track, this would merge outside a transaction.
    nowMs += 50;
    {
        StateStore::ScopedTransaction group (store, "Group");
        store.dispatch (trackVolume (0, 0.6f));
    }
    EXPECT_EQ (store.getUndoCount(), 2u);
}

TEST_F (UndoHistoryTest, TransactionThatChangedNoDocumentPartLeavesNoTrace)
{
    store.dispatch (trackVolume (0, 0.5f));
    store.dispatch (undoAction());
    ASSERT_EQ (store.getRedoCount(), 1u);

    {
        // Same tempo: only the dirty flag moves.
        StateStore::ScopedTransaction group (store, "Nothing");
        store.dispatch (bpm (120.0));
    }
    EXPECT_TRUE (store.getState().isDirty);
    EXPECT_EQ (store.getUndoCount(), 0u);
    EXPECT_EQ (store.getRedoCount(), 1u);
}

TEST_F (UndoHistoryTest, FiftyOneStepsDropTheOldest)
{
    renameSteps (51);
    EXPECT_EQ (store.getUndoCount(), store.getEntryLimit());
    // Sequence numbers start at 0, so a front entry numbered 1 shows that exactly one step was
    // dropped. With it went the way back to the initial state.
    EXPECT_EQ (store.getUndoHistory().front().sequence, 1);
    EXPECT_FALSE (store.isInitialStateReachable());
}

TEST_F (UndoHistoryTest, InitialStateReachableThroughUndoAndRedo)
{
    EXPECT_TRUE (store.isInitialStateReachable());
    renameSteps (3);
    EXPECT_TRUE (store.isInitialStateReachable());
    // Steps moved to the redo side are not lost, so the initial state still counts as reachable.
    for (int i = 0; i < 3; ++i)
        store.dispatch (undoAction());
    EXPECT_TRUE (store.isInitialStateReachable());
}

TEST_F (UndoHistoryTest, TrimmingByCount)
{
    renameSteps (6);
    const auto revision = store.getHistoryRevision();

    EXPECT_EQ (store.trimOldestUndoEntries (0), 0u);
    EXPECT_EQ (store.getHistoryRevision(), revision);

    // Six entries numbered 0 to 5 become 2 to 5.
    EXPECT_EQ (store.trimOldestUndoEntries (2), 2u);
    EXPECT_EQ (store.getUndoCount(), 4u);
    EXPECT_NE (store.getHistoryRevision(), revision);
    EXPECT_FALSE (store.isInitialStateReachable());

    const auto afterTrim = store.getHistoryRevision();
    // Four entries already fit the limit of four, so even the revision stays the same.
    store.truncateUndoHistory (4);
    EXPECT_EQ (store.getHistoryRevision(), afterTrim);

    // Truncating drops the newest entries, whereas trimming drops the oldest: of 2 to 5, only 2
    // remains.
    store.truncateUndoHistory (1);
    ASSERT_EQ (store.getUndoCount(), 1u);
    EXPECT_EQ (store.getUndoHistory().front().sequence, 2); // the oldest one stays
}

TEST_F (UndoHistoryTest, TrimmingByMemoryKeepsTheMinimum)
{
    renameSteps (5);
    // A budget of 0 asks for everything to go, and the second argument says how many entries must
    // stay: keeping 5 of 5 removes none, keeping 2 removes three. The last call has a budget of 1
    // GiB, so nothing goes even with a minimum of 0.
    EXPECT_EQ (store.trimUndoToMemoryBudget (0, 5), 0u);
    EXPECT_EQ (store.trimUndoToMemoryBudget (0, 2), 3u);
    EXPECT_EQ (store.getUndoCount(), 2u);
    EXPECT_EQ (store.trimUndoToMemoryBudget (1u << 30, 0), 0u);
}

TEST_F (UndoHistoryTest, FootprintCountsSharedBlocksOnce)
{
    auto seeded = store.getState();
    seeded.tracks[1].instrumentPluginStateBase64 = juce::String::repeatedString ("x", 100000);
    store.replaceState (seeded, true);
    renameSteps (3); // every snapshot shares the plug-in state with the current state
    const auto shared = store.getHistoryFootprint();
    EXPECT_EQ (shared.entryCount, 3u);
    // Blocks the current state also holds are not charged to the history, so the 100,000
    // characters do not appear in the estimate.
    EXPECT_LT (shared.estimatedBytes, 100000u);

    auto stripped = store.getState();
    stripped.tracks[1].instrumentPluginStateBase64 = {};
    store.replaceState (stripped, false); // now only the history holds it
    const auto held = store.getHistoryFootprint();
    EXPECT_GT (held.estimatedBytes, 100000u);
    // Three snapshots refer to the same block. Counting it for each of them would give at least
    // 300,000 bytes.
    EXPECT_LT (held.estimatedBytes, 200000u);
}

TEST_F (UndoHistoryTest, RewindTurnsTheHistoryIntoRedoSteps)
{
    // The store does not supply the initial state for the rewind; the caller has to keep it from
    // before the first edit.
    const auto initial = store.getState();
    renameSteps (3);
    store.dispatch (undoAction());

    store.rewindToInitialState (initial);
    EXPECT_FALSE (store.canUndo());
    // Before the rewind there are two undo steps and one redo step. All three end up as redo steps
    // in their original order, so the next redo gives "Name 1".
    EXPECT_EQ (store.getRedoCount(), 3u);
    EXPECT_EQ (store.getState().tracks[0].name, "Track 1");

    store.dispatch (redoAction());
    EXPECT_EQ (store.getState().tracks[0].name, "Name 1");
    store.dispatch (redoAction());
    store.dispatch (redoAction());
    EXPECT_EQ (store.getState().tracks[0].name, "Name 3");
}

TEST_F (UndoHistoryTest, HistoryListsRunInTheirDocumentedOrder)
{
    store.dispatch (trackVolume (0, 0.5f));
    // The three kinds would not merge anyway; the gaps give the entries different times, so that
    // the oldest one can be told by its time of 2,000,000.
    nowMs += 1000;
    store.dispatch (trackName (0, "Lead"));
    nowMs += 1000;
    store.dispatch (trackPan (0, 0.5f));

    EXPECT_EQ (store.getUndoLabels(), juce::StringArray ("Set track pan", "Rename track", "Set track volume"));
    EXPECT_EQ (store.getOldestUndoTime(), 2'000'000);

    store.dispatch (undoAction());
    store.dispatch (undoAction());
    // The labels list the next redo first, but getRedoHistory holds the same steps the other way
    // round, with the next one at the back.
    EXPECT_EQ (store.getRedoLabels(), juce::StringArray ("Rename track", "Set track pan"));
    const auto redo = store.getRedoHistory();
    ASSERT_EQ (redo.size(), 2u);
    EXPECT_EQ (redo.front().label, "Set track pan"); // redone last
    EXPECT_EQ (redo.back().label, "Rename track");   // redone next
}

TEST_F (UndoHistoryTest, ClearingResetsSequenceAndTrimmedFlag)
{
    renameSteps (51);
    // Putting the same state back with true changes no content but clears the histories, the
    // sequence counter and the note that steps were dropped.
    store.replaceState (store.getState(), true);
    EXPECT_FALSE (store.canUndo());
    EXPECT_TRUE (store.isInitialStateReachable());
    renameSteps (1);
    EXPECT_EQ (store.getUndoHistory().front().sequence, 0);
}
} // namespace
