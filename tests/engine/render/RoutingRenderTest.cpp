/*
 * Renders short stretches of audio through a whole engine and checks how tracks, buses, solo,
 * latency and sidechains combine on the way to the master. The instruments hold a constant level,
 * so an output sample equals the product of the gains on its path. Hard pans keep two signals
 * apart, one on each channel. The tests set up tracks through the builder, start playback, render
 * blocks and then read samples or engine state.
 */
#include "engine/EffectStandIns.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

struct RoutingFixture : ::testing::Test
{
    HostAudioProcessor engine;
    // Holds a reference to the engine, so it must be declared after it; it is then also destroyed
    // first.
    EngineBuilder build{engine, rate, block};

    // At the 24000 samples per beat used below, 64 beats is far longer than the longest render
    // here (200 blocks, 25600 samples), so the level never drops before a check.
    void dcTrack (int t, double startBeat = 0.0)
    {
        build.instrument (t, std::make_unique<DcInstrument>());
        build.notes (t, {{60, 127, startBeat, 64.0}});
    }

    void setTrack (int t, float volume, float pan)
    {
        // Both fields change under one hold of the lock, so code that takes the same lock can't
        // see the new volume with the old pan.
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.getTrack (t)->volume = volume;
        engine.getTrack (t)->pan = pan;
    }

    // Returns -1 for a silent channel, which can't be mistaken for an expected onset.
    static int firstNonZero (const juce::AudioBuffer<float>& b, int channel)
    {
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (b.getSample (channel, i) != 0.0f)
                return i;
        return -1;
    }
};
} // namespace

TEST_F (RoutingFixture, TrackReachesTheMasterThroughABusWithBothGains)
{
    dcTrack (0);
    setTrack (0, 1.0f, -1.0f);
    build.bus (1);
    setTrack (1, 0.5f, -1.0f);
    build.route (0, {{1, 1.0f}});

    build.play();
    const auto out = renderBlocks (engine, 6);
    // 1.0 from the track times 0.5 from the bus. The last of 768 samples is read, which gives
    // smoothed gains time to settle.
    EXPECT_NEAR (out.getSample (0, out.getNumSamples() - 1), 0.5f, 1e-6f);
    EXPECT_NEAR (out.getSample (1, out.getNumSamples() - 1), 0.0f, 1e-6f);
}

TEST_F (RoutingFixture, SoloKeepsTheBusATrackFeedsAndSilencesTheRest)
{
    dcTrack (0);
    setTrack (0, 1.0f, -1.0f);
    build.bus (1);
    setTrack (1, 1.0f, -1.0f);
    build.route (0, {{1, 1.0f}});
    dcTrack (2);
    setTrack (2, 1.0f, 1.0f); // on the right only
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.getTrack (0)->soloed = true;
    }

    build.play();
    const auto out = renderBlocks (engine, 8);
    const int last = out.getNumSamples() - 1;
    EXPECT_NEAR (out.getSample (0, last), 1.0f, 1e-6f);
    // The right channel carries track 2 alone, so exact zero means that track is silenced and not
    // just turned down.
    EXPECT_EQ (out.getSample (1, last), 0.0f);
}

TEST_F (RoutingFixture, LatencyPlanLinesUpAChainDelayWithAnUndelayedTrack)
{
    dcTrack (0, 1.0); // from beat 1 = sample 24000
    setTrack (0, 1.0f, -1.0f);
    build.effect (0, std::make_unique<DelayEffect> (64)).builtInProcessor->reset(); // starts from silence
    dcTrack (2, 1.0);
    setTrack (2, 1.0f, 1.0f);
    build.graph();

    build.play();
    const auto out = renderBlocks (engine, 200);
    EXPECT_EQ (firstNonZero (out, 0), 24000 + 64);
    // Without compensation this track would start at 24000; the extra 64 samples are the delay of
    // the other track's effect.
    EXPECT_EQ (firstNonZero (out, 1), 24000 + 64);
}

TEST_F (RoutingFixture, StageOutOfOrderIsSkippedAndCountedNotFollowed)
{
    dcTrack (0);
    setTrack (0, 1.0f, -1.0f);
    build.bus (1);
    build.route (0, {{1, 1.0f}});

    // A graph in which the bus renders before the track that feeds it, as a
    // loop that slipped through would leave it.
    auto broken = std::make_shared<HostAudioProcessor::EngineGraphSnapshot> (*engine.engineGraph.readForMessageThread());
    auto& routing = broken->routing;
    routing.stageCount = 2;
    routing.stages[0].count = 1;
    routing.stages[0].trackIndices[0] = 1;
    routing.stages[1].count = 1;
    routing.stages[1].trackIndices[0] = 0;
    // The bus also routes back to track 0, which closes the loop and leaves neither track a way to
    // the master.
    auto& back = routing.routeLists[1];
    back.count = 1;
    back.entries[0] = {HostAudioProcessor::EngineRouting::toTrack, 0, 1.0f, {}, 0};
    engine.engineGraph.publish (broken, engine.blocksCompletedProvider);

    build.play();
    const auto out = renderBlocks (engine, 4);
    EXPECT_EQ (engine.brokenStageCount.load(), 4) << "the feeding track's stage, once per block";
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
}

TEST_F (RoutingFixture, SidechainReadsTheSourceTrackAfterItsFader)
{
    dcTrack (0);
    setTrack (0, 0.5f, -1.0f); // left gain 0.5
    build.instrument (1, std::make_unique<DcInstrument>());
    auto probe = std::make_unique<SidechainProbe>();
    // Taken before the move, because the slot owns the probe from then on.
    auto* raw = probe.get();
    auto& slot = build.effect (1, std::move (probe), 12);
    slot.sidechainSourceId = (int64_t)engine.getTrack (0)->engineId;
    build.graph();
    // The source is stored by id, and building the graph turns it into an index; the render below
    // depends on that.
    ASSERT_EQ (slot.sidechainSourceIndex, 0);

    build.play();
    renderBlocks (engine, 4);
    // A tap before the fader would read 1.0.
    EXPECT_NEAR (raw->seen, 0.5f, 1e-6f);
}

TEST_F (RoutingFixture, MovedTrackTakesItsRenderStateAlong)
{
    std::array<Track*, 6> before{};
    for (int i = 0; i < 6; ++i)
        before[(size_t)i] = engine.getTrack (i);
    dcTrack (2);
    setTrack (2, 1.0f, -1.0f);
    build.play();
    renderBlocks (engine, 4);
    const float smoothed = engine.getTrackRenderState (2).smoothedLeft;

    engine.moveTrack (2, 5, true);
    // Moving 2 to 5 shifts tracks 3, 4 and 5 down by one slot each.
    EXPECT_EQ (engine.getTrack (5), before[2]);
    EXPECT_EQ (engine.getTrack (2), before[3]);
    EXPECT_EQ (engine.getTrack (3), before[4]);
    EXPECT_EQ (engine.getTrack (4), before[5]);
    EXPECT_FLOAT_EQ (engine.getTrackRenderState (5).smoothedLeft, smoothed);

    const auto out = renderBlocks (engine, 2);
    EXPECT_NEAR (out.getSample (0, out.getNumSamples() - 1), 1.0f, 1e-6f) << "it plays on from its new slot";
}
