/*
 * Renders tracks to wave files through a real engine, then checks how those files enter the store
 * as frozen tracks or as bounced clips. FreezeRig couples a store to an engine, so a state change
 * made by a dispatch is synced to the engine that renders. The tests build items, render them and
 * then apply the results, in that order, because the apply step uses the file and length the
 * render left in the items. Undo counts and labels show what a freeze or bounce costs in steps.
 */
#include "shell/ops/TrackBounce.h"
#include "shell/ops/TrackFreeze.h"

#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/TrackActions.h"
#include "sync/StateStoreSync.h"

#include <gtest/gtest.h>

namespace
{
using Type = VirodadStore::TrackState::Type;

// A synth track with one bar of notes, driven through the store and the sync.
struct FreezeRig
{
    // The random suffix keeps rigs that run at the same time out of each other's folder, which
    // matters because the destructor deletes it whole.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("freeze-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    VirodadStore::StateStoreSync sync{engine};

    FreezeRig()
    {
        folder.createDirectory();
        auto state = VirodadStore::makeDefaultAppState (3);
        state.tracks[0].internalInstrumentId = "synth";
        state.tracks[2].type = Type::Bus;
        VirodadStore::ContentState clip;
        // The id has to agree in three places: the clip itself, its key in contents and the
        // track's contentIds.
        clip.id = 77;
        clip.trackIndex = 0;
        clip.startBeat = 0.0;
        clip.lengthBeats = 4.0;
        clip.notesData = juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 3.5, "velocity": 100}])");
        state.contents[77] = clip;
        state.tracks[0].contentIds = {77};
        engine.prepareToPlay (48000.0, 256);
        // The state goes in before the subscription exists, so the explicit sync at the end is
        // what hands it to the engine.
        store.replaceState (state, true);
        store.subscribe ([this] (const VirodadStore::AppState& s) { sync.syncToEngine (s); });
        sync.syncToEngine (store.getState());
    }
    ~FreezeRig() { folder.deleteRecursively(); }

    // Takes the track's name from the store as it is now. The indices are not checked and must
    // exist in the state.
    std::vector<Virodad::FreezeItem> items (std::vector<int> tracks)
    {
        std::vector<Virodad::FreezeItem> out;
        for (int t : tracks)
            out.push_back ({t, store.getState().tracks[(size_t)t].name, folder.getChildFile ("freeze_" + juce::String (t) + ".wav")});
        return out;
    }
};
} // namespace

TEST (TrackFreeze, FreezableTracksAreValidOnceAndNoBus)
{
    const auto state = [] {
        auto s = VirodadStore::makeDefaultAppState (4);
        s.tracks[1].type = Type::Bus;
        return s;
    }();
    // 1 is the bus, -1 and 9 lie outside the four tracks and the second 3 is a repeat; the rest
    // keeps the order of the request, 3 before 0.
    EXPECT_EQ (Virodad::collectFreezableTrackIndices (state, {3, 1, -1, 3, 0, 9}), (std::vector<int>{3, 0}));
    EXPECT_TRUE (Virodad::collectFreezableTrackIndices (state, {1}).empty());

    auto keyed = state.tracks[0];
    EXPECT_FALSE (Virodad::isKeyedByLiveInput (keyed));
    keyed.effects.push_back ({});
    keyed.effects.back().sidechainSourceTrackId = -1001;
    EXPECT_TRUE (Virodad::isKeyedByLiveInput (keyed));
}

TEST (TrackFreeze, TheSynthRendersTheSongPlusTwoSecondsAndTheFreezeIsOneUndoStep)
{
    FreezeRig rig;
    auto items = rig.items ({0});
    juce::String error;
    std::vector<double> progress;
    ASSERT_TRUE (Virodad::renderFreezeItems (
        rig.engine, items, [] { return false; }, [&] (const juce::String&, double p) { progress.push_back (p); }, error))
        << error;
    ASSERT_TRUE (items[0].rendered);
    EXPECT_TRUE (items[0].file.existsAsFile());
    // Four beats at half a second give 2 s, and the tail brings the file to 4 s.
    EXPECT_NEAR (items[0].lengthSeconds, 4 * 0.5 + 2.0, 0.01) << "one 4/4 bar at 120 BPM and the tail";
    EXPECT_FALSE (progress.empty());

    const auto before = rig.store.getUndoCount();
    Virodad::applyFreezeResults (rig.store, items);
    EXPECT_EQ (rig.store.getUndoCount(), before + 1);
    const auto& track = rig.store.getState().tracks[0];
    EXPECT_TRUE (track.frozen);
    EXPECT_EQ (track.freezeFilePath, items[0].file.getFullPathName());

    Virodad::FreezeStatusCache cache;
    // The last argument is the time in milliseconds, so the cache can be aged without waiting. 1
    // is a freeze that still matches its track, 2 a stale one.
    EXPECT_EQ (cache.statusOf (rig.store.getState(), 0, 1000), 1);
    // An instrument change makes it stale within 500 ms; a volume change does not.
    VirodadStore::SetTrackVolumeAction volume;
    volume.volume = 0.3f;
    volume.undo = VirodadStore::makeActionUndoInfo ("Set volume", true, false);
    rig.store.dispatch (volume);
    // 600 ms after the first query the cached answer has expired, so this 1 is worked out anew
    // with the changed volume in place.
    EXPECT_EQ (cache.statusOf (rig.store.getState(), 0, 1600), 1);
    VirodadStore::SetInternalInstrumentStateAction edit;
    edit.newState = juce::JSON::parse (R"({"changed": true})");
    edit.undo = VirodadStore::makeActionUndoInfo ("Update internal instrument", true, true);
    rig.store.dispatch (edit);
    // The window counts from the refresh at 1600: 1700 is 100 ms on and still gets the old answer,
    // 2101 is 501 ms on and sees the edit.
    EXPECT_EQ (cache.statusOf (rig.store.getState(), 0, 1700), 1) << "cached for 500 ms";
    EXPECT_EQ (cache.statusOf (rig.store.getState(), 0, 2101), 2);

    EXPECT_TRUE (Virodad::unfreezeTracks (rig.store, {0, 1}));
    EXPECT_FALSE (rig.store.getState().tracks[0].frozen);
    EXPECT_EQ (rig.store.getUndoLabels()[0], "Unfreeze track");
    EXPECT_FALSE (Virodad::unfreezeTracks (rig.store, {1})) << "nothing frozen: no step";
}

TEST (TrackFreeze, ACancelledJobLeavesNoFile)
{
    FreezeRig rig;
    auto items = rig.items ({0, 1});
    juce::String error;
    int calls = 0;
    // The cancel callback counts its own calls and answers true from the fourth on, so the job is
    // stopped after it has begun.
    const bool ok = Virodad::renderFreezeItems (
        rig.engine, items, [&] { return ++calls > 3; }, [] (const juce::String&, double) {}, error);
    EXPECT_FALSE (ok);
    for (const auto& item : items)
        EXPECT_FALSE (item.file.existsAsFile()) << item.file.getFullPathName();
}

TEST (TrackBounce, ToANewTrackBelowAndInPlaceEachOneUndoStepWithinTheTrackLimit)
{
    FreezeRig rig;
    {
        VirodadStore::SetTrackNameAction name;
        name.name = "Keys";
        name.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
        rig.store.dispatch (name);
    }
    auto items = rig.items ({0});
    juce::String error;
    ASSERT_TRUE (Virodad::renderFreezeItems (rig.engine, items, [] { return false; }, [] (const juce::String&, double) {}, error));
    // 120 BPM makes two beats a second, so the 4 s render becomes the 8 beats expected below.
    const auto beats = [] (double s) { return s * 2.0; };

    const auto tracksBefore = rig.store.getState().tracks.size();
    // true asks for a new track, which lands right below its source, at index 1.
    ASSERT_TRUE (Virodad::applyBounceResult (rig.store, 0, true, items[0].file, items[0].sampleRate, items[0].lengthSeconds, beats));
    const auto& state = rig.store.getState();
    ASSERT_EQ (state.tracks.size(), tracksBefore + 1);
    EXPECT_EQ (state.tracks[1].name, "Keys (bounce)");
    EXPECT_EQ (state.tracks[1].type, Type::Audio);
    const auto clips = state.trackContents (1);
    ASSERT_EQ (clips.size(), 1u);
    EXPECT_EQ (clips[0]->name, "Keys (bounce)");
    EXPECT_DOUBLE_EQ (clips[0]->startBeat, 0.0);
    EXPECT_NEAR (clips[0]->lengthBeats, 8.0, 0.05);
    EXPECT_EQ (rig.store.getUndoLabels()[0], "Bounce track to new track");
    rig.store.dispatch (VirodadStore::UndoAction{});
    EXPECT_EQ (rig.store.getState().tracks.size(), tracksBefore) << "one undo removes track and clip";

    // In place on a frozen track: clips replaced, effects bypassed, the freeze lifted.
    Virodad::applyFreezeResults (rig.store, items);
    ASSERT_TRUE (rig.store.getState().tracks[0].frozen);
    // 0.1 s converts to 0.2 beats, which is raised to the one-beat minimum; false replaces track
    // 0's clips instead of adding a track.
    ASSERT_TRUE (Virodad::applyBounceResult (rig.store, 0, false, items[0].file, 48000.0, 0.1, beats));
    const auto& placed = rig.store.getState().tracks[0];
    EXPECT_FALSE (placed.frozen);
    EXPECT_TRUE (placed.effectChainBypassed);
    ASSERT_EQ (rig.store.getState().trackContents (0).size(), 1u);
    EXPECT_DOUBLE_EQ (rig.store.getState().trackContents (0)[0]->lengthBeats, 1.0) << "never shorter than a beat";
    EXPECT_EQ (rig.store.getUndoLabels()[0], "Bounce track in place");
    EXPECT_FALSE (rig.store.getState().findContent (77) != nullptr) << "the old clip went";

    // Filled up by copying the last track, since the limit looks at the count; at 128, asking for
    // one more is refused and asking for none passes.
    auto full = rig.store.getState();
    while (full.tracks.size() < 128)
        full.tracks.push_back (full.tracks.back());
    EXPECT_FALSE (Virodad::hasTrackCapacity (full, 1));
    EXPECT_TRUE (Virodad::hasTrackCapacity (full, 0));
    rig.store.replaceState (full, false);
    EXPECT_FALSE (Virodad::applyBounceResult (rig.store, 0, true, items[0].file, 48000.0, 1.0, beats));
    EXPECT_EQ (rig.store.getState().tracks.size(), 128u);
    EXPECT_TRUE (Virodad::applyBounceResult (rig.store, 0, false, items[0].file, 48000.0, 1.0, beats)) << "in place is not limited";
}
