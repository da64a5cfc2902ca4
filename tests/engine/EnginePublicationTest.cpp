/*
 * Checks the engine's publish calls and control setters on one thread, with a prepared engine and
 * no audio block running. Each test makes its calls and then inspects the resulting state
 * directly: atomics, the graph generation, the automation lanes or the write mask. Since no block
 * consumes anything in between, requests stay pending until the test looks at them.
 */
#include "engine/HostAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
class EnginePublication : public ::testing::Test
{
protected:
    HostAudioProcessor engine;
    void SetUp() override { engine.prepareToPlay (48000.0, 128); }
};

TEST_F (EnginePublication, InputTrimsAreClampedAndOutOfRangeIndicesIgnored)
{
    engine.publishInputTrimDb (0, -40.0f);
    engine.publishInputTrimDb (1, 30.0f);
    engine.publishInputTrimDb (2, 6.0f);
    // Indices 32 and -1 fall just outside the table. Had they been clamped instead of ignored,
    // entry 31 would read 6 rather than 0, and entry 0 would read 6 rather than -24.
    engine.publishInputTrimDb (32, 6.0f);
    engine.publishInputTrimDb (-1, 6.0f);
    EXPECT_EQ (engine.inputTrimDb[0].load(), -24.0f);
    EXPECT_EQ (engine.inputTrimDb[1].load(), 24.0f);
    EXPECT_EQ (engine.inputTrimDb[2].load(), 6.0f);
    EXPECT_EQ (engine.inputTrimDb[31].load(), 0.0f);
}

TEST_F (EnginePublication, AnUnchangedInputTableDoesNotRepublishAndAnExportDefersIt)
{
    engine.publishInputChannelTable ({"In 1", "In 2"}, {0, 1});
    // Taken after the first publication, so the checks below measure only what later calls add.
    const auto generation = engine.graphGeneration;
    engine.publishInputChannelTable ({"In 1", "In 2"}, {0, 1});
    EXPECT_EQ (engine.graphGeneration, generation);

    engine.exportInProgress.store (true);
    engine.publishInputChannelTable ({"In 1", "In 3"}, {0, 2});
    EXPECT_EQ (engine.graphGeneration, generation);
    EXPECT_TRUE (engine.graphRepublishAfterExport);
    engine.exportInProgress.store (false);

    // Clearing the flag by hand does not republish. This call raises the generation by one, not
    // two, so the table deferred during the export gets no generation of its own.
    engine.publishInputChannelTable ({"In 4"}, {3});
    EXPECT_EQ (engine.graphGeneration, generation + 1);
    ASSERT_EQ (engine.inputChannelTable.channels.size(), 1u);
    EXPECT_EQ (engine.inputChannelTable.channels[0], 3);
}

TEST_F (EnginePublication, OnlyMasterLanesWithPointsCountAsAutomation)
{
    EXPECT_FALSE (engine.hasMasterAutomation ("master:volume"));
    engine.masterAutomationLanes.resize (2);
    // This lane is named but has no points, which is why pan is still reported as not automated
    // after publishing.
    engine.masterAutomationLanes[0].parameterId = "master:pan";
    engine.masterAutomationLanes[1].parameterId = "master:volume";
    engine.masterAutomationLanes[1].points = {{0.0, 0.5f, 0.0f, AutomationPoint::curveShape}};
    engine.publishMasterAutomationLanes();

    EXPECT_TRUE (engine.hasMasterAutomation ("master:volume"));
    EXPECT_FALSE (engine.hasMasterAutomation ("master:pan"));
}

TEST_F (EnginePublication, WriteMaskIsPublishedWhole)
{
    engine.publishAutomationWriteMask ({{"volume", 3}, {"pan", -1}});
    const auto* mask = engine.automationWriteMask.readForAudio();
    ASSERT_NE (mask, nullptr);
    ASSERT_EQ (mask->entries.size(), 2u);
    EXPECT_EQ (mask->entries[1].id, "pan");
    EXPECT_EQ (mask->entries[0].trackIndex, 3);
}

TEST_F (EnginePublication, ControlSettersResetTheirState)
{
    engine.startCountIn();
    // Both counters are moved off their reset values so that the stop has something to undo.
    engine.countInLastClickSamples.store (1234);
    engine.countInElapsedSamples.store (99);
    engine.stopCountIn();
    EXPECT_FALSE (engine.countInActive.load());
    EXPECT_EQ (engine.countInLastClickSamples.load(), -1000000);
    EXPECT_EQ (engine.countInElapsedSamples.load(), 0);

    engine.startTestTone();
    engine.testTonePhase.store (2.0);
    // Starting a tone that is already on has to rewind the phase, here from 2.0 to 0.
    engine.startTestTone();
    EXPECT_EQ (engine.testTonePhase.load(), 0.0);
    EXPECT_TRUE (engine.testToneEnabled.load());

    // The result tells whether a request was already waiting. No block runs between the calls, so
    // the second finds the first still pending.
    EXPECT_FALSE (engine.requestPlaybackReset());
    EXPECT_TRUE (engine.requestPlaybackReset());
    EXPECT_TRUE (engine.positionJumpRequested.load());
}
} // namespace
