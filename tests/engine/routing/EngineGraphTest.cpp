/*
 * Publishes the engine graph after changes to slots, latencies, sidechain sources and the master
 * layout, and checks what each publication works out and stores. No audio is rendered: results are
 * read from the graph that readForAudio returns or from the engine, its tracks and its slots. A
 * changed effect list has its own chain published first and the graph after it.
 */
#include "engine/EffectStandIns.h"
#include "engine/EngineTestHelpers.h"
#include "engine/HostAudioProcessor.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
// The array owns the new slot and the returned pointer just borrows it. The caller still has to
// publish the chain.
EffectSlot* addDelaySlot (juce::OwnedArray<EffectSlot>& slots, int latency, int64_t serial = 0)
{
    auto* slot = new EffectSlot();
    slot->serial = serial;
    slot->isBuiltIn = true;
    slot->builtInProcessor = std::make_unique<VirodadTest::DelayEffect> (latency);
    slots.add (slot);
    return slot;
}

void setMasterChainLatency (HostAudioProcessor& engine, int latency)
{
    // Clearing first makes the latency replace the earlier one: 100 and then 300 gives 300, not
    // 400.
    engine.masterEffectSlots.clear();
    addDelaySlot (engine.masterEffectSlots, latency);
    engine.publishMasterEffectChain();
    engine.publishEngineGraph();
}

TEST (EngineGraph, EveryPublicationIsANewGeneration)
{
    HostAudioProcessor engine;
    // A new engine already has a graph, before anything is published by hand.
    const auto* first = engine.engineGraph.readForAudio();
    ASSERT_NE (first, nullptr);
    // Copied out before the next publication, so the comparison does not read through the older
    // pointer.
    const auto generation = first->generation;
    engine.publishEngineGraph();
    const auto* second = engine.engineGraph.readForAudio();
    EXPECT_EQ (second->generation, generation + 1);
    EXPECT_EQ (second->activeTrackCount, 128);
    EXPECT_EQ (second->activeTracks[5].trackIndex, 5);
    EXPECT_TRUE (engine.graphChanged.load());
}

TEST (EngineGraph, SidechainSourcesAreResolvedIntoTheSlots)
{
    HostAudioProcessor engine;
    auto* track = engine.getTrack (0);
    auto* missing = new EffectSlot();
    missing->serial = 7;
    missing->sidechainSourceId = 987654321;
    auto* input = new EffectSlot();
    input->serial = 8;
    // Ids from -1000 downwards name device inputs: -1003 is input 3, which becomes index 128 + 3 =
    // 131, after the 128 tracks, and sets bit 3 in deviceInputsInUse.
    input->sidechainSourceId = -1003;
    auto* fromTrack = new EffectSlot();
    fromTrack->serial = 9;
    fromTrack->sidechainSourceId = (int64_t)engine.getTrack (4)->engineId;
    track->effectSlots.add (missing);
    track->effectSlots.add (input);
    track->effectSlots.add (fromTrack);
    track->publishEffectChain();
    engine.getTrack (2)->instrumentSidechainSourceId = (int64_t)engine.getTrack (0)->engineId;

    engine.publishEngineGraph();
    // An id that matches no track gives -1 and not a leftover or a default track.
    EXPECT_EQ (missing->sidechainSourceIndex, -1);
    EXPECT_EQ (input->sidechainSourceIndex, 131);
    EXPECT_EQ (fromTrack->sidechainSourceIndex, 4);
    EXPECT_EQ (engine.getTrack (2)->instrumentSidechainIndex, 0);
    EXPECT_EQ (engine.deviceInputsInUse.load(), 1u << 3);
}

TEST (EngineGraph, TrackDelaysFollowThePlan)
{
    HostAudioProcessor engine;
    auto* slow = engine.getTrack (0);
    addDelaySlot (slow->effectSlots, 256);
    slow->publishEffectChain();
    engine.publishEngineGraph();

    EXPECT_EQ (slow->latencyCompensationSamples, 0);
    // Track 1 has no latency of its own, so it waits the full 256 samples to line up with the slow
    // track, which itself waits 0.
    EXPECT_EQ (engine.getTrack (1)->latencyCompensationSamples, 256);
    // A delay of 256 needs 257 samples of storage, since the current sample is held along with the
    // 256 before it.
    EXPECT_GE (engine.getTrack (1)->delayLine.getNumSamples(), 257);
    EXPECT_EQ (engine.getLatencyPlan().maxPathLatency, 256);
    EXPECT_EQ (engine.alignedBusDelayLength, 256);

    // The slot's own dry line follows its latency.
    EXPECT_EQ (slow->effectSlots[0]->dryDelaySamples, 256);
    EXPECT_EQ (slow->effectSlots[0]->dryDelayLine.getNumSamples(), 257);
}

TEST (EngineGraph, TheMasterChainLatencyCountsOnlyOnAStereoMaster)
{
    HostAudioProcessor engine;
    setMasterChainLatency (engine, 100);
    EXPECT_EQ (engine.getLatencyPlan().referenceLatency, 100);
    EXPECT_EQ (engine.alignedBusDelayLength, 100);

    // This layout has six channels, and the stereo master chain's 100 samples then drop out of the
    // plan although its slot is still there.
    engine.masterLayoutId = 1;
    engine.publishEngineGraph();
    EXPECT_EQ (engine.getLatencyPlan().referenceLatency, 0);
    EXPECT_EQ (engine.alignedBusDelayLength, 0);
    EXPECT_EQ (engine.engineGraph.readForAudio()->routing.master.channelCount, 6);
}

TEST (EngineGraph, TheAlignedBusLineGrowsButNeverShrinks)
{
    HostAudioProcessor engine;
    setMasterChainLatency (engine, 100);
    EXPECT_EQ (engine.alignedBusDelayLine.getNumSamples(), 101);

    // A position other than zero, so that the reset to 0 by the larger line can be seen.
    engine.alignedBusWritePos = 17;
    setMasterChainLatency (engine, 300);
    EXPECT_EQ (engine.alignedBusDelayLine.getNumSamples(), 301);
    EXPECT_EQ (engine.alignedBusWritePos, 0);
    EXPECT_FALSE (engine.alignedBusClearRequested.load());

    setMasterChainLatency (engine, 100);
    // The storage stays at 301 while the delay in use falls to 100. The kept line gets a request
    // to be cleared, which the newly grown one above did not need.
    EXPECT_EQ (engine.alignedBusDelayLine.getNumSamples(), 301);
    EXPECT_TRUE (engine.alignedBusClearRequested.load());
    EXPECT_EQ (engine.alignedBusDelayLength, 100);
}

TEST (EngineGraph, UnchangedLatenciesNeverTakeTheEngineLock)
{
    HostAudioProcessor engine;
    auto* track = engine.getTrack (3);
    addDelaySlot (track->effectSlots, 64);
    track->publishEffectChain();
    // This publication applies the 64 samples of latency, so the one below finds nothing to
    // change.
    engine.publishEngineGraph();

    // Declared outside the block on purpose. The destructor of a std::async future waits for its
    // task, so inside the block a publication stuck on the lock would hang the test before the
    // lock is let go; out here it fails the check and then finishes.
    std::future<void> again;
    {
        VirodadTest::LockHolder busy (engine.getEngineLock());
        again = std::async (std::launch::async, [&] { engine.publishEngineGraph(); });
        EXPECT_EQ (again.wait_for (std::chrono::seconds (5)), std::future_status::ready);
    }
    again.wait();
}
} // namespace
