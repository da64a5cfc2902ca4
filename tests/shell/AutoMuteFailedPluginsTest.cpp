/*
 * Checks how collectAutoMuteRequests compares the project state with the engine's slots and
 * returns the mutes and unmutes to carry out. What it has already muted is remembered between
 * calls, so the order of calls is part of each test: a first call reports the failures, a second
 * one reports changes since then. The fixture starts with three failures, one instrument and two
 * effects.
 */
#include "shell/AutoMuteFailedPlugins.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
// The path is derived from the uid, so "a" becomes "/p/a.clap" and each slot names a plugin of its
// own.
VirodadStore::EffectSlotState hosted (const juce::String& uid)
{
    VirodadStore::EffectSlotState s;
    s.uid = uid;
    s.pluginPath = "/p/" + uid + ".clap";
    return s;
}

struct AutoMuteFixture : ::testing::Test
{
    HostAudioProcessor engine;
    VirodadStore::AppState state = VirodadStore::makeDefaultAppState (2);

    AutoMuteFixture()
    {
        // Two failed effect slots on track 1, a failed instrument on track 0:
        // nothing was created, so the engine slots hold no processor.
        state.tracks[0].instrumentPluginPath = "/p/Synth.clap";
        state.tracks[1].effects = {hosted ("a"), hosted ("b")};
        // Engine slots pair with the state's effects by index: the first belongs to "a", the
        // second to "b".
        engine.getTrack (1)->effectSlots.add (new EffectSlot());
        engine.getTrack (1)->effectSlots.add (new EffectSlot());
    }
};
} // namespace

TEST_F (AutoMuteFixture, FailedPluginsAreMutedOnceInTrackOrderInstrumentFirst)
{
    const auto first = collectAutoMuteRequests (state, engine);
    ASSERT_EQ (first.size(), 3u);
    // The kinds seen in these tests are 0 for an instrument, 1 for a track effect, 2 for a master
    // effect and 3 for unmuting an instrument's track.
    EXPECT_EQ (first[0].kind, 0);
    EXPECT_EQ (first[0].trackIndex, 0);
    EXPECT_EQ (first[0].trackId, state.tracks[0].trackId);
    EXPECT_EQ (first[1].kind, 1);
    EXPECT_EQ (first[1].slotIndex, 0);
    EXPECT_EQ (first[1].slotUid, "a");
    EXPECT_EQ (first[2].slotUid, "b");

    // The user unmutes (the state stays unmuted): no second mute.
    EXPECT_TRUE (collectAutoMuteRequests (state, engine).empty());
}

TEST_F (AutoMuteFixture, AWorkingPluginIsUnmutedOnlyWhileTheStateIsStillMuted)
{
    (void)collectAutoMuteRequests (state, engine);
    state.tracks[0].instrumentPluginPath = {};    // no longer failing
    state.tracks[1].effects[0].isInternal = true; // no longer failing
    state.tracks[1].effects[0].pluginPath = {};
    state.tracks[0].mute = true; // the auto-mute is in the state
    const auto requests = collectAutoMuteRequests (state, engine);
    // The instrument's track is still muted in the state, so it gets a request. Effect "a" is not
    // muted there, so its flag is cleared without one, and "b" still fails but was already
    // reported.
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].kind, 3);
    EXPECT_EQ (requests[0].trackIndex, 0);
    EXPECT_FALSE (engine.getTrack (0)->autoMuted);
    EXPECT_FALSE (engine.getTrack (1)->effectSlots[0]->autoMuted);
}

TEST_F (AutoMuteFixture, MasterSlotsAreFollowedToo)
{
    state.project.masterEffects = {hosted ("m")};
    engine.masterEffectSlots.add (new EffectSlot());
    const auto requests = collectAutoMuteRequests (state, engine);
    // The three failures of the fixture come first and the master slot last, with -1 as its track
    // index.
    ASSERT_EQ (requests.size(), 4u);
    EXPECT_EQ (requests[3].kind, 2);
    EXPECT_EQ (requests[3].trackIndex, -1);
    EXPECT_EQ (requests[3].slotUid, "m");
}
