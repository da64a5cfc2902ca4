/*
 * Drives a StateStore through dispatch and checks what happens around the state change: middleware
 * may stop an action, the history records or merges it, and observers hear of it in a fixed order.
 * Time comes from a clock the tests advance by hand, so merging never depends on how fast they
 * run. Later tests cover replacing the state, restoring selection and arming, entity ids, and how
 * undo and redo treat the file path and the dirty flag.
 */
#include "store/StateStore.h"
#include "Common/CrashBreadcrumbs.h"
#include "store/StoreTestActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// GoogleTest builds a new fixture for each test, so each starts with an empty history and an empty
// log. The store's default state has at least six tracks, as the selection test keeps index 5.
class StateStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads nowMs at each call, so a later change to the member takes effect at the
        // next dispatch.
        store.setClock ([this] { return nowMs; });
    }

    // The index is not checked; it must name an existing track.
    float volumeOf (int track) const { return store.getState().tracks[(size_t)track].volume; }

    // Every observer slot appends its name to the log.
    void recordAllObservers()
    {
        // The order of these two calls matters, since the tests expect sub1 to be heard before
        // sub2.
        store.subscribeToActions ([this] (const Action&, const AppState&, const AppState&) { log.push_back ("sub1"); });
        store.subscribeToActions ([this] (const Action&, const AppState&, const AppState&) { log.push_back ("sub2"); });
        store.onUndoEntryPushed = [this] (const AppState&, const AppState&) { log.push_back ("pushed"); };
        store.onUndoEntryMerged = [this] (const AppState&, const AppState&) { log.push_back ("merged"); };
        store.subscribe ([this] (const AppState&) { log.push_back ("listener"); });
    }

    StateStore store;
    juce::int64 nowMs = 1'000'000;
    std::vector<std::string> log;
};

// Breadcrumbs are not tied to a store instance, so a search could find lines left by another test.
// Callers therefore need a text that appears nowhere else.
bool breadcrumbsMention (const juce::String& text)
{
    for (const auto& line : CrashReporter::recentBreadcrumbs())
        if (line.contains (text))
            return true;
    return false;
}

TEST_F (StateStoreTest, VetoedActionEndsSilently)
{
    recordAllObservers();
    // Returning false stops the action before it reaches the state, the history, the breadcrumbs
    // or an observer.
    store.setMiddleware ([] (const Action& a) { return !std::holds_alternative<SetTrackNameAction> (a); });

    SetTrackNameAction vetoed;
    vetoed.trackIndex = 0;
    vetoed.name = "Vetoed";
    vetoed.undo = makeActionUndoInfo ("Veto probe 7f3a", true, false);
    store.dispatch (vetoed);

    EXPECT_TRUE (log.empty());
    EXPECT_EQ (store.getState().tracks[0].name, "Track 1");
    EXPECT_EQ (store.getUndoCount(), 0u);
    EXPECT_FALSE (breadcrumbsMention ("Veto probe 7f3a"));

    // The accepted action is the counter-check: it proves that the log and the breadcrumbs do fill
    // up, so their silence above means something.
    SetTrackVolumeAction accepted;
    accepted.trackIndex = 0;
    accepted.volume = 0.5f;
    accepted.undo = makeActionUndoInfo ("Accepted probe 91c2", true, true);
    store.dispatch (accepted);

    EXPECT_FLOAT_EQ (volumeOf (0), 0.5f);
    EXPECT_TRUE (breadcrumbsMention ("Accepted probe 91c2"));
    EXPECT_FALSE (log.empty());
}

TEST_F (StateStoreTest, ActionThatChangesNothingReachesNoObserver)
{
    // This runs before the observers are attached, so the log holds nothing from the setup.
    store.dispatch (trackVolume (0, 0.5f));
    recordAllObservers();
    const auto revision = store.getHistoryRevision();

    // Five seconds is well past the merge window. A repeat that was wrongly recorded would show as
    // a second entry instead of vanishing into the first.
    nowMs += 5000;
    store.dispatch (trackVolume (0, 0.5f));
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (store.getUndoCount(), 1u);
    EXPECT_EQ (store.getHistoryRevision(), revision);

    // Undo leaves one redo step, which the next part uses as a probe: a recorded edit would
    // discard it. Observers do hear the undo, hence the log is cleared.
    store.dispatch (undoAction());
    ASSERT_EQ (store.getRedoCount(), 1u);
    log.clear();

    store.dispatch (trackVolume (-1, 0.3f));
    // The track count itself is the first index past the end.
    store.dispatch (trackVolume ((int)store.getState().tracks.size(), 0.3f));
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (store.getRedoCount(), 1u);
}

TEST_F (StateStoreTest, ObserversHearInFixedOrder)
{
    recordAllObservers();

    store.dispatch (trackVolume (0, 0.5f));
    EXPECT_EQ (log, (std::vector<std::string>{"sub1", "sub2", "pushed", "listener"}));

    log.clear();
    // A gap of 100 ms lies inside the merge window, so the second fader move reports "merged" in
    // place of "pushed". The undo further down reports neither.
    nowMs += 100;
    store.dispatch (trackVolume (0, 0.6f));
    EXPECT_EQ (log, (std::vector<std::string>{"sub1", "sub2", "merged", "listener"}));

    log.clear();
    store.dispatch (undoAction());
    EXPECT_EQ (log, (std::vector<std::string>{"sub1", "sub2", "listener"}));
}

TEST_F (StateStoreTest, UndoReachesSubscribersWithBeforeAndAfter)
{
    store.dispatch (trackVolume (0, 0.5f));

    bool sawUndo = false;
    float before = 0.0f, after = 0.0f;
    store.subscribeToActions (
        [&] (const Action& a, const AppState& b, const AppState& s)
        {
            // The flag is overwritten at each call, so it describes the last action heard. It is
            // reset by hand before the second undo.
            sawUndo = std::holds_alternative<UndoAction> (a);
            before = b.tracks[0].volume;
            after = s.tracks[0].volume;
        });

    store.dispatch (undoAction());
    EXPECT_TRUE (sawUndo);
    EXPECT_FLOAT_EQ (before, 0.5f);
    EXPECT_FLOAT_EQ (after, 1.0f);

    sawUndo = false;
    store.dispatch (undoAction()); // nothing left to undo: nobody hears of it
    EXPECT_FALSE (sawUndo);
}

// A dispatch made from inside an observer runs to its end, listeners included, before the outer
// dispatch goes on to its next observer. The outer observers still receive the states of their own
// action, not the store's newer one.
TEST_F (StateStoreTest, NestedDispatchFromObserverCompletesFirst)
{
    int depthSeenInNested = 0;
    bool nestedDone = false;

    store.subscribeToActions (
        [&] (const Action& a, const AppState&, const AppState&)
        {
            const auto* volume = std::get_if<SetTrackVolumeAction> (&a);
            if (volume != nullptr && volume->trackIndex == 0 && !nestedDone)
            {
                // Set before the nested dispatch, so a re-entry cannot start yet another one.
                nestedDone = true;
                log.push_back ("outer sub1");
                store.dispatch (trackVolume (1, 0.7f));
            }
            else
            {
                depthSeenInNested = store.getDispatchDepth();
                log.push_back ("nested sub1");
            }
        });
    store.subscribeToActions (
        [&] (const Action& a, const AppState&, const AppState& after)
        {
            // std::get throws for any other kind, which is fine only because this test dispatches
            // nothing but track volumes.
            const bool outer = std::get<SetTrackVolumeAction> (a).trackIndex == 0;
            log.push_back (outer ? "outer sub2" : "nested sub2");
            if (outer)
            {
                EXPECT_FLOAT_EQ (after.tracks[1].volume, 1.0f); // its own after, older than the store's state
            }
        });
    // Track 1 tells the two runs apart: the nested action leaves it at 0.7, while the outer
    // action's own state still shows 1.0.
    store.subscribe ([&] (const AppState& after)
                     { log.push_back (after.tracks[1].volume < 0.9f ? "nested listener" : "outer listener"); });

    store.dispatch (trackVolume (0, 0.3f));

    EXPECT_EQ (log, (std::vector<std::string>{"outer sub1", "nested sub1", "nested sub2", "nested listener",
                                              "outer sub2", "outer listener"}));
    // The outer dispatch counts as 1 and the nested one as 2; the depth is back at 0 once both
    // have returned.
    EXPECT_EQ (depthSeenInNested, 2);
    EXPECT_EQ (store.getDispatchDepth(), 0);
    EXPECT_FLOAT_EQ (volumeOf (0), 0.3f);
    EXPECT_FLOAT_EQ (volumeOf (1), 0.7f);
}

TEST_F (StateStoreTest, ObserversMayUseTheStoreFreely)
{
    // Each call below takes the store lock; a lock held while observers run would deadlock.
    store.setMiddleware (
        [this] (const Action&)
        {
            store.getUndoCount();
            return true;
        });

    int listenerCalls = 0;
    store.subscribe (
        [&] (const AppState&)
        {
            ++listenerCalls;
            store.canUndo();
            store.getUndoLabels();
            store.nextEntityId();
            // Adding and removing a listener during notification must not upset the pass in
            // progress, so the outer listener is still called exactly once.
            store.unsubscribe (store.subscribe ([] (const AppState&) {}));
        });
    store.onUndoEntryPushed = [&] (const AppState&, const AppState&) { store.getHistoryFootprint(); };

    store.dispatch (trackVolume (0, 0.5f));
    EXPECT_EQ (listenerCalls, 1);
    EXPECT_EQ (store.getUndoCount(), 1u);
}

TEST_F (StateStoreTest, UndoAndRedoKeepTheCurrentTransport)
{
    auto seeded = store.getState();
    seeded.transport.positionBeats = 16.0;
    seeded.transport.previewMode = 3;
    // Passing true clears the histories, so the volume change that follows is the only step and
    // its earlier snapshot holds position 16 and preview mode 3.
    store.replaceState (seeded, true);
    store.dispatch (trackVolume (0, 0.25f));

    auto moved = store.getState();
    moved.transport.positionBeats = 32.0;
    moved.transport.previewMode = 2;
    // Passing false keeps the undo step. The undo must now bring back the volume but leave
    // position 32 and preview mode 2 alone, although its snapshot says 16 and 3.
    store.replaceState (moved, false);

    store.dispatch (undoAction());
    EXPECT_FLOAT_EQ (volumeOf (0), 1.0f);
    EXPECT_DOUBLE_EQ (store.getState().transport.positionBeats, 32.0);
    EXPECT_EQ (store.getState().transport.previewMode, 2);

    store.dispatch (redoAction());
    EXPECT_FLOAT_EQ (volumeOf (0), 0.25f);
    EXPECT_DOUBLE_EQ (store.getState().transport.positionBeats, 32.0);
}

TEST_F (StateStoreTest, ReplacedStateNeverPlaysOrRecords)
{
    auto next = store.getState();
    // Both flags are requested explicitly, so finding them false shows that replaceState clears
    // them itself.
    next.transport.playing = true;
    next.transport.recording = true;
    store.replaceState (next, false);
    EXPECT_FALSE (store.getState().transport.playing);
    EXPECT_FALSE (store.getState().transport.recording);
}

TEST (StateStoreMerge, QuickRepeatsFoldIntoOneStepWithinTheWindow)
{
    struct Case
    {
        juce::int64 gapMs;
        size_t expectedEntries;
    };

    // The window is 500 ms and includes its end: 500 still merges, 501 does not.
    for (const auto& c : {Case{300, 1}, Case{500, 1}, Case{501, 4}, Case{600, 4}})
    {
        SCOPED_TRACE (c.gapMs);
        StateStore store;
        juce::int64 now = 50'000;
        store.setClock ([&] { return now; });

        for (float v : {0.2f, 0.4f, 0.6f, 0.8f})
        {
            store.dispatch (trackVolume (0, v));
            // The window runs from the latest merged action, not from the first. With a gap of 300
            // the last move comes 900 ms after the first and still joins the same entry.
            now += c.gapMs;
        }

        EXPECT_EQ (store.getUndoCount(), c.expectedEntries);
        store.dispatch (undoAction());
        // A single merged entry goes back to the initial 1.0; with four entries, one undo only
        // goes from 0.8 to 0.6.
        EXPECT_FLOAT_EQ (store.getState().tracks[0].volume, c.expectedEntries == 1 ? 1.0f : 0.6f);
    }
}

TEST_F (StateStoreTest, MergeFollowsTheKindsTargetRule)
{
    // Track faders fold across tracks.
    store.dispatch (trackVolume (1, 0.5f));
    nowMs += 100;
    store.dispatch (trackVolume (2, 0.5f));
    EXPECT_EQ (store.getUndoCount(), 1u);
    // The merged entry keeps the state from before its first action, so one undo takes back both
    // faders.
    store.dispatch (undoAction());
    EXPECT_FLOAT_EQ (volumeOf (1), 1.0f);
    EXPECT_FLOAT_EQ (volumeOf (2), 1.0f);

    // Another kind never folds into the entry.
    store.dispatch (trackVolume (1, 0.5f));
    nowMs += 100;
    store.dispatch (trackPan (1, 0.5f));
    // The undo above emptied the undo list, so these two entries are the volume and the pan.
    EXPECT_EQ (store.getUndoCount(), 2u);
}

// Merging takes both conditions: the incoming action's head must carry the merge flag, and its
// kind must be one that can merge. Each half of the test withholds one of them, with gaps of 10 ms
// so that the window cannot be the cause.
TEST_F (StateStoreTest, MergeNeedsTheHeadFlagAndAMergeCapableKind)
{
    SetTrackVolumeAction notFlagged;
    notFlagged.trackIndex = 0;
    notFlagged.volume = 0.4f;
    notFlagged.undo = makeActionUndoInfo ("Set track volume", true, false);

    store.dispatch (trackVolume (0, 0.5f));
    nowMs += 10;
    store.dispatch (notFlagged);
    EXPECT_EQ (store.getUndoCount(), 2u);

    SetTrackNameAction flaggedName;
    flaggedName.trackIndex = 0;
    flaggedName.name = "A";
    flaggedName.undo = makeActionUndoInfo ("Rename track", true, true);
    EXPECT_FALSE (isMergeable (flaggedName));

    store.dispatch (flaggedName);
    flaggedName.name = "B";
    nowMs += 10;
    store.dispatch (flaggedName);
    // Two volume entries plus two renames make four.
    EXPECT_EQ (store.getUndoCount(), 4u);
}

TEST_F (StateStoreTest, ActionWithoutUndoFlagChangesStateAndKeepsHistories)
{
    store.dispatch (trackVolume (0, 0.5f));
    store.dispatch (undoAction());

    SetTrackVolumeAction unrecorded;
    unrecorded.trackIndex = 3;
    unrecorded.volume = 0.1f;
    // With the first flag false the change reaches the state and the listeners but not the
    // history, so the redo step made above survives.
    unrecorded.undo = makeActionUndoInfo ("Set track volume", false, false);

    int listenerCalls = 0;
    store.subscribe ([&] (const AppState&) { ++listenerCalls; });
    store.dispatch (unrecorded);

    EXPECT_FLOAT_EQ (volumeOf (3), 0.1f);
    EXPECT_EQ (listenerCalls, 1);
    EXPECT_EQ (store.getUndoCount(), 0u);
    EXPECT_EQ (store.getRedoCount(), 1u);
}

TEST_F (StateStoreTest, RestoreSelectionKeepsOnlyWhatExists)
{
    int listenerCalls = 0;
    store.subscribe ([&] (const AppState&) { ++listenerCalls; });

    const int trackCount = (int)store.getState().tracks.size();
    // No clip has id 12345, and trackCount is one past the last index, so only tracks 2 and 5
    // remain.
    store.restoreSelection ({12345}, {2, trackCount, 5});
    EXPECT_TRUE (store.getState().editorView.selectedContentIds.empty());
    EXPECT_EQ (store.getState().editorView.selectedTrackIndices, (std::vector<int>{2, 5}));
    EXPECT_EQ (listenerCalls, 1);

    // Once 999 and -1 are filtered out, the selection equals the current one, so the listener is
    // not called again.
    store.restoreSelection ({999}, {2, 5, -1});
    EXPECT_EQ (listenerCalls, 1);
}

TEST_F (StateStoreTest, RestoreTrackArmStatesDisarmsUnnamedTracks)
{
    const auto secondId = store.getState().tracks[1].trackId;
    // Tracks are named by id, not by index. Those missing from the map are disarmed, so an empty
    // map disarms them all.
    store.restoreArmedTracks ({{secondId, true}});
    EXPECT_FALSE (store.getState().tracks[0].armed);
    EXPECT_TRUE (store.getState().tracks[1].armed);

    store.restoreArmedTracks ({});
    for (const auto& track : store.getState().tracks)
        EXPECT_FALSE (track.armed);
}

TEST_F (StateStoreTest, SubscriptionTokensStartAtOne)
{
    EXPECT_EQ (store.subscribe ([] (const AppState&) {}), 1);
    // Listeners and action subscribers count their tokens separately, so both first tokens are 1.
    // A token has meaning only for the matching unsubscribe call.
    EXPECT_EQ (store.subscribeToActions ([] (const Action&, const AppState&, const AppState&) {}), 1);

    int calls = 0;
    const int token = store.subscribeToActions ([&] (const Action&, const AppState&, const AppState&) { ++calls; });
    // Tokens start at 1, so 0 names no subscription and can stand for "not subscribed".
    store.unsubscribe (0);
    store.unsubscribeFromActions (token);
    store.dispatch (trackVolume (0, 0.5f));
    EXPECT_EQ (calls, 0);
}

TEST_F (StateStoreTest, EntityIdsLieBetweenTwoToThe52And53)
{
    const auto first = store.nextEntityId();
    // Below 2^53 a double holds each integer exactly, so these ids survive a trip through one. The
    // mask further down covers the low 30 bits, which count the ids within a run.
    EXPECT_GE (first, (juce::int64)1 << 52);
    EXPECT_LT (first, (juce::int64)1 << 53);
    EXPECT_EQ (first & 0x3FFFFFFF, 0); // the first id of a run is the base itself

    const auto second = store.nextEntityId();
    EXPECT_EQ (second, first + 1);
}

TEST_F (StateStoreTest, EntityIdsSkipIdsTheStateUses)
{
    const auto first = store.nextEntityId();

    auto next = store.getState();
    // Tracks and clips draw on the same range: first + 1 is taken by a track and first + 2 by a
    // clip, so the next free id is first + 3.
    next.tracks[0].trackId = first + 1;
    ContentState clip;
    clip.id = first + 2;
    clip.trackIndex = 0;
    next.contents[clip.id] = clip;
    next.tracks[0].contentIds.push_back (clip.id);
    store.replaceState (next, true);

    EXPECT_EQ (store.nextEntityId(), first + 3);
}

// Undo and redo must not move the file the project lives in, and must judge
// "unsaved changes" against what was last saved.
TEST_F (StateStoreTest, SaveAsThenUndoKeepsTheNewPath)
{
    store.dispatch (trackVolume (0, 0.5f));
    // Setting the path marks the project as saved but adds no undo step, so the undo below takes
    // back the volume.
    store.dispatch (projectPath ("/music/new.kelv"));
    const auto savedAt = store.getState().lastSavedTime;
    ASSERT_FALSE (store.getState().isDirty);

    store.dispatch (undoAction());
    EXPECT_FLOAT_EQ (volumeOf (0), 1.0f);
    EXPECT_EQ (store.getState().filePath, "/music/new.kelv");
    EXPECT_EQ (store.getState().lastSavedTime, savedAt);
    EXPECT_TRUE (store.getState().isDirty); // the file holds the edit that was just undone

    // Redo returns to volume 0.5, the content that was saved, so the project counts as clean
    // again.
    store.dispatch (redoAction());
    EXPECT_EQ (store.getState().filePath, "/music/new.kelv");
    EXPECT_FALSE (store.getState().isDirty);
}

TEST_F (StateStoreTest, UndoBackToTheSavedPointIsClean)
{
    store.dispatch (projectPath ("/music/song.kelv"));

    // A touch that changes no value still marks the project, then a real edit.
    store.dispatch (bpm (120.0));
    ASSERT_TRUE (store.getState().isDirty);
    store.dispatch (trackName (0, "Lead"));

    // The snapshot before the rename was itself marked dirty by the tempo touch. The flag must
    // come from comparing the content with the last save, not from the snapshot.
    store.dispatch (undoAction());
    EXPECT_EQ (store.getState().tracks[0].name, "Track 1");
    EXPECT_FALSE (store.getState().isDirty);

    store.dispatch (redoAction());
    EXPECT_TRUE (store.getState().isDirty);
}

TEST_F (StateStoreTest, UndoOfAStepMergedAcrossASaveIsDirty)
{
    store.dispatch (trackVolume (0, 0.5f));
    nowMs += 100;
    store.dispatch (projectPath ("/music/song.kelv"));
    nowMs += 100;
    store.dispatch (trackVolume (0, 0.6f)); // folds into the step from before the save
    ASSERT_EQ (store.getUndoCount(), 1u);

    store.dispatch (undoAction());
    EXPECT_FLOAT_EQ (volumeOf (0), 1.0f);
    // The file was saved at volume 0.5, but the merged step spans 1.0 to 0.6. Undo jumps past the
    // saved value to 1.0, which no longer matches the file.
    EXPECT_TRUE (store.getState().isDirty);
}
} // namespace
