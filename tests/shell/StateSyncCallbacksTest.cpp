/*
 * Checks the work that state syncs hand to the shell: automatic mutes, the deferred UI update and
 * the clean-up after a removed clip. The mute tests use a real store and read the result from its
 * state and undo count. The others use fakes that record what they were told. Posted work runs
 * only when the test pumps the message loop, so a test can destroy or change the shell between
 * posting and pumping to see whether the message is dropped.
 */
#include "shell/StateSyncCallbacks.h"

#include "shell/ShellFakes.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Virodad::AutoMuteRequest;
using VirodadTest::FakeContentEditor;
using VirodadTest::FakeShell;
using VirodadTest::pumpMessages;

// The uid doubles as the name, so a test can address a slot by a readable id.
VirodadStore::EffectSlotState effect (const juce::String& uid)
{
    VirodadStore::EffectSlotState slot;
    slot.uid = uid;
    slot.name = uid;
    return slot;
}

// Three tracks with two effects each, two master effects.
VirodadStore::AppState seededState()
{
    auto state = VirodadStore::makeDefaultAppState (3);
    // The uids differ across all tracks: the second effect of the last track is "t2b", for
    // example.
    for (size_t t = 0; t < state.tracks.size(); ++t)
        state.tracks[t].effects = {effect ("t" + juce::String ((int)t) + "a"), effect ("t" + juce::String ((int)t) + "b")};
    state.project.masterEffects = {effect ("m0"), effect ("m1")};
    return state;
}

struct AutoMute : ::testing::Test
{
    VirodadStore::StateStore store;
    // Every test starts from this seed with an undo count of zero, which the counts below rely on.
    void SetUp() override { store.replaceState (seededState(), true); }
    const VirodadStore::AppState& state() const { return store.getState(); }
};

TEST_F (AutoMute, EachKindMutesOrUnmutesItsItemAsAnUnmergedUndoEntry)
{
    struct Case
    {
        // The first three values are kind, track index and slot index, with -1 where an index does
        // not apply. A track id and a slot uid may follow.
        AutoMuteRequest request;
        const char* label;
    };
    // Kinds 0, 1 and 2 mute a track, a track's effect and a master effect; 3, 4 and 5 unmute the
    // same items.
    const Case cases[] = {
        {{0, 1, -1}, "Toggle mute"},
        {{1, 2, 1}, "Toggle effect mute"},
        {{2, -1, 0}, "Toggle master effect mute"},
        {{0, 0, -1}, "Toggle mute"}, // same kind right after: still its own entry
    };

    std::vector<AutoMuteRequest> requests;
    for (const auto& c : cases)
        requests.push_back (c.request);
    Virodad::dispatchAutoMuteRequests (store, requests);

    EXPECT_TRUE (state().tracks[1].mute);
    EXPECT_TRUE (state().tracks[0].mute);
    // The neighbours are checked too, so a mute that hits more than its own item is noticed.
    EXPECT_FALSE (state().tracks[2].mute);
    EXPECT_TRUE (state().tracks[2].effects[1].mute);
    EXPECT_FALSE (state().tracks[2].effects[0].mute);
    EXPECT_TRUE (state().project.masterEffects[0].mute);
    EXPECT_FALSE (state().project.masterEffects[1].mute);

    // The count is what shows that nothing was merged: "Toggle mute" occurs twice, and looking for
    // the labels alone would not reveal a missing entry.
    ASSERT_EQ (store.getUndoCount(), std::size (cases));
    auto labels = store.getUndoLabels();
    for (const auto& c : cases)
        EXPECT_TRUE (labels.contains (c.label)) << c.label;

    // The unmute kinds lift exactly those mutes.
    Virodad::dispatchAutoMuteRequests (store, {{3, 1, -1}, {4, 2, 1}, {5, -1, 0}, {3, 0, -1}});
    EXPECT_FALSE (state().tracks[0].mute || state().tracks[1].mute);
    EXPECT_FALSE (state().tracks[2].effects[1].mute);
    EXPECT_FALSE (state().project.masterEffects[0].mute);
    // Four mutes and four unmutes make eight entries.
    EXPECT_EQ (store.getUndoCount(), 2 * std::size (cases));
}

TEST_F (AutoMute, UnknownKindsAndMissingItemsChangeNothing)
{
    // A copy, since state() returns a reference and could not serve as a record of the earlier
    // state.
    const auto before = state();
    // Covers kinds on either side of 0 to 5, a track index past the three tracks, and a master
    // slot 7 that also carries an unknown uid.
    for (const AutoMuteRequest& request : {AutoMuteRequest{6, 0, 0}, AutoMuteRequest{-1, 0, 0}, AutoMuteRequest{0, 9, -1},
                                           AutoMuteRequest{1, 9, 0}, AutoMuteRequest{2, -1, 7, 0, "gone"}})
    {
        // Sent one by one, so a failure names the request that caused it.
        Virodad::dispatchAutoMuteRequests (store, {request});
        EXPECT_EQ (store.getUndoCount(), 0u) << "kind " << request.kind << " track " << request.trackIndex << " slot " << request.slotIndex;
    }
    EXPECT_TRUE (state() == before);
    for (const auto& track : state().tracks)
        EXPECT_FALSE (track.mute);
}

// The request runs after other edits may have moved things: ids win over the
// indices noted when it was made.
TEST_F (AutoMute, ItemsAreFoundByIdWhenTheRequestCarriesOne)
{
    const auto lastTrackId = state().tracks[2].trackId;

    AutoMuteRequest trackRequest{0, 0, -1, lastTrackId, {}};
    // The indices point at the first effect of the first track, but the ids name the second effect
    // of the last one, and that is the one to be muted.
    AutoMuteRequest effectRequest{1, 0, 0, lastTrackId, "t2b"};
    AutoMuteRequest masterRequest{2, -1, 0, 0, "m1"};
    AutoMuteRequest gone{0, 1, -1, 987654321, {}};
    // Here the track is found and only the slot's uid is unknown. The effect at slot 0 must not be
    // taken in its place.
    AutoMuteRequest goneSlot{1, 1, 0, state().tracks[1].trackId, "nope"};

    Virodad::dispatchAutoMuteRequests (store, {trackRequest, effectRequest, masterRequest, gone, goneSlot});

    EXPECT_TRUE (state().tracks[2].mute);
    EXPECT_FALSE (state().tracks[0].mute);
    EXPECT_FALSE (state().tracks[1].mute) << "a track that is gone is not replaced by the one at its old index";
    EXPECT_TRUE (state().tracks[2].effects[1].mute);
    EXPECT_FALSE (state().tracks[0].effects[0].mute);
    EXPECT_FALSE (state().tracks[1].effects[0].mute);
    EXPECT_TRUE (state().project.masterEffects[1].mute);
    EXPECT_FALSE (state().project.masterEffects[0].mute);
    // Three of the five requests find their item; the other two leave no undo entry.
    EXPECT_EQ (store.getUndoCount(), 3u);
}

TEST_F (AutoMute, PostedRequestsAreDroppedWhenTheShellIsGoneOrShuttingDown)
{
    {
        // Held by pointer so that it can be destroyed after the post and before the message runs.
        auto shell = std::make_unique<FakeShell> (store);
        Virodad::postAutoMuteRequests (*shell, {{0, 0, -1}});
        shell.reset();
        pumpMessages (50);
        EXPECT_FALSE (state().tracks[0].mute);
    }
    {
        FakeShell shell (store);
        Virodad::postAutoMuteRequests (shell, {{0, 0, -1}});
        // Set only after posting, so the flag has to be looked at when the message runs, not just
        // when it is posted.
        shell.shuttingDown = true;
        pumpMessages (50);
        EXPECT_FALSE (state().tracks[0].mute);

        // The earlier message has already been used up by the pumping, so only the new request can
        // mute the track.
        shell.shuttingDown = false;
        Virodad::postAutoMuteRequests (shell, {{0, 0, -1}});
        EXPECT_FALSE (state().tracks[0].mute) << "nothing runs before the message loop";
        pumpMessages (50);
        EXPECT_TRUE (state().tracks[0].mute);
    }
    EXPECT_EQ (store.getUndoCount(), 1u);
}

//==============================================================================
struct DeferredUiApply : ::testing::Test
{
    // Declared before the shell that is built on it, so it is constructed first and destroyed
    // last.
    VirodadStore::StateStore store;
    std::unique_ptr<FakeShell> shell = std::make_unique<FakeShell> (store);
    VirodadStore::AppState captured = seededState();
};

TEST_F (DeferredUiApply, RunsTheThreeStepsInOrderWithTheCapturedState)
{
    Virodad::postDeferredUiApply (*shell, captured);
    captured.tracks.clear(); // the message holds its own copy
    EXPECT_TRUE (shell->steps.isEmpty());

    pumpMessages (50);
    // The 3 matches the three seeded tracks, although the fixture's own state was emptied after
    // the post.
    EXPECT_EQ (shell->steps.joinIntoString (" "), "applier:3 preview presenter");
    // The value is -1 as long as no update has run, as the next test shows, so zero or more means
    // that a time was noted.
    EXPECT_GE (shell->reconcileMs, 0.0);
}

TEST_F (DeferredUiApply, IsDroppedAfterAReseedOrWithoutItsShell)
{
    Virodad::postDeferredUiApply (*shell, captured);
    ++shell->generation; // the store was seeded again in between
    pumpMessages (50);
    EXPECT_TRUE (shell->steps.isEmpty());
    EXPECT_EQ (shell->reconcileMs, -1.0);

    Virodad::postDeferredUiApply (*shell, captured);
    // The message is still queued at this point and must find out by itself that its shell no
    // longer exists.
    shell.reset();
    pumpMessages (50); // must not touch the destroyed shell
}

//==============================================================================
struct ContentRemoval : ::testing::Test
{
    VirodadStore::StateStore store;
    FakeShell shell{store};
    Virodad::ContentEditorContainer container;
    FakeContentEditor pianoRoll{"pianoroll"};
    FakeContentEditor sampleEditor{"sampleeditor"};
    juce::Component sidePanel;
    TrackContent removed, other;

    void SetUp() override
    {
        removed.uniqueId = 5;
        other.uniqueId = 7;

        container.setSize (900, 300);
        container.registerEditor (&pianoRoll);
        container.registerEditor (&sampleEditor);
        container.setPianoRollSidePanel (&sidePanel);
        container.setSidePanelVisible ("pianoroll", true);
        // The piano roll shows clip 5 and the sample editor clip 7, so each test can tell the
        // shown clip from the other one.
        pianoRoll.setContent (5);
        sampleEditor.setContent (7);
        container.setActiveEditor (&pianoRoll);

        shell.container = &container;
        // The active clip is held by pointer, but the arrangement panel's clip by id. A clip
        // without an id can therefore be matched in the one and not in the other.
        shell.activeContent = &removed;
        shell.arrangementActive = 5;
        // Both clips occur among the takes: dropping one leaves two entries, dropping the other
        // leaves one.
        shell.noteTakes = {{0, &other}, {1, &removed}, {2, &other}};
        shell.audioTakes = {{3, &removed}};
    }
};

TEST_F (ContentRemoval, TheShownClipGoingEmptiesTheEditorAndForgetsItEverywhere)
{
    ASSERT_TRUE (container.getSidePanelHost().isVisible());
    Virodad::handleRemovedContent (shell, &removed);

    // Both editors hear of the removal, even the sample editor, which shows a different clip.
    EXPECT_EQ (pianoRoll.told, std::vector<juce::int64>{5});
    EXPECT_EQ (sampleEditor.told, std::vector<juce::int64>{5});
    EXPECT_EQ (container.getActiveEditor(), nullptr);
    EXPECT_TRUE (container.getEmptyOverlay().isVisible());
    EXPECT_FALSE (pianoRoll.isVisible() || sampleEditor.isVisible());
    EXPECT_FALSE (container.getSidePanelHost().isVisible());

    EXPECT_EQ (shell.activeContent, nullptr);
    EXPECT_FALSE (shell.arrangementActive.has_value());
    ASSERT_EQ (shell.noteTakes.size(), 2u);
    // The takes that are left keep their order.
    EXPECT_EQ (shell.noteTakes[0].trackIndex, 0);
    EXPECT_EQ (shell.noteTakes[1].trackIndex, 2);
    EXPECT_TRUE (shell.audioTakes.empty());
}

TEST_F (ContentRemoval, AClipNotShownLeavesTheActiveEditorAndOtherReferences)
{
    Virodad::handleRemovedContent (shell, &other);

    // Clip 7 is loaded in the sample editor, but that is not the active one, so the view stays as
    // it is.
    EXPECT_EQ (container.getActiveEditor(), &pianoRoll);
    EXPECT_FALSE (container.getEmptyOverlay().isVisible());
    EXPECT_EQ (shell.activeContent, &removed);
    EXPECT_EQ (shell.arrangementActive, std::optional<juce::int64> (5));
    EXPECT_EQ (shell.noteTakes.size(), 1u);
    EXPECT_EQ (shell.audioTakes.size(), 1u);
}

TEST_F (ContentRemoval, AClipWithoutIdIsNotAnnouncedButStillLetGo)
{
    // With id 0 there is nothing to tell the editors, yet everything held by pointer must still be
    // let go.
    removed.uniqueId = 0;
    Virodad::handleRemovedContent (shell, &removed);

    EXPECT_TRUE (pianoRoll.told.empty() && sampleEditor.told.empty());
    EXPECT_EQ (container.getActiveEditor(), &pianoRoll);
    EXPECT_EQ (shell.activeContent, nullptr);
    EXPECT_EQ (shell.arrangementActive, std::optional<juce::int64> (5)) << "the panel shows another id";
    EXPECT_EQ (shell.noteTakes.size(), 2u);
    EXPECT_TRUE (shell.audioTakes.empty());
}

TEST_F (ContentRemoval, TheInstalledCallbackIgnoresNullAndOutlivesItsShellSafely)
{
    auto callback = Virodad::makeContentRemovedCallback (shell);
    callback (nullptr);
    EXPECT_TRUE (pianoRoll.told.empty());

    callback (&removed);
    EXPECT_EQ (shell.activeContent, nullptr);

    auto orphan = std::make_unique<FakeShell> (store);
    auto orphanCallback = Virodad::makeContentRemovedCallback (*orphan);
    // The callback outlives the shell it was made for. It has to notice this before using the
    // shell, or it would reach into freed memory.
    orphan.reset();
    orphanCallback (&other); // the shell is gone: nothing to do
}

// From a sync off the message thread nothing of the UI is touched there; the
// work reaches the message thread addressed by the clip's id.
TEST_F (ContentRemoval, FromAnotherThreadTheWorkRunsOnTheMessageThread)
{
    auto callback = Virodad::makeContentRemovedCallback (shell);
    std::thread sync ([&callback, this] { callback (&removed); });
    // Joined before anything is checked, so the callback has returned and the reads below do not
    // race with it. The message loop has not run yet, hence the unchanged UI.
    sync.join();

    EXPECT_TRUE (pianoRoll.told.empty());
    EXPECT_EQ (container.getActiveEditor(), &pianoRoll);
    EXPECT_EQ (shell.activeContent, &removed);

    pumpMessages (50);
    EXPECT_EQ (pianoRoll.told, std::vector<juce::int64>{5});
    EXPECT_EQ (container.getActiveEditor(), nullptr);
    EXPECT_EQ (shell.activeContent, nullptr);
    EXPECT_FALSE (shell.arrangementActive.has_value());
    EXPECT_EQ (shell.noteTakes.size(), 2u);
}
} // namespace
