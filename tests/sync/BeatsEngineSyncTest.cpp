/*
 * Checks that a drums track in the app state gets a beats engine with the right kit, and that the
 * kit can be read back out of the engine. The fixture writes three small kits to a scratch folder,
 * points the sync's kit lister at it and sends the app log to a file there. Tests edit the state,
 * call syncNow, then look at the engine, the active kit and the logged load attempts. The log
 * lines matter as much as the kit, because they show whether a sync tried to load at all.
 */
#include "editors/KitFolders.h"
#include "sync/EngineStateCapture.h"
#include "sync/StateStoreSync.h"
#include "sync/SyncTestSupport.h"
#include "sync/TrackSnapshot.h"

#include "Common/AppLog.h"
#include "Common/VarDeepEquals.h"
#include "engine/beats/KitBeatsEngine.h"

#include <gtest/gtest.h>

using namespace VirodadStore;

namespace
{
// A drums track on slot 0 and an installed-kits folder of three kits.
struct BeatsSyncFixture : ::testing::Test
{
    // Member order counts here: the log path is built from the scratch folder, and the sync is
    // built on the engine. Destruction runs the other way, so the sync goes before the engine and
    // the folder goes last.
    EditorsTest::ScratchFolder scratch;
    juce::File log = scratch.root.getChildFile ("sync.log");
    // Read before the constructor body redirects the log, so the destructor can put the earlier
    // file back.
    juce::File previousLog = Virodad::AppLog::getLogFile();
    HostAudioProcessor engine;
    StateStoreSync sync{engine};
    AppState state = makeDefaultAppState (1);

    BeatsSyncFixture()
    {
        const auto kits = scratch.root.getChildFile ("kits");
        kits.createDirectory();
        EditorsTest::writeKit (kits, "1", "808 kit", 2);
        EditorsTest::writeKit (kits, "2", "909 kit", 3);
        EditorsTest::writeKit (kits, "3", "Brushes", 1);
        // The lambda keeps its own copy of the folder path, since the local variable is gone by
        // the time a sync asks for the kits. It lists the folder anew on each call.
        sync.instrumentLifecycle().setDrumKitLister ([kits] { return DrumkitLibrary::listKits ({kits}); });
        Virodad::AppLog::setLogFile (log);
        state.tracks[0].type = TrackState::Type::Drums;
    }
    // The log is global to the process. Restoring it here, before the members go, stops later
    // tests from logging into this scratch folder.
    ~BeatsSyncFixture() override { Virodad::AppLog::setLogFile (previousLog); }

    Track& track() { return *engine.getTrack (0); }
    KitBeatsEngine* beats() { return kitBeatsEngineOf (track()); }
    juce::String activeKit()
    {
        const auto* kit = beats() != nullptr ? beats()->getActiveKitEntry() : nullptr;
        return kit != nullptr ? kit->name : juce::String ("<none>");
    }
    // Keeps just the text after the tag, so timestamps or other prefixes do not matter: a line
    // ending in "[StateStoreSync][Beats] init load kit='X' loaded=false" gives "init load kit='X'
    // loaded=false". The whole file is read on each call, so the result covers every sync of the
    // test so far.
    juce::StringArray beatsLogLines()
    {
        juce::StringArray lines, result;
        lines.addLines (log.loadFileAsString());
        for (const auto& line : lines)
            if (line.contains ("[StateStoreSync][Beats] "))
                result.add (line.fromFirstOccurrenceOf ("[StateStoreSync][Beats] ", false, false));
        return result;
    }
    // Commands the sync has queued are drained at once, so the tests can check the engine straight
    // after this returns.
    void syncNow()
    {
        sync.syncToEngine (state);
        (void)SyncTest::drainCommands (engine);
    }
};
} // namespace

TEST_F (BeatsSyncFixture, ADrumsTrackGetsAnEngineWithTheStatesKit)
{
    state.tracks[0].beatsKitName = "909 kit";
    syncNow();
    ASSERT_NE (beats(), nullptr);
    EXPECT_EQ (activeKit(), "909 kit");
    EXPECT_EQ (beats()->getKitNames(), juce::StringArray ({"808 kit", "909 kit", "Brushes"}));
    EXPECT_DOUBLE_EQ (beats()->getSampleRate(), engine.getEngineSampleRate());
    // A single line means that a kit found at the first attempt is not loaded again.
    EXPECT_EQ (beatsLogLines(), juce::StringArray ({"init load kit='909 kit' loaded=true"}));

    // Without a kit name the first installed kit is loaded.
    auto other = makeDefaultAppState (2);
    other.tracks[1].type = TrackState::Type::Drums;
    state = other;
    syncNow();
    EXPECT_EQ (kitBeatsEngineOf (*engine.getTrack (1))->getActiveKitEntry()->name, "808 kit");
}

TEST_F (BeatsSyncFixture, AKitThatIsNotInstalledKeepsTheFirstKit)
{
    // The name and the engine state agree on a kit that is not there. Both attempts, at creation
    // and after the state is applied, fail and leave the first installed kit active.
    state.tracks[0].beatsKitName = "X";
    state.tracks[0].beatsEngineState = juce::JSON::parse (R"({"kitName": "X", "numTracks": 1})");
    syncNow();
    EXPECT_EQ (activeKit(), "808 kit");
    EXPECT_EQ (beatsLogLines(),
               juce::StringArray ({"init load kit='X' loaded=false", "enforce kit after setState='X' loaded=false"}));
}

// A kit that is not installed is tried once: later syncs of the same name,
// whatever else changed, neither load nor log; a new name, or the named kit
// turning up, is tried again.
TEST_F (BeatsSyncFixture, AMissingKitIsTriedOnceUntilTheNameOrTheKitsChange)
{
    state.tracks[0].beatsKitName = "X";
    syncNow();
    const auto told = beatsLogLines();
    // The first sync of a missing kit logs two attempts, even though no engine state has been set
    // here.
    ASSERT_EQ (told.size(), 2) << told.joinIntoString ("\n");
    // Each pass changes the volume and hands in a newly parsed engine state, so the syncs have
    // real work; only the kit name stays the same. The log must not grow.
    for (float volume : {0.5f, 0.25f, 0.75f})
    {
        state.tracks[0].volume = volume;
        state.tracks[0].beatsEngineState = juce::JSON::parse (R"({"kitName": "X", "outputGainDb": -1})");
        syncNow();
    }
    EXPECT_EQ (beatsLogLines(), told);
    EXPECT_EQ (activeKit(), "808 kit");

    state.tracks[0].beatsKitName = "Y";
    syncNow();
    // An engine that already exists makes one attempt for a new missing name, not the two made at
    // creation.
    EXPECT_EQ (beatsLogLines().size(), told.size() + 1) << beatsLogLines().joinIntoString ("\n");

    // The kit is installed after all: the next sync loads it.
    const auto kits = scratch.root.getChildFile ("kits");
    EditorsTest::writeKit (kits, "4", "Y", 2);
    // The state still asks for "Y" and is not touched. The change in the engine's kit list alone
    // has to make the next sync try again.
    beats()->rescanKits (DrumkitLibrary::listKits ({kits}), "808 kit");
    syncNow();
    EXPECT_EQ (activeKit(), "Y");
}

TEST_F (BeatsSyncFixture, LaterSyncsFollowTheKitNameAndTheEngineState)
{
    state.tracks[0].beatsKitName = "808 kit";
    syncNow();
    auto* first = beats();

    state.tracks[0].beatsKitName = "Brushes";
    // Name and engine state change together. The kit is loaded first, then the state is applied,
    // and the engine has to give back exactly the state it was handed.
    state.tracks[0].beatsEngineState = juce::JSON::parse (R"({"kitName": "Brushes", "outputGainDb": -4})");
    syncNow();
    EXPECT_EQ (beats(), first) << "the engine is kept";
    EXPECT_EQ (activeKit(), "Brushes");
    EXPECT_TRUE (Virodad::varDeepEquals (beats()->toKitJson(), state.tracks[0].beatsEngineState));

    // A state naming another kit than the track's name: the name wins.
    state.tracks[0].beatsEngineState = juce::JSON::parse (R"({"kitName": "909 kit"})");
    syncNow();
    EXPECT_EQ (activeKit(), "Brushes");
    // The third line belongs to the second sync above: applying a state that names "909 kit" moves
    // the engine off "Brushes", so the track's kit is loaded once more. The first change of kit
    // needed no such correction.
    EXPECT_EQ (beatsLogLines(),
               juce::StringArray ({"init load kit='808 kit' loaded=true", "load existing kit='Brushes' loaded=true",
                                   "enforce existing kit after setState='Brushes' loaded=true"}));
}

TEST_F (BeatsSyncFixture, LeavingTheDrumsTypeRemovesTheEngineAndComingBackMakesANewOne)
{
    state.tracks[0].beatsKitName = "909 kit";
    syncNow();
    ASSERT_NE (beats(), nullptr);
    // Taken after the engine has been made, so the difference below counts just the publication
    // caused by its removal.
    const auto graphsBefore = sync.graphPublications();

    state.tracks[0].type = TrackState::Type::Instrument;
    syncNow();
    EXPECT_EQ (track().beatsEngine, nullptr);
    EXPECT_EQ (sync.graphPublications(), graphsBefore + 1) << "the engine graph is published again";

    state.tracks[0].type = TrackState::Type::Drums;
    state.tracks[0].beatsKitName = "Brushes";
    syncNow();
    ASSERT_NE (beats(), nullptr);
    EXPECT_EQ (activeKit(), "Brushes");
}

// store -> engine -> store gives the drums track's kit back.
TEST_F (BeatsSyncFixture, SyncThenCaptureGivesTheKitBack)
{
    // The state has two rows although the "909 kit" written by the fixture has three drums, and
    // the kit name on the track differs from the one in here.
    const auto engineState = juce::JSON::parse (
        R"({"kitName": "909 kit", "numTracks": 2, "outputGainDb": -6.5,
            "drumTracks": [{"name": "Kick", "volume": 0.7}, {"name": "Snare", "mute": true}],
            "drumOutputTargets": [[-1], [5, -1]], "midiOutChannel": 3})");
    state.tracks[0].beatsKitName = "TR-909"; // an older name of the same kit
    state.tracks[0].beatsEngineState = engineState;
    // The map key, the clip's own ids and the track's content list all have to say 4 for the clip
    // to belong to the track.
    ContentState clip;
    clip.id = 4;
    clip.sourceContentId = 4;
    clip.trackIndex = 0;
    clip.type = ContentState::Type::Beats;
    clip.beatsNumSteps = 16;
    state.contents = ContentMap {{{4, clip}}};
    state.tracks[0].contentIds = {4};
    syncNow();

    // Capturing into an empty state means that everything checked below came from the engine, not
    // from the state that was synced.
    AppState captured;
    captureEngineState (engine, captured);
    ASSERT_EQ (captured.tracks.size(), 1u);
    const auto& c = captured.tracks[0];
    EXPECT_EQ (c.type, TrackState::Type::Drums);
    // The capture gives the installed kit's name, not the older one the state asked for.
    EXPECT_EQ (c.beatsKitName, "909 kit");
    // Two rows over the kit's three drums: the state carries the rows' own layers as well.
    auto expected = engineState.clone();
    // The property goes onto a clone because copies of a juce::var share one object; setting it on
    // engineState would change the track's state as well.
    expected.getDynamicObject()->setProperty ("drumSamples", juce::JSON::parse (
        R"([[{"minVelocity": 0.0, "files": ["d0.wav"]}], [{"minVelocity": 0.0, "files": ["d1.wav"]}]])"));
    EXPECT_TRUE (Virodad::varDeepEquals (c.beatsEngineState, expected)) << juce::JSON::toString (c.beatsEngineState);

    // Applying the captured state again changes nothing.
    state.tracks[0].beatsKitName = c.beatsKitName;
    state.tracks[0].beatsEngineState = c.beatsEngineState;
    auto* kept = beats();
    syncNow();
    EXPECT_EQ (beats(), kept);
    // The one line is from the first sync. A second one would mean that capture and sync disagree
    // about the kit and reload it on each round trip.
    EXPECT_EQ (beatsLogLines().size(), 1) << beatsLogLines().joinIntoString ("\n");
}

TEST_F (BeatsSyncFixture, TheTrackSnapshotCarriesTheKitStateAndTheMidiFileName)
{
    state.tracks[0].beatsKitName = "808 kit";
    state.tracks[0].beatsEngineState = juce::JSON::parse (R"({"kitName": "808 kit", "outputGainDb": -2})");
    syncNow();
    // Set directly on the engine's track after the sync, because the snapshot is built from the
    // track and not from the app state.
    track().midiFileName = "groove.mid";

    const auto snapshot = trackSnapshotToVar (track());
    EXPECT_EQ (snapshot["type"].toString(), "beats");
    EXPECT_EQ (snapshot["midiFileName"].toString(), "groove.mid");
    EXPECT_TRUE (Virodad::varDeepEquals (snapshot["beatsEngineState"],
                                         juce::JSON::parse (R"({"kitName": "808 kit", "outputGainDb": -2})")));
    // It sits after the modulator panel flag, before the instrument's keys.
    juce::StringArray keys;
    // juce::NamedValueSet keeps properties in the order they were set, so the key order can be
    // checked by position.
    for (const auto& p : snapshot.getDynamicObject()->getProperties())
        keys.add (p.name.toString());
    EXPECT_EQ (keys.indexOf ("beatsEngineState"), keys.indexOf ("instrumentModulatorsPanelOpen") + 1);
    EXPECT_EQ (keys[1], "midiFileName");

    // A track that never had a beats engine leaves the key out altogether instead of writing an
    // empty state.
    Track plain;
    EXPECT_FALSE (trackSnapshotToVar (plain).hasProperty ("beatsEngineState"));
    EXPECT_EQ (trackSnapshotToVar (plain)["midiFileName"].toString(), "");
}
