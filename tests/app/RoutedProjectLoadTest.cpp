/*
 * Loads small project files through the headless loader and checks that the ids stored in them
 * have become the engine's own indices and pointers: sidechain sources, MIDI edges and modulator
 * routes. Each test describes its tracks as TrackFile values with extra JSON, writes them to a
 * temporary folder and loads them into an engine set that is new for that test. The results are
 * read from the routing graph or a slot's target table, and one test also plays the project and
 * measures its level.
 */
#include "app/headless/HeadlessProjectLoad.h"
#include "support/RoutedProjects.h"

#include "engine/support/EngineBuilder.h"

#include <gtest/gtest.h>

// Sidechains and MIDI routes of a project whose track ids are nothing like the
// engine's, loaded the way the headless commands load it.
namespace
{
using namespace VirodadTest::RoutedProjects;

class RoutedProjectLoad : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    // Initialised from folderName, so it must stay declared after it.
    juce::File folder = folderName.getFile();
    Virodad::HeadlessRender::EngineSet set;

    void SetUp() override
    {
        folder.createDirectory();
        writeLevelSample (folder);
    }
    void TearDown() override { folder.deleteRecursively(); }

    void load (const std::vector<TrackFile>& tracks)
    {
        const auto project = folder.getChildFile ("song.kelv");
        project.replaceWithText (projectJson (tracks));
        // The loader returns an error text, empty on success. A failed ASSERT leaves only this
        // helper, so the callers still check their pointers before using them.
        ASSERT_EQ (Virodad::HeadlessRender::loadProjectHeadless (project, rate, set), "");
    }
};

TEST_F (RoutedProjectLoad, AnInstrumentsSidechainFindsItsSourceByTheProjectsId)
{
    TrackFile source{70001, 1};
    TrackFile vocoder{5, 0};
    vocoder.plays = false;
    vocoder.extra = R"(, "internalInstrumentId": "vocoder", "instrumentSidechainSourceTrackId": 70001)";
    TrackFile bus{2, 3};
    bus.plays = false;
    // File order gives the indices: bus 0, vocoder 1, source 2. The vocoder's stored id 70001 must
    // therefore become index 2, and the bus, whose own id happens to be 2, must not be taken for
    // the source.
    load ({bus, vocoder, source});

    const auto graph = set.engine.engineGraph.readForMessageThread();
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->routing.counters.unresolved, 0);
    EXPECT_EQ (set.engine.getTrack (1)->instrumentSidechainIndex, 2);
    EXPECT_TRUE (graph->routing.sidechainSourceMask.test (2));
    EXPECT_FALSE (graph->routing.sidechainSourceMask.test (0));
}

TEST_F (RoutedProjectLoad, AMidiRouteReachesTheTrackItNamesAndTheRoutedInstrumentSounds)
{
    const juce::String subUid = "0123456789abcdef0123456789abcdef";
    TrackFile sub{12, 0};
    // With plays off on both tracks the contents list is written empty, which is the text the
    // replacement below looks for.
    sub.plays = false;
    // The raw string stops just after an opening quote, so the uid lands between quotes in the
    // JSON.
    sub.extra = R"(, "trackUid": ")" + subUid + R"(", "internalInstrumentId": "sub")";
    TrackFile player{880000, 0};
    player.plays = false;
    player.extra = R"(, "midiEffects": [{"uid": "router1", "internalPluginId": "midi_router", "state": {"outputs": [)"
                   R"({"enabled": true, "type": 0, "targetId": ")"
                   + subUid + R"("}]}}])";
    // The notes: a notes clip on the player, written after the sample clips' ids.
    auto json = projectJson ({player, sub}).replace (
        R"("contents": [])",
        R"("contents": [{"id": 4242, "trackIndex": 0, "type": 0, "name": "Notes", "startBeat": 0.0, "lengthBeats": 4.0,)"
        R"( "notesData": [{"note": 36, "start": 0.0, "duration": 4.0, "velocity": 110}]}])");
    const auto project = folder.getChildFile ("midi.kelv");
    const juce::String noClips = R"("contentIds": [])";
    // Only the first empty list is filled, that of the player. A plain replace would change each
    // match and hand the notes to the sub track as well.
    json = json.replaceSection (json.indexOf (noClips), noClips.length(), R"("contentIds": [4242])");
    project.replaceWithText (json);
    ASSERT_EQ (Virodad::HeadlessRender::loadProjectHeadless (project, rate, set), "");

    const auto graph = set.engine.engineGraph.readForMessageThread();
    ASSERT_NE (graph, nullptr);
    ASSERT_GE (graph->routing.midiEdgeCount, 1);
    EXPECT_EQ (graph->routing.midiEdges[0].from, 0);
    EXPECT_EQ (graph->routing.midiEdges[0].to, 1);

    {
        // The transport is changed while this object lives; the braces end it before rendering
        // starts.
        const Virodad::TransportMutationScope sanctioned;
        set.engine.positionSamples.store (0);
        set.engine.playing.store (true);
    }
    const auto out = VirodadTest::renderBlocks (set.engine, 100, 512);
    // 100 blocks are 51200 samples; the first 20 are skipped to leave out the onset. The player
    // has no sample clip, so the level has to come from the instrument its notes are routed to.
    EXPECT_GT (out.getRMSLevel (0, 20 * 512, 80 * 512), 0.01f);
}
} // namespace

namespace
{
// A curve EQ whose stored modulators leave out every default key, written by hand with slots out of order.
TEST_F (RoutedProjectLoad, StoredModulatorsDriveTheEngineAsTheStripWould)
{
    TrackFile track{91, 1};
    track.extra = R"(, "effects": [{"uid": "eq1", "isInternal": true, "internalPluginId": "eqcurve", "internalState": {"numBands": 1},)"
                  R"( "modulatorSlots": [{"slot": 5, "type": 2}, {"type": 4, "slot": 2, "stepCount": 4,)"
                  R"( "connections": [{"paramId": "missing"}, {"paramId": "band1Freq", "depth": 0.25}]}]}])";
    load ({track});

    auto* slot = set.engine.getTrack (0)->effectSlots[0];
    ASSERT_NE (slot, nullptr);
    ASSERT_NE (slot->builtInProcessor, nullptr);
    // Found by the stored slot number 2, although it is the second entry of the array.
    const auto& steps = slot->modulators.configs[2];
    EXPECT_EQ (steps.type, 4);
    EXPECT_EQ (steps.stepCount, 4);
    EXPECT_EQ (steps.steps[0], 1.0f) << "the default pattern, not silence";
    EXPECT_EQ (steps.steps[1], 0.0f);
    EXPECT_EQ (steps.steps[2], 1.0f);
    EXPECT_EQ (steps.syncDivision, 8);
    // Slot 5 stores nothing but its type, so its times are the defaults.
    EXPECT_FLOAT_EQ (slot->modulators.configs[5].decayMs, 100.0f);
    EXPECT_FLOAT_EQ (slot->modulators.configs[5].releaseMs, 200.0f);

    const auto table = slot->modulators.targets.readForMessageThread();
    ASSERT_NE (table, nullptr);
    const auto& routes = table->modulators[2];
    EXPECT_EQ (routes.routeCount, 1) << "an unknown id takes no route";
    // The dropped connection leaves no gap: the good one after it sits at route 0.
    ASSERT_TRUE (routes.routes[0].active);
    EXPECT_FLOAT_EQ (routes.routes[0].depth, 0.25f);
    EXPECT_EQ (routes.routes[0].target, slot->builtInProcessor->getModulatableParameters()[0].value);
}

// Connections that lead nowhere (an unknown id, no id, a later slot that does
// not exist) take no route, so eight good ones after them are all bound.
TEST_F (RoutedProjectLoad, BrokenModulatorConnectionsLeaveRoomForEightGoodOnes)
{
    juce::String connections = R"({"paramId": "gone"}, {"paramId": ""}, {"paramId": "band1Gain", "scopeRootIndex": 4})";
    // Odd numbers take the gain and even ones the frequency. The depth is written as text, "0."
    // and the digit, so this works for one-digit numbers only: 10 would give 0.10, the same as 1.
    for (int i = 1; i <= 8; ++i)
        connections << R"(, {"paramId": ")" << (i % 2 == 0 ? "band1Freq" : "band1Gain") << R"(", "depth": 0.)" << i << "}";
    TrackFile track{4401, 1};
    track.extra = R"(, "effects": [{"uid": "eqA", "isInternal": true, "internalPluginId": "eqcurve", "internalState": {"numBands": 1},)"
                  R"( "modulatorSlots": [{"slot": 3, "type": 1, "connections": [)" + connections + "]}]}]";
    load ({track});

    auto* slot = set.engine.getTrack (0)->effectSlots[0];
    ASSERT_NE (slot, nullptr);
    ASSERT_NE (slot->builtInProcessor, nullptr);
    float* freq = nullptr;
    float* gain = nullptr;
    for (const auto& p : slot->builtInProcessor->getModulatableParameters())
    {
        if (p.id == "band1Freq")
            freq = p.value;
        if (p.id == "band1Gain")
            gain = p.value;
    }
    ASSERT_NE (freq, nullptr);
    ASSERT_NE (gain, nullptr);

    const auto table = slot->modulators.targets.readForMessageThread();
    ASSERT_NE (table, nullptr);
    const auto& routes = table->modulators[3];
    ASSERT_EQ (routes.routeCount, 8);
    // Route j comes from connection j + 1: route 0 is gain at 0.1, route 1 frequency at 0.2, route
    // 7 frequency at 0.8.
    for (int j = 0; j < 8; ++j)
    {
        SCOPED_TRACE (j);
        ASSERT_TRUE (routes.routes[(size_t) j].active);
        EXPECT_EQ (routes.routes[(size_t) j].target, j % 2 == 1 ? freq : gain);
        EXPECT_FLOAT_EQ (routes.routes[(size_t) j].depth, 0.1f * (float) (j + 1));
    }
}
} // namespace
