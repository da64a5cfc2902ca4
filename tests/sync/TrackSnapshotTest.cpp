/*
 * Fills a Track by hand, with no engine, and reads back the var tree made from it.
 * trackSnapshotToVar writes the track itself; trackSnapshotWithPlugins adds a part describing the
 * hosted plug-ins. A snapshot holds the values of the moment it is taken, so a changed track is
 * converted again.
 */
#include "sync/TrackSnapshot.h"
#include "sync/StateMockFormat.h"

#include <gtest/gtest.h>

TEST (TrackSnapshot, ABusTrackWritesItsKindAndNoInstrument)
{
    Track track;
    track.kind = 3;
    track.uid = "bus-1";
    track.volume = 0.5f;
    const auto snapshot = trackSnapshotToVar (track);
    EXPECT_EQ (snapshot["type"].toString(), "bus");
    EXPECT_EQ (snapshot["trackUid"].toString(), "bus-1");
    EXPECT_DOUBLE_EQ ((double)snapshot["volume"], 0.5);
    EXPECT_FALSE (snapshot.hasProperty ("internalInstrumentId"));
    EXPECT_FALSE (snapshot.hasProperty ("instrumentDesc"));
    EXPECT_FALSE (snapshot.hasProperty ("midiPlaybackOffsetMs"));
    // Lists without entries are null, not empty arrays.
    for (const auto* key : {"contents", "midiEffects", "effects", "automationLanes"})
    {
        // A missing property reads as void too, so its presence has to be checked separately.
        EXPECT_TRUE (snapshot.hasProperty (key)) << key;
        EXPECT_TRUE (snapshot[key].isVoid()) << key;
    }
    // The offset was absent for the untouched track and appears once it is set.
    track.midiPlaybackOffsetMs.store (-20);
    EXPECT_EQ ((int)trackSnapshotToVar (track)["midiPlaybackOffsetMs"], -20);
    // This holds for false and for an absent property alike, since a void var converts to false.
    EXPECT_FALSE ((bool)snapshot["instrumentModulatorsPanelOpen"]);
    track.instrumentModulatorsPanelOpen = true;
    EXPECT_TRUE ((bool)trackSnapshotToVar (track)["instrumentModulatorsPanelOpen"]);
}

TEST (TrackSnapshot, PluginsListOnlyHostedSlotsInChainOrder)
{
    Track track;
    auto* builtIn = track.effectSlots.add (new EffectSlot());
    builtIn->isBuiltIn = true;
    builtIn->builtInTypeId = "limiter";
    builtIn->colour = 0xff112233;
    auto* hosted = track.effectSlots.add (new EffectSlot());
    juce::PluginDescription d;
    d.name = "Echo";
    d.fileOrIdentifier = "/plugins/Echo.x";
    d.pluginFormatName = "StateMock";
    d.uniqueId = 4;
    auto* plugin = new SyncTest::StatePlugin (d);
    plugin->state = "echo";
    hosted->hostedPlugin = plugin;
    hosted->description = d;

    const auto snapshot = trackSnapshotWithPlugins (track);
    const auto& effects = *snapshot["effects"].getArray();
    ASSERT_EQ (effects.size(), 2);
    EXPECT_EQ (effects[0]["color"].toString(), "ff112233");
    EXPECT_FALSE (effects[0].hasProperty ("desc"));
    EXPECT_EQ (effects[1]["pluginPath"].toString(), "/plugins/Echo.x");
    EXPECT_EQ (effects[1]["desc"]["name"].toString(), "Echo");

    // The list keeps a void entry for the built-in slot, so entry 1 belongs to effect 1 of the
    // chain. Without that placeholder the positions in the two lists would no longer match.
    const auto& entries = *snapshot["plugins"]["effects"].getArray();
    ASSERT_EQ (entries.size(), 2);
    EXPECT_TRUE (entries[0].isVoid());
    EXPECT_EQ (entries[1]["identifier"].toString(), "/plugins/Echo.x");
    EXPECT_EQ ((int)entries[1]["id"], 4);
    EXPECT_FALSE (snapshot["plugins"].hasProperty ("instrument"));
}
