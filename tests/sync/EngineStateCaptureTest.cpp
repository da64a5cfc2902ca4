/*
 * Checks the way back from the engine to an AppState: what a capture reads from tracks, effect
 * slots, clips, loop and project fields, and what it fills in or leaves out. Some tests plant
 * values straight in the engine; others first send a state through syncToEngine and then compare
 * the captured state with it. Tracks with nothing in them are left out, so a track's place in the
 * captured list is not its engine position; its index field gives that.
 */
#include "sync/EngineStateCapture.h"
#include "sync/StateStoreSync.h"
#include "sync/SyncTestSupport.h"

#include <gtest/gtest.h>

using namespace VirodadStore;

TEST (EngineStateCapture, AnEmptyEngineGivesAStateWithoutTracks)
{
    HostAudioProcessor engine;
    // Starts with three tracks, to show that a capture replaces the lists it finds instead of
    // adding to them.
    AppState state = makeDefaultAppState (3);
    captureEngineState (engine, state);
    EXPECT_TRUE (state.tracks.empty());
    EXPECT_TRUE (state.contents.empty());
    EXPECT_TRUE (state.project.tempoPoints.empty()) << "a single tempo point is not captured";
}

TEST (EngineStateCapture, AnOpenLoopEndGivesMinusOneAndOnlyAnActiveClipLoopNamesItsOwner)
{
    HostAudioProcessor engine;
    // A negative range end stands for an open loop and is captured as -1.
    engine.loopState.rangeEnd.store (-1.0);
    // Kind and source already name clip 42, but the loop is not active yet, so the capture must
    // report owner 0.
    engine.loopState.kind.store (LoopStateManager::midiPreview);
    engine.loopState.source.store (42);
    AppState state;
    captureEngineState (engine, state);
    EXPECT_EQ (state.project.loopEndBeat, -1.0);
    EXPECT_EQ (state.project.loopOwnerContentId, 0) << "an inactive loop has no owner";

    // The same kind and source count once the loop is active.
    engine.loopState.active.store (1);
    captureEngineState (engine, state);
    EXPECT_EQ (state.project.loopOwnerContentId, 42);
}

TEST (EngineStateCapture, AClipWithoutSourceIsItsOwnSourceAndKeepsItsSlotIndex)
{
    TrackContent clip;
    clip.uniqueId = 12;
    clip.type = TrackContent::notesKind;
    // The track index is passed in by the caller and stored as given. No source has been set, so
    // the clip's own id 12 is used.
    const auto own = StateStoreSync::contentStateFromEngine (clip, 5);
    EXPECT_EQ (own.id, 12);
    EXPECT_EQ (own.sourceContentId, 12);
    EXPECT_EQ (own.trackIndex, 5);
    EXPECT_EQ (own.type, ContentState::Type::Notes);
    // A source that is set wins over the clip's own id.
    clip.sourceContentId = 3;
    EXPECT_EQ (StateStoreSync::contentStateFromEngine (clip, 5).sourceContentId, 3);
}

// store -> engine -> store is the identity for every field that travels.
TEST (EngineStateCapture, SyncThenCaptureGivesTheTrackFieldsBack)
{
    HostAudioProcessor engine;
    StateStoreSync sync (engine);
    auto state = makeDefaultAppState (2);
    // The second track is the one filled in, so a captured index of 1 cannot be mistaken for the
    // list position, which is 0.
    auto& t = state.tracks[1];
    t.type = TrackState::Type::Audio;
    // The float values here are exact in binary, such as 0.5, 0.25 and -2.5, so they can be
    // compared with EXPECT_EQ after the round trip.
    t.volume = 0.5f;
    t.pan = 0.25f;
    t.mute = true;
    t.solo = true;
    t.monitor = true;
    t.effectChainBypassed = true;
    t.audioInputChannelIndex = 2;
    t.audioInputStereo = false;
    t.audioInputGainDb = -3.0f;
    t.effectChainOutputGainDb = 1.5f;
    t.instrumentOutputGainDb = -2.5f;
    t.instrumentOutputPan = 0.75f;
    t.midiFilters = {{"Pads", 3}};
    t.midiPlaybackOffsetMs = 12;
    t.instrumentModulatorsPanelOpen = true;
    AutomationLaneState lane;
    lane.parameterId = "pan";
    lane.points = makeSharedAutomationPoints ({{2.0, 0.25f, 0.5f, 2}});
    t.automationLanes = {lane};
    auto fx = SyncTest::builtInSlot ("fx1", "limiter");
    fx.mixLevel = 0.5f;
    fx.pan = -0.5f;
    fx.mute = true;
    fx.iconFileName = "limiter.png";
    t.effects = {fx};

    sync.syncToEngine (state);
    (void)SyncTest::drainCommands (engine);

    // A fresh state, so whatever the checks below find in it must have come from the engine.
    AppState captured;
    sync.captureEngineState (captured);
    ASSERT_EQ (captured.tracks.size(), 1u) << "only the track with something in it";
    const auto& c = captured.tracks[0];
    EXPECT_EQ (c.index, 1);
    EXPECT_EQ (c.type, TrackState::Type::Audio);
    EXPECT_EQ (c.trackUid, t.trackUid);
    EXPECT_EQ (c.volume, 0.5f);
    EXPECT_EQ (c.pan, 0.25f);
    EXPECT_TRUE (c.mute);
    EXPECT_TRUE (c.solo);
    EXPECT_FALSE (c.armed);
    EXPECT_TRUE (c.monitor);
    EXPECT_TRUE (c.effectChainBypassed);
    EXPECT_EQ (c.audioInputChannelIndex, 2);
    EXPECT_FALSE (c.audioInputStereo);
    EXPECT_EQ (c.audioInputGainDb, -3.0f);
    EXPECT_EQ (c.effectChainOutputGainDb, 1.5f);
    EXPECT_EQ (c.instrumentOutputGainDb, -2.5f);
    EXPECT_EQ (c.instrumentOutputPan, 0.75f);
    ASSERT_EQ (c.midiFilters.size(), 1u);
    EXPECT_EQ (c.midiFilters[0].name, "Pads");
    EXPECT_EQ (c.midiPlaybackOffsetMs, 12);
    EXPECT_TRUE (c.instrumentModulatorsPanelOpen);
    ASSERT_EQ (c.automationLanes.size(), 1u);
    // Compares the lane as a whole, so its point must also come back with its third and fourth
    // values, not just beat and value.
    EXPECT_EQ (c.automationLanes[0], lane);
    ASSERT_EQ (c.effects.size(), 1u);
    EXPECT_EQ (c.effects[0].uid, "fx1");
    EXPECT_TRUE (c.effects[0].isInternal);
    EXPECT_EQ (c.effects[0].internalPluginId, "limiter");
    EXPECT_EQ (c.effects[0].mixLevel, 0.5f);
    EXPECT_EQ (c.effects[0].pan, -0.5f);
    EXPECT_TRUE (c.effects[0].mute);
    EXPECT_EQ (c.effects[0].iconFileName, "limiter.png");
}

TEST (EngineStateCapture, ASlotWithoutUidGetsOneInBothPlaces)
{
    HostAudioProcessor engine;
    auto* slot = new EffectSlot();
    // Cleared by hand, so the slot has no uid whatever its constructor does.
    slot->uid = {};
    engine.getTrack (4)->effectSlots.add (slot);
    AppState captured;
    captureEngineState (engine, captured);
    ASSERT_EQ (captured.tracks.size(), 1u);
    ASSERT_EQ (captured.tracks[0].effects.size(), 1u);
    const auto uid = captured.tracks[0].effects[0].uid;
    EXPECT_EQ (uid.length(), 32);
    // The generated uid is written back into the engine's slot. Without that, a second capture
    // would give the same effect another uid.
    EXPECT_EQ (slot->uid, uid);
}

TEST (EngineStateCapture, ClipsAreCapturedWithTheirTrackAndTheNextIdMovesPastThem)
{
    HostAudioProcessor engine;
    auto* track = engine.getTrack (2);
    {
        // The clip list is changed under the modifier, whose block ends before the capture reads
        // the list.
        const Track::ContentsLockedModifier modifier (track);
        auto* clip = new TrackContent();
        clip->uniqueId = 41;
        clip->name = "Verse";
        clip->startBeat = 8.0;
        clip->lengthBeats = 16.0;
        track->contents.add (clip);
    }
    AppState captured;
    captureEngineState (engine, captured);
    ASSERT_EQ (captured.tracks.size(), 1u);
    EXPECT_EQ (captured.tracks[0].contentIds, (std::vector<juce::int64>{41}));
    ASSERT_EQ (captured.contents.count (41), 1u);
    const auto& c = captured.contents.at (41);
    EXPECT_EQ (c.trackIndex, 2);
    EXPECT_EQ (c.sourceContentId, 41);
    EXPECT_EQ (c.name, "Verse");
    EXPECT_EQ (c.startBeat, 8.0);
    EXPECT_EQ (c.lengthBeats, 16.0);
    // One past the highest clip id, 41 + 1, so that the next clip made from this state cannot take
    // an id in use.
    EXPECT_EQ (captured.nextContentId, 42);
}

// The clip table and the project fields that travel come back from the engine unchanged.
TEST (EngineStateCapture, SyncThenCaptureGivesClipsAndProjectFieldsBack)
{
    HostAudioProcessor engine;
    StateStoreSync sync (engine);
    auto state = makeDefaultAppState (3);
    state.project.bpm = 100.0;
    state.project.masterVolume = 0.8f;
    state.project.masterPan = -0.2f;
    state.project.isLoopingEnabled = true;
    state.project.loopStartBeat = 4.0;
    state.project.loopEndBeat = 12.0;
    AutomationLaneState lane;
    // The master's lanes are held in the project state, so they are compared there and not through
    // a track.
    lane.parameterId = "master:pan";
    lane.points = makeSharedAutomationPoints ({{1.0, 0.75f}});
    state.project.masterAutomationLanes = {lane};

    ContentState notes;
    notes.id = 7;
    notes.sourceContentId = 7;
    notes.trackIndex = 0;
    notes.name = "Chords";
    notes.startBeat = 2.0;
    notes.lengthBeats = 8.0;
    notes.singerLyrics = "la la";
    notes.notesData = juce::JSON::parse (R"([{"note":62,"velocity":100,"start":0.5,"duration":1.5}])");
    ContentState beats;
    beats.id = 8;
    beats.sourceContentId = 8;
    beats.trackIndex = 2;
    beats.type = ContentState::Type::Beats;
    beats.name = "Groove";
    beats.beatsNumSteps = 16;
    juce::StringArray rows, velocities, pans;
    // Builds 24 rows of 16 steps as text. A step is on when (i + r) % 3 is 0, so row 0 reads
    // 1001001001001001 and row 1 starts 001; rows that differ reveal a swap or shift of rows.
    for (int r = 0; r < 24; ++r)
    {
        juce::String row, v, p;
        for (int i = 0; i < 16; ++i)
        {
            row << ((i + r) % 3 == 0 ? "1" : "0");
            // Velocities cycle through 0.00, 0.25, 0.50 and 0.75 with two decimals, pans use
            // three, and row 1 alone is panned. The strings are compared as text further down, so
            // the number of decimals has to match what the capture writes.
            v << (i > 0 ? "," : "") << juce::String ((i % 4) * 0.25, 2);
            p << (i > 0 ? "," : "") << juce::String (r == 1 ? -0.5 : 0.0, 3);
        }
        rows.add (row);
        velocities.add (v);
        pans.add (p);
    }
    // Rows are joined by a bar; within a row, velocities and pans are separated by commas, while
    // grid steps stand side by side.
    beats.beatsGridData = rows.joinIntoString ("|");
    beats.beatsVelocityData = velocities.joinIntoString ("|");
    beats.beatsPanData = pans.joinIntoString ("|");
    state.contents = ContentMap {{{7, notes}, {8, beats}}};
    // A clip needs both its entry in the contents table and its id in its track's list; the middle
    // track gets none.
    state.tracks[0].contentIds = {7};
    state.tracks[2].contentIds = {8};

    sync.syncToEngine (state);
    (void)SyncTest::drainCommands (engine);
    AppState captured;
    sync.captureEngineState (captured);

    EXPECT_DOUBLE_EQ (captured.project.bpm, 100.0);
    EXPECT_FLOAT_EQ (captured.project.masterVolume, 0.8f);
    EXPECT_FLOAT_EQ (captured.project.masterPan, -0.2f);
    EXPECT_TRUE (captured.project.isLoopingEnabled);
    EXPECT_NEAR (captured.project.loopStartBeat, 4.0, 1.0e-9);
    EXPECT_NEAR (captured.project.loopEndBeat, 12.0, 1.0e-9);
    EXPECT_EQ (captured.project.masterAutomationLanes, state.project.masterAutomationLanes);

    ASSERT_EQ (captured.contents.size(), 2u);
    const auto& n = captured.contents.at (7);
    EXPECT_EQ (n.trackIndex, 0);
    EXPECT_EQ (n.name, "Chords");
    EXPECT_EQ (n.startBeat, 2.0);
    EXPECT_EQ (n.singerLyrics, "la la");
    // Compared in depth because two vars holding objects are equal only if they share the same
    // object, and the captured notes are new ones.
    EXPECT_TRUE (varDeepEquals (n.notesData, notes.notesData)) << juce::JSON::toString (n.notesData, true);
    const auto& b = captured.contents.at (8);
    EXPECT_EQ (b.type, ContentState::Type::Beats);
    EXPECT_EQ (b.beatsNumSteps, 16);
    EXPECT_EQ (b.beatsGridData, beats.beatsGridData);
    // 384 steps and 23 bars between the 24 rows make 407 characters.
    EXPECT_EQ (b.beatsGridData.length(), 24 * 16 + 23);
    EXPECT_EQ (b.beatsVelocityData, beats.beatsVelocityData);
    EXPECT_EQ (b.beatsPanData, beats.beatsPanData);
    // Three tracks went in; the one without a clip is not captured.
    EXPECT_EQ (captured.tracks.size(), 2u) << "tracks with clips only";
}
