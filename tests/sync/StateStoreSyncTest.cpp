/*
 * Checks what a sync carries from an AppState into a HostAudioProcessor, without rendering audio.
 * The tests edit a state, hand it to syncToEngine and read the engine back. Track values such as
 * volume and arming wait in the engine's command queue until SyncTest::drainCommands applies them,
 * while effect slots and master values are in place when the sync returns. Graph rebuilds are
 * counted by graphPublications and compared with a count taken earlier, not with a fixed number.
 */
#include "sync/StateStoreSync.h"
#include "sync/SyncTestSupport.h"

#include <gtest/gtest.h>

using namespace VirodadStore;

namespace
{
struct SyncFixture : ::testing::Test
{
    HostAudioProcessor engine;
    StateStoreSync sync{engine};
};
} // namespace

TEST_F (SyncFixture, AWholeStateReachesTheEngine)
{
    auto state = makeDefaultAppState (4);
    state.project.bpm = 90.0;
    state.tracks[1].volume = 0.5f;
    state.tracks[1].pan = -0.25f;
    state.tracks[2].type = TrackState::Type::Audio;
    state.tracks[2].mute = true;
    state.tracks[3].effects = {SyncTest::builtInSlot ("fx", "limiter")};

    sync.syncToEngine (state);
    const auto commands = SyncTest::drainCommands (engine);
    // The first sync sends 14 commands for each track: 4 x 14 = 56. A new per-track command
    // changes this count and also the sum in ARingOverflowKeepsTheNewestValuePerTrack.
    EXPECT_EQ (commands.size(), 4u * 14u);

    EXPECT_DOUBLE_EQ (engine.getTempoMap().tempoAtSeconds (0.0), 90.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (engine.getTrack (i)->uid, state.tracks[(size_t)i].trackUid);
    // Nothing above arms a track; the default state comes with its first track armed.
    EXPECT_TRUE (engine.getTrack (0)->recordArmed);
    EXPECT_EQ (engine.getTrack (1)->volume, 0.5f);
    EXPECT_EQ (engine.getTrack (1)->pan, -0.25f);
    EXPECT_EQ (engine.getTrack (2)->kind, 1);
    EXPECT_TRUE (engine.getTrack (2)->muted);
    ASSERT_EQ (engine.getTrack (3)->effectSlots.size(), 1);
    EXPECT_EQ (engine.getTrack (3)->effectSlots[0]->uid, "fx");
}

TEST_F (SyncFixture, AnUnchangedStateRebuildsNoGraph)
{
    auto state = makeDefaultAppState (8);
    sync.syncToEngine (state);
    const int graphs = sync.graphPublications();
    EXPECT_GE (graphs, 1);

    // A volume travels as a command, so the count stays. The bus target below, named by track id,
    // is routing and costs exactly one new graph.
    state.tracks[3].volume = 0.3f;
    sync.syncToEngine (state);
    EXPECT_EQ (sync.graphPublications(), graphs);

    state.tracks[3].effectOutputBusTargets = {state.tracks[5].trackId};
    sync.syncToEngine (state);
    EXPECT_EQ (sync.graphPublications(), graphs + 1);
}

TEST_F (SyncFixture, EngineTracksFollowTheStateOrderByUid)
{
    auto state = makeDefaultAppState (4);
    sync.syncToEngine (state);
    // Kept as pointers, because the engine must move its track objects along with the state
    // instead of refilling them in place.
    std::vector<Track*> before;
    for (int i = 0; i < 4; ++i)
        before.push_back (engine.getTrack (i));

    // Move the last track to the front.
    std::rotate (state.tracks.begin(), state.tracks.begin() + 3, state.tracks.end());
    // The rotation turns the order 0 1 2 3 into 3 0 1 2, so each index is set to the track's new
    // position.
    for (int i = 0; i < 4; ++i)
        state.tracks[(size_t)i].index = i;
    sync.syncToEngine (state);

    EXPECT_EQ (engine.getTrack (0), before[3]);
    EXPECT_EQ (engine.getTrack (1), before[0]);
    EXPECT_EQ (engine.getTrack (2), before[1]);
    EXPECT_EQ (engine.getTrack (3), before[2]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (engine.getTrack (i)->uid, state.tracks[(size_t)i].trackUid);
}

TEST_F (SyncFixture, TracksTheStateNoLongerHasAreEmptiedUnlessKept)
{
    auto state = makeDefaultAppState (3);
    state.tracks[2].effects = {SyncTest::builtInSlot ("x", "delay")};
    sync.syncToEngine (state);
    auto* third = engine.getTrack (2);
    ASSERT_EQ (third->effectSlots.size(), 1);

    auto fewer = state;
    fewer.tracks.pop_back();
    // The last argument is keepStaleTracks. The plain call further down sends the same shorter
    // state without it, and that one empties the track.
    sync.syncToEngine (fewer, {}, false, true);
    EXPECT_EQ (third->effectSlots.size(), 1) << "kept while keepStaleTracks";

    sync.syncToEngine (fewer);
    EXPECT_EQ (engine.getTrack (2), third) << "the track object stays in its slot";
    EXPECT_TRUE (third->effectSlots.isEmpty());
}

TEST_F (SyncFixture, DuringAnExportOnlyCommandsTravelAndTheGraphWaits)
{
    auto state = makeDefaultAppState (2);
    sync.syncToEngine (state);
    (void)SyncTest::drainCommands (engine);
    const int graphs = sync.graphPublications();

    engine.exportInProgress = true;
    state.tracks[1].volume = 0.7f;
    state.tracks[1].effectOutputBusTargets = {state.tracks[0].trackId};
    state.tracks[1].effects = {SyncTest::builtInSlot ("e", "limiter")};
    sync.syncToEngine (state);
    (void)SyncTest::drainCommands (engine);
    EXPECT_EQ (engine.getTrack (1)->volume, 0.7f);
    EXPECT_TRUE (engine.getTrack (1)->effectSlots.isEmpty());
    EXPECT_EQ (sync.graphPublications(), graphs);

    engine.exportInProgress = false;
    // The state is the same as in the call before, so the sync must remember that the structure is
    // still owed. The routing and the effect together cost one graph.
    sync.syncToEngine (state);
    EXPECT_EQ (sync.graphPublications(), graphs + 1);
    EXPECT_EQ (engine.getTrack (1)->effectSlots.size(), 1);
}

TEST_F (SyncFixture, ARingOverflowKeepsTheNewestValuePerTrack)
{
    // 128 tracks x 14 commands overflow the 4096-entry ring on the third sync
    // without a drain; the newest volumes must still arrive.
    auto state = makeDefaultAppState (128);
    // One sync queues 128 x 14 = 1792 commands: two make 3584 and still fit, the third brings
    // 5376. After four rounds the volume must be 0.1 x 4 = 0.4.
    for (int round = 0; round < 4; ++round)
    {
        for (auto& t : state.tracks)
            t.volume = 0.1f * (float)(round + 1);
        sync.syncToEngine (state);
    }
    // Read before the drain: a dropped command could leave a track with an older volume.
    EXPECT_EQ (engine.trackCommands.droppedCount(), 0u);
    (void)SyncTest::drainCommands (engine);
    for (int i = 0; i < 128; ++i)
        EXPECT_FLOAT_EQ (engine.getTrack (i)->volume, 0.4f) << i;
}

TEST_F (SyncFixture, MasterValuesAndTheLoopRangeReachTheEngine)
{
    auto state = makeDefaultAppState (1);
    state.project.bpm = 120.0;
    state.project.masterVolume = 0.5f;
    state.project.masterPan = 3.0f;
    state.project.isLoopingEnabled = true;
    state.project.loopStartBeat = 4.0;
    state.project.loopEndBeat = 8.0;
    sync.syncToEngine (state);
    EXPECT_EQ (engine.masterVolume.load(), 0.5f);
    EXPECT_EQ (engine.masterPan.load(), 1.0f);
    // Beats become seconds at 120 BPM, half a second a beat: beats 4 to 8 are 2 s to 4 s.
    EXPECT_DOUBLE_EQ (engine.loopState.rangeStart.load(), 2.0);
    EXPECT_DOUBLE_EQ (engine.loopState.rangeEnd.load(), 4.0);

    // Switched off, the range stays; only the switch goes over.
    state.project.isLoopingEnabled = false;
    sync.syncToEngine (state);
    EXPECT_FALSE (engine.loopEnabled.load());
    EXPECT_DOUBLE_EQ (engine.loopState.rangeStart.load(), 2.0);
    EXPECT_DOUBLE_EQ (engine.loopState.rangeEnd.load(), 4.0);

    AppState captured;
    // Capture is the way back: 2 s and 4 s are beats 4 and 8 again, and the range is reported
    // although the loop is off.
    sync.captureEngineState (captured);
    EXPECT_EQ (captured.project.masterVolume, 0.5f);
    EXPECT_FALSE (captured.project.isLoopingEnabled);
    EXPECT_DOUBLE_EQ (captured.project.loopStartBeat, 4.0);
    EXPECT_DOUBLE_EQ (captured.project.loopEndBeat, 8.0);

    // A clip that owns the loop leaves the song's range open.
    state.project.isLoopingEnabled = true;
    // The owner id alone is enough, as the test adds no clip 77. The range 2 to 4 gives way to 0
    // to -1, an end before the start.
    state.project.loopOwnerContentId = 77;
    sync.syncToEngine (state);
    EXPECT_TRUE (engine.loopEnabled.load());
    EXPECT_DOUBLE_EQ (engine.loopState.rangeStart.load(), 0.0);
    EXPECT_DOUBLE_EQ (engine.loopState.rangeEnd.load(), -1.0);
}

TEST_F (SyncFixture, MasterLanesAndMetronomeSettingsReachTheEngine)
{
    auto state = makeDefaultAppState (2);
    AutomationLaneState lane;
    lane.parameterId = "master:volume";
    lane.points = makeSharedAutomationPoints ({{0.0, 0.25f}, {4.0, 0.75f}});
    state.project.masterAutomationLanes = {lane};
    state.project.metronomeEnabled = true;
    state.project.metronomeVolume = 1.5f;
    state.project.metronomeAccentEnabled = false;
    state.project.beatsPerBar = 3;
    state.project.beatUnit = 8;
    state.project.songStartBeat = 2.0;
    state.project.isLoopingEnabled = true;

    sync.syncToEngine (state);
    ASSERT_EQ (engine.masterAutomationLanes.size(), 1u);
    EXPECT_EQ (engine.masterAutomationLanes[0].parameterId, "master:volume");
    ASSERT_EQ (engine.masterAutomationLanes[0].points.size(), 2u);
    // The view the audio thread reads. Its address is kept because a new publication shows as a
    // different pointer.
    const auto* published = engine.masterAutomation.audioView.load();
    ASSERT_NE (published, nullptr);
    EXPECT_TRUE (engine.metronomeEnabled.load());
    EXPECT_FLOAT_EQ (engine.metronomeVolume.load(), 1.0f);
    EXPECT_FALSE (engine.accentFirstBeat.load());
    EXPECT_EQ (engine.timeSigNumerator.load(), 3);
    EXPECT_EQ (engine.timeSigDenominator.load(), 8);
    EXPECT_DOUBLE_EQ (engine.songStartBeat, 2.0);
    EXPECT_TRUE (engine.loopEnabled.load());

    // Unchanged lanes are not published again, and an unchanged meter does not restart the click.
    engine.meterChanged = false;
    // Only a track value changes, so this sync must leave the view's address alone and
    // meterChanged, cleared above, unset.
    state.tracks[1].volume = 0.2f;
    sync.syncToEngine (state);
    EXPECT_EQ (engine.masterAutomation.audioView.load(), published);
    EXPECT_FALSE (engine.meterChanged.load());

    state.project.masterAutomationLanes.clear();
    sync.syncToEngine (state);
    EXPECT_TRUE (engine.masterAutomationLanes.empty());
    // Removing the last lane is a change too: without a new view the audio thread would go on with
    // the old points.
    EXPECT_NE (engine.masterAutomation.audioView.load(), published);
}

TEST_F (SyncFixture, DisarmingStopsHeldNotesOnlyWhileStopped)
{
    auto state = makeDefaultAppState (2);
    struct Case
    {
        bool playing, expectFlush;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases)
    {
        state.tracks[1].armed = true;
        sync.syncToEngine (state);
        SyncTest::drainCommands (engine);
        ASSERT_TRUE (engine.getTrack (1)->recordArmed);

        // Cleared after the arming has been drained, so a flag seen below can come only from the
        // disarm.
        engine.getTrack (1)->flushRequested = false;
        engine.playing = c.playing;
        state.tracks[1].armed = false;
        sync.syncToEngine (state);
        SyncTest::drainCommands (engine);
        EXPECT_EQ (engine.getTrack (1)->flushRequested.load(), c.expectFlush) << "playing " << c.playing;
    }
    engine.playing = false;
}

TEST_F (SyncFixture, TheEnginesOwnGraphRequestIsHonouredOnceAndWaitsForAnExport)
{
    auto state = makeDefaultAppState (3);
    sync.syncToEngine (state);
    const int graphs = sync.graphPublications();

    // The engine can ask for a graph although the state is unchanged. One sync uses the request
    // up, so the next identical one adds nothing.
    engine.graphDirtyRequested = true;
    sync.syncToEngine (state);
    EXPECT_EQ (sync.graphPublications(), graphs + 1);
    sync.syncToEngine (state);
    EXPECT_EQ (sync.graphPublications(), graphs + 1);

    engine.exportInProgress = true;
    // Raised during an export, the request must be held over and not cleared: the count stays at
    // graphs + 1 until the first sync afterwards.
    engine.graphDirtyRequested = true;
    sync.syncToEngine (state);
    EXPECT_EQ (sync.graphPublications(), graphs + 1);
    engine.exportInProgress = false;
    sync.syncToEngine (state);
    EXPECT_EQ (sync.graphPublications(), graphs + 2);
}

TEST_F (SyncFixture, AnInputTableChangedDuringAnExportReachesTheGraphWithTheNextSync)
{
    auto state = makeDefaultAppState (2);
    // Published before the first sync, so the counted graph already knows this table and only the
    // later change can ask for another.
    engine.publishInputChannelTable ({"In 1", "In 2"}, {0, 1});
    sync.syncToEngine (state);
    const int graphs = sync.graphPublications();

    engine.exportInProgress = true;
    engine.publishInputChannelTable ({"In 1", "In 3"}, {0, 2}); // the device changed meanwhile
    sync.syncToEngine (state);
    EXPECT_EQ (sync.graphPublications(), graphs) << "nothing is published while the export holds the engine";
    engine.exportInProgress = false;

    sync.syncToEngine (state);
    EXPECT_EQ (sync.graphPublications(), graphs + 1);
    sync.syncToEngine (state);
    EXPECT_EQ (sync.graphPublications(), graphs + 1) << "once";
}
