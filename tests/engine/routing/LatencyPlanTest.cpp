/*
 * Tests how the latency plan lines up tracks that reach the output over routes of different delay.
 * The fixture fills one table of tracks and one of latencies, turns the tracks into routing and
 * builds the plan from both. The tests then read back the delay given to a track and the counts of
 * what could not be aligned. The last test leaves the plan aside and measures the effect chain of
 * a single track.
 */
#include "engine/EffectStandIns.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "engine/routing/EngineRouting.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::EngineRouting;

struct Fixture
{
    // Owns the tracks that slots refers to by raw pointer. Each one is its own heap object, so the
    // references returned by add stay valid when this vector grows.
    std::vector<std::unique_ptr<Track>> owned;
    std::array<Track*, 128> slots{};
    std::array<int32_t, 128> latencies{};

    Track& add (int slot, int32_t latency, int kind = 0)
    {
        owned.push_back (std::make_unique<Track>());
        owned.back()->kind = kind;
        slots[(size_t)slot] = owned.back().get();
        latencies[(size_t)slot] = latency;
        return *owned.back();
    }

    std::unique_ptr<EngineRouting> plan (int32_t reference = 0)
    {
        auto r = std::make_unique<EngineRouting>();
        const HostAudioProcessor engine;
        HostAudioProcessor::buildRouting (*r, slots, engine);
        // Has to be in place before build, whose results depend on it: a reference of 100 gives a
        // direct device route a downstream latency of -100.
        r->latency.referenceLatency = reference;
        r->latency.build (*r, latencies);
        return r;
    }
};

TEST (LatencyPlan, TheFasterOfTwoTracksIsDelayedToTheSlower)
{
    Fixture f;
    f.add (0, 0);
    f.add (1, 256);
    auto r = f.plan();
    EXPECT_EQ (r->latency.maxPathLatency, 256);
    EXPECT_EQ (r->latency.compensationDelay[0], 256);
    EXPECT_EQ (r->latency.compensationDelay[1], 0);
}

TEST (LatencyPlan, ATrackThroughABusLinesUpWithADirectTrack)
{
    Fixture f;
    auto& a = f.add (0, 64);
    auto& bus = f.add (1, 128, 3);
    f.add (2, 0);
    a.outputTargets = {(int64_t)bus.engineId};
    auto r = f.plan();
    const auto& p = r->latency;
    EXPECT_EQ (p.downstreamLatency[0], 128);
    EXPECT_EQ (p.maxPathLatency, 192);
    EXPECT_EQ (p.compensationDelay[0], 0);
    // The bus path alone is 128, which is 64 short of 192, yet the bus gets no delay. One would
    // also hold back track 0, which already arrives at 192.
    EXPECT_EQ (p.compensationDelay[1], 0);
    EXPECT_EQ (p.compensationDelay[2], 192);
    EXPECT_EQ (p.uncompensatedTargetCount, 0);
}

TEST (LatencyPlan, ADirectDeviceOutputBypassesTheMasterChainLatency)
{
    Fixture f;
    auto& direct = f.add (0, 0);
    f.add (1, 0);
    direct.outputTargets = {-1000000};
    auto r = f.plan (100);
    EXPECT_EQ (r->latency.downstreamLatency[0], -100);
    EXPECT_EQ (r->latency.maxPathLatency, 0);
    // The path of track 0 is 0 - 100 = -100, so it waits 100 samples to meet track 1 at 0.
    EXPECT_EQ (r->latency.compensationDelay[0], 100);
    EXPECT_EQ (r->latency.compensationDelay[1], 0);
}

TEST (LatencyPlan, HugeLatenciesAreCappedAndPlainTargetsAreCounted)
{
    Fixture f;
    auto& a = f.add (0, 500000);
    auto& plain = f.add (1, 0);
    f.add (2, 1000);
    a.outputTargets = {0};
    f.slots[2]->outputTargets = {(int64_t)plain.engineId};
    auto r = f.plan();
    EXPECT_EQ (r->latency.ownLatency[0], 192000);
    EXPECT_EQ (r->latency.maxPathLatency, 192000);
    EXPECT_EQ (r->latency.compensationDelay[1], 0); // a route target gets no delay ...
    EXPECT_EQ (r->latency.uncompensatedTargetCount, 1); // ... and, not being a bus, is counted
    EXPECT_EQ (r->latency.compensationDelay[2], 192000 - 1000);
}

TEST (LatencyPlan, RoutesOfOneTrackThatArriveEarlyAreCounted)
{
    Fixture f;
    auto& a = f.add (0, 0);
    auto& bus = f.add (1, 50, 3);
    a.outputTargets = {(int64_t)bus.engineId, 0};
    auto r = f.plan();
    // One route arrives at 50 and the other at 0. The track has a single delay, which shifts both
    // alike and cannot close the gap.
    EXPECT_EQ (r->latency.mismatchedRouteCount, 1);
}

TEST (LatencyPlan, AChainOfDelaysAddsUpAndIsSkippedWhenBypassedOrFrozen)
{
    Track t;
    for (int d : {64, 100})
    {
        auto* slot = new EffectSlot();
        slot->isBuiltIn = true;
        slot->builtInProcessor = std::make_unique<VirodadTest::DelayEffect> (d);
        t.effectSlots.add (slot);
    }
    t.publishEffectChain();
    EXPECT_EQ (HostAudioProcessor::trackLatencySamples (t), 164);

    // The chain is not published again after this, so the latency query has to read the flag from
    // the slot itself.
    t.effectSlots[1]->muted = true;
    EXPECT_EQ (HostAudioProcessor::trackLatencySamples (t), 64);
    t.effectChainBypassed = true;
    EXPECT_EQ (HostAudioProcessor::trackLatencySamples (t), 0);
    t.effectChainBypassed = false;
    t.frozen = true;
    EXPECT_EQ (HostAudioProcessor::trackLatencySamples (t), 0);
}
} // namespace
