/*
 * Runs the applier that carries store state over to the engine and the UI, with hooks that only
 * write their names into an event list. The order of that list shows which steps ran and when. The
 * applier works through pointers to the fixture's variables, so a test can change a flag between
 * two calls and read results such as the current track back. Playback and clip selection are
 * applied through calls of their own and checked separately.
 */
#include "shell/StateUiApplier.h"

#include <gtest/gtest.h>

using Virodad::StateUiApplier;

namespace
{
struct ApplierFixture : ::testing::Test
{
    ApplierFixture()
    {
        // At this rate one second is 48000 samples, which the playhead test relies on.
        engine.prepareToPlay (48000.0, 512);
        hooks.engine = &engine;
        hooks.shuttingDown = &shuttingDown;
        hooks.stalePlay = &stalePlay;
        hooks.lastRecording = &lastRecording;
        hooks.currentTrackIndex = &currentTrack;
        hooks.selectedTracks = &selected;
        // Makes a hook that logs a fixed name. Only the pointer to the name is captured, so it
        // must be a string literal or live as long as the hook.
        auto note = [this] (const char* what) { return [this, what] { events.add (what); }; };
        hooks.pendingPresets = note ("pendingPresets");
        hooks.timeGrid = note ("timeGrid");
        hooks.core = note ("core");
        hooks.trackCount = [this] (int n) { events.add ("trackCount " + juce::String (n)); };
        hooks.pianoRoll = note ("pianoRoll");
        hooks.selectionList = [this] (const std::vector<int>&, int current)
        { events.add ("selectionList " + juce::String (current)); };
        hooks.trackProps = [this] (const VirodadStore::AppState&) { events.add ("trackProps"); };
        hooks.content = [this] (const VirodadStore::AppState&) { events.add ("content"); };
        hooks.tracksPanel = note ("tracksPanel");
        hooks.effectTab = [this] (const VirodadStore::AppState&) { events.add ("effectTab"); };
        hooks.stalePlayHook = note ("stalePlay");
        // count() is asked first because operator[] would insert an entry for an unknown id. Such
        // an id resolves to null.
        hooks.resolveClip = [this] (juce::int64 id) { return clips.count (id) != 0 ? clips[id] : nullptr; };
        hooks.selectClip = [this] (TrackContent* c) { events.add (c != nullptr ? "select" : "select none"); };
    }
    ~ApplierFixture() override { engine.releaseResources(); }

    HostAudioProcessor engine;
    StateUiApplier::Hooks hooks;
    bool shuttingDown = false, stalePlay = false, lastRecording = false;
    // No track yet, so the first apply() sees a change of track and runs the hooks that belong to
    // one.
    int currentTrack = -1;
    std::vector<int> selected;
    juce::StringArray events;
    std::map<juce::int64, TrackContent*> clips;
};
} // namespace

TEST_F (ApplierFixture, StepsRunInTheirFixedOrderAndTheGridOnlyOnChange)
{
    StateUiApplier applier (hooks);
    auto state = VirodadStore::makeDefaultAppState (2);
    state.editorView.selectedTrackIndices = {1};
    applier.apply (state);
    EXPECT_EQ (events.joinIntoString (", "), "pendingPresets, timeGrid, core, trackCount 2, pianoRoll, "
                                             "selectionList 1, trackProps, content, tracksPanel, effectTab");
    // Written back by the applier through the pointer in the hooks.
    EXPECT_EQ (currentTrack, 1);

    // The same first track again: no track hooks but the selection list; the grid is unchanged.
    events.clear();
    applier.apply (state);
    EXPECT_EQ (events.joinIntoString (", "),
               "pendingPresets, core, trackCount 2, selectionList 1, trackProps, content, tracksPanel, effectTab");

    // A new tempo is enough to count as a changed grid.
    state.project.bpm = 90.0;
    events.clear();
    applier.apply (state);
    EXPECT_TRUE (events.contains ("timeGrid"));

    // The applier was built before this change and reads the flag through its pointer, so the next
    // apply() must run no hook at all.
    shuttingDown = true;
    events.clear();
    applier.apply (state);
    EXPECT_TRUE (events.isEmpty());
}

TEST_F (ApplierFixture, APlayAfterTheNaturalFinishIsRefusedOnce)
{
    StateUiApplier applier (hooks);
    auto state = VirodadStore::makeDefaultAppState (1);
    state.transport.playing = true;
    // Both rounds must leave the engine stopped, but only the first may call the hook, since the
    // stalePlay flag is still set in the second.
    for (int i = 0; i < 2; ++i)
    {
        engine.stoppedAtEnd.store (true); // the render latched its finish again
        applier.applyPlaybackState (state);
        EXPECT_FALSE (engine.playing.load());
    }
    EXPECT_EQ (events.joinIntoString (","), "stalePlay"); // until the shell clears its flag
}

TEST_F (ApplierFixture, TheStoppedEngineFollowsAPlayheadMoreThanAMillisecondAway)
{
    StateUiApplier applier (hooks);
    auto state = VirodadStore::makeDefaultAppState (1);
    engine.positionSamples.store (48000); // 1 s
    // 0.9 ms away from the engine's position, which is under the limit, so the engine stays where
    // it is.
    state.transport.positionSeconds = 1.0009;
    applier.applyPlaybackState (state);
    EXPECT_EQ (engine.positionSamples.load(), 48000);
    // Now the distance is 2 ms. At 48 samples per millisecond the engine moves on by 96, from
    // 48000 to 48096.
    state.transport.positionSeconds = 1.002;
    applier.applyPlaybackState (state);
    EXPECT_EQ (engine.positionSamples.load(), 48096);
}

TEST_F (ApplierFixture, AnEmptyClipSelectionClearsAndUnresolvedIdsKeepTheSelection)
{
    TrackContent clip;
    clips[7] = &clip;
    StateUiApplier applier (hooks);
    auto state = VirodadStore::makeDefaultAppState (1);
    // Both clips exist in the state, but only 7 is in the map that resolveClip uses.
    state.contents[7].id = 7;
    state.contents[8].id = 8;
    state.editorView.selectedContentIds = {7};
    applier.applyContentSelection (state);
    EXPECT_EQ (applier.getSelectedClip(), &clip);

    state.editorView.selectedContentIds = {8}; // does not resolve
    applier.applyContentSelection (state);
    EXPECT_EQ (applier.getSelectedClip(), &clip);

    state.editorView.selectedContentIds.clear();
    applier.applyContentSelection (state);
    EXPECT_EQ (applier.getSelectedClip(), nullptr);
    // The id that did not resolve caused no call in between.
    EXPECT_EQ (events.joinIntoString (","), "select,select none");
}

TEST_F (ApplierFixture, TimingsAreDescribedInTheirOrder)
{
    StateUiApplier applier (hooks);
    // Real durations would differ from run to run, so the timings are set by hand.
    applier.timings.fill (0.0);
    applier.timings[StateUiApplier::contentStep] = 2.3;
    // Each step is given with one decimal. The four parts in brackets follow trackSel, and the
    // time grid has no entry of its own.
    EXPECT_EQ (applier.describeTimings(), "pendingPresets:0.0 core:0.0 trackCount:0.0 trackSel:0.0 (destroyEd:0.0 "
                                          "pianoRoll:0.0 instrEd:0.0 fxEd:0.0) trackProps:0.0 content:2.3 "
                                          "contentSel:0.0 tracksPanel:0.0 effectTab:0.0");
}
