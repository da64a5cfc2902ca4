/*
 * Builds routing tables from hand-made tracks with HostAudioProcessor::buildRouting and checks
 * routes, sidechains, MIDI edges, extra outputs, counters and render order. No audio is rendered.
 * Tracks sets up the slots and targets, build() turns them into an EngineRouting, and the tests
 * read it back by slot index. Targets are given as ids and come out as slot or device indices, and
 * a level is a track's place in the render order: sources lie below what they feed.
 */
#include "engine/EffectStandIns.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "engine/routing/EngineRouting.h"
#include "instruments/InternalInstrumentProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Virodad::EngineRouting;

// Up to 128 tracks in slots, wired the way the sync sets targets.
struct Tracks
{
    // Holds pointers, so the references that add() returns stay valid when the vector grows. slots
    // borrows the same tracks, with null for an empty slot.
    std::vector<std::unique_ptr<Track>> owned;
    std::array<Track*, 128> slots{};

    Track& add (int slot, int kind = 0)
    {
        owned.push_back (std::make_unique<Track>());
        auto& t = *owned.back();
        t.kind = kind;
        t.uid = "track-" + juce::String (slot);
        slots[(size_t)slot] = &t;
        return t;
    }

    static void routeTo (Track& from, std::vector<int64_t> ids) { from.outputTargets = std::move (ids); }
    static int64_t id (const Track& t) { return (int64_t)t.engineId; }
};

std::unique_ptr<EngineRouting> build (const Tracks& t, Virodad::BusFormat master = {})
{
    auto r = std::make_unique<EngineRouting>();
    // Set before buildRouting, because the conversion of a route to the master depends on the
    // master's channel count.
    r->master = master;
    const HostAudioProcessor engine; // no device inputs
    HostAudioProcessor::buildRouting (*r, t.slots, engine);
    return r;
}

TEST (EngineRouting, ARouteToItselfIsCountedAndTheTrackGoesToTheMaster)
{
    Tracks t;
    auto& a = t.add (0);
    Tracks::routeTo (a, {Tracks::id (a)});
    auto r = build (t);
    EXPECT_EQ (r->counters.selfRoutes, 1);
    // The refused route is replaced by one to the master, so the track is not left silent.
    ASSERT_EQ (r->routeLists[0].count, 1);
    EXPECT_EQ (r->routeLists[0].entries[0].kind, EngineRouting::toMaster);
}

TEST (EngineRouting, OfTwoRoutesClosingALoopTheLaterIsRefused)
{
    Tracks t;
    auto& a = t.add (0);
    // Kind 3 makes the track a bus, so the route to it comes out as toBusTrack and not as toTrack.
    auto& b = t.add (1, 3);
    Tracks::routeTo (a, {Tracks::id (b)});
    Tracks::routeTo (b, {Tracks::id (a)});
    auto r = build (t);

    // a to b is taken first. b to a would then close the loop, so it alone is counted and b goes
    // to the master instead.
    EXPECT_EQ (r->counters.cycles, 1);
    ASSERT_EQ (r->routeLists[0].count, 1);
    EXPECT_EQ (r->routeLists[0].entries[0].kind, EngineRouting::toBusTrack);
    EXPECT_EQ (r->routeLists[0].entries[0].target, 1);
    ASSERT_EQ (r->routeLists[1].count, 1);
    EXPECT_EQ (r->routeLists[1].entries[0].kind, EngineRouting::toMaster);
    EXPECT_TRUE (r->reaches (0, 1));
    EXPECT_FALSE (r->reaches (1, 0));
    EXPECT_LT (r->level[0], r->level[1]);
}

TEST (EngineRouting, AThreeTrackLoopIsBrokenAtItsLastRoute)
{
    Tracks t;
    auto& a = t.add (0);
    auto& b = t.add (1);
    auto& c = t.add (2);
    Tracks::routeTo (a, {Tracks::id (b)});
    Tracks::routeTo (b, {Tracks::id (c)});
    Tracks::routeTo (c, {Tracks::id (a)});
    auto r = build (t);

    EXPECT_EQ (r->counters.cycles, 1);
    // a to b and b to c stand; c to a is the route that closes the loop. The levels 0, 1, 2 follow
    // the chain that is left, with one track in each stage.
    EXPECT_EQ (r->routeLists[2].entries[0].kind, EngineRouting::toMaster);
    EXPECT_EQ (r->level[0], 0);
    EXPECT_EQ (r->level[1], 1);
    EXPECT_EQ (r->level[2], 2);
    ASSERT_EQ (r->stageCount, 3);
    for (int s = 0; s < 3; ++s)
    {
        ASSERT_EQ (r->stages[(size_t)s].count, 1);
        EXPECT_EQ (r->stages[(size_t)s].trackIndices[0], s);
    }
    EXPECT_EQ (r->renderOrderCount, 3);
    EXPECT_EQ (r->orderIndex[2], 2);
    // An empty slot has no place in the render order, marked by -1.
    EXPECT_EQ (r->orderIndex[5], -1);
}

TEST (EngineRouting, AnIdHeldTwiceIsAmbiguous)
{
    Tracks t;
    auto& a = t.add (0);
    auto& b = t.add (1);
    t.slots[2] = &b; // the same track in two slots
    Tracks::routeTo (a, {Tracks::id (b)});
    auto r = build (t);
    // The id matches slots 1 and 2, and neither is picked: it resolves to -1 and the route falls
    // back to the master.
    EXPECT_EQ (r->counters.ambiguous, 1);
    EXPECT_EQ (r->routeLists[0].entries[0].kind, EngineRouting::toMaster);
    EXPECT_EQ (r->resolveTrackId (Tracks::id (b), 0), -1);
}

TEST (EngineRouting, TargetsOfEveryKind)
{
    Tracks t;
    auto& a = t.add (0);
    auto& bus = t.add (1, 3);
    auto& plain = t.add (2);
    // Five targets give four routes. -1000003 is device output 3, counted down from -1000000; the
    // two ids are tracks, 0 is the master, and the last matches nothing, so it is counted as
    // unresolved and takes no entry.
    Tracks::routeTo (a, {-1000003, Tracks::id (bus), Tracks::id (plain), 0, 987654321});
    // Levels belong to targets by position. 0.5 is kept and 2.0 is held to 1.0.
    a.outputTargetLevels = {0.5f, 2.0f};
    auto r = build (t, {2, 6, 1});

    const auto& list = r->routeLists[0];
    ASSERT_EQ (list.count, 4);
    EXPECT_EQ (list.entries[0].kind, EngineRouting::toDeviceOutput);
    EXPECT_EQ (list.entries[0].target, 3);
    EXPECT_EQ (list.entries[0].gain, 0.5f);
    EXPECT_EQ (list.entries[1].kind, EngineRouting::toBusTrack);
    EXPECT_EQ (list.entries[1].gain, 1.0f); // clamped
    EXPECT_EQ (list.entries[2].kind, EngineRouting::toTrack);
    EXPECT_EQ (list.entries[3].kind, EngineRouting::toMaster);
    // The master has six channels here, so the stereo track needs an upmix on its way in.
    EXPECT_EQ (list.entries[3].conversion, EngineRouting::stereoToMultichannel);
    EXPECT_EQ (list.entries[3].format.channelCount, 6);
    EXPECT_EQ (r->counters.unresolved, 1);
    EXPECT_TRUE (r->isRouteTarget (1));
    EXPECT_TRUE (r->isRouteTarget (2));
    EXPECT_FALSE (r->isRouteTarget (0));
    auto targets = r->routeTargetsOf (0);
    EXPECT_TRUE (targets.test (1) && targets.test (2) && !targets.test (0));
}

TEST (EngineRouting, BussesStartOneStageLater)
{
    Tracks t;
    // Nothing routes into this bus and it has the lower slot, yet it renders after the plain track
    // in slot 5.
    t.add (0, 3);
    t.add (5);
    auto r = build (t);
    ASSERT_EQ (r->stageCount, 2);
    EXPECT_EQ (r->stages[0].count, 1);
    EXPECT_EQ (r->stages[0].trackIndices[0], 5);
    EXPECT_EQ (r->stages[1].trackIndices[0], 0);
    EXPECT_EQ (r->busTrackCount, 1);
}

TEST (EngineRouting, NoTracksNoStages)
{
    Tracks t;
    auto r = build (t);
    EXPECT_EQ (r->stageCount, 0);
    EXPECT_EQ (r->renderOrderCount, 0);
    EXPECT_EQ (r->routeLists[7].entries[0].kind, EngineRouting::toMaster); // empty slots default too
}

TEST (EngineRouting, TheSixtyFifthRouteIsDroppedAndCountedOnce)
{
    Tracks t;
    auto& a = t.add (0);
    // Ids -1000000 to -1000065, one device output each: 66 routes for a list that holds 64. The
    // 65th sets full and raises the counter to 1, and the 66th leaves it there.
    std::vector<int64_t> ids;
    for (int i = 0; i < 66; ++i)
        ids.push_back (-1000000 - i);
    Tracks::routeTo (a, ids);
    auto r = build (t);
    EXPECT_EQ (r->routeLists[0].count, 64);
    EXPECT_TRUE (r->routeLists[0].full);
    EXPECT_EQ (r->counters.overflows, 1);
}

TEST (EngineRouting, NoneMeansNoRouteAtAll)
{
    Tracks t;
    auto& a = t.add (0);
    // -1 asks for no output, so unlike a refused or unknown target it does not fall back to the
    // master.
    Tracks::routeTo (a, {-1});
    auto r = build (t);
    EXPECT_EQ (r->routeLists[0].count, 0);
}

TEST (EngineRouting, SidechainsResolveAndRefuseLoops)
{
    Tracks t;
    auto& a = t.add (0);
    auto& b = t.add (1);
    auto& c = t.add (2);
    Tracks::routeTo (a, {Tracks::id (b)}); // a feeds b

    // Adds an effect slot keyed from the given source. The track owns the slot, and the chain is
    // published after each addition.
    auto keyed = [] (Track& track, int64_t serial, int64_t source)
    {
        auto* slot = new EffectSlot();
        slot->serial = serial;
        slot->sidechainSourceId = source;
        track.effectSlots.add (slot);
        track.publishEffectChain();
    };
    keyed (a, 11, Tracks::id (b)); // b keys a while a feeds b: a loop
    keyed (c, 12, Tracks::id (a));
    keyed (c, 13, -1003);   // device input 3
    keyed (c, 14, 4242424); // no such track

    auto r = build (t);
    // Refused and unknown sources keep their records, so the entries match the four keyed() calls
    // in order.
    ASSERT_EQ (r->sidechainCount, 4);
    // -1 stands for a refused source here and for an unknown one in the last record; the counters
    // tell them apart, as cycles and as unresolved.
    EXPECT_EQ (r->sidechains[0].sourceTrack, -1);
    EXPECT_EQ (r->counters.cycles, 1);
    EXPECT_EQ (r->sidechains[1].sourceTrack, 0);
    EXPECT_EQ (r->sidechains[2].inputChannel, 3);
    EXPECT_EQ (r->sidechains[3].sourceTrack, -1);
    EXPECT_EQ (r->counters.unresolved, 1);
    EXPECT_EQ (r->deviceInputsInUse, 1u << 3);
    EXPECT_TRUE (r->sidechainSourceMask.test (0));
    // The refused sidechain does not mark track 1 as a source.
    EXPECT_FALSE (r->sidechainSourceMask.test (1));
    EXPECT_GT (r->level[2], r->level[0]); // the keyed track renders after its source
}

struct SendsTo : MidiRouterMidiProcessor
{
    explicit SendsTo (juce::String t) : target (std::move (t)) {}
    int getOutputTargets (juce::String* targets, int maximum) const override
    {
        // Writes just when there is room, but reports one target either way, so a caller may pass
        // null to ask for the count.
        if (targets != nullptr && maximum > 0)
            targets[0] = target;
        return 1;
    }
    juce::String target;
};

TEST (EngineRouting, MidiEdgesOrderTheRenderButNeverCloseALoop)
{
    Tracks t;
    auto& a = t.add (0);
    auto& b = t.add (1);
    auto sendMidi = [] (Track& from, const Track& to)
    {
        auto* slot = new MidiEffectSlot();
        slot->builtInProcessor = std::make_unique<SendsTo> (to.uid);
        from.midiEffectSlots.add (slot);
        from.publishMidiEffectChain();
    };
    sendMidi (a, b);
    sendMidi (b, a);

    auto r = build (t);
    ASSERT_EQ (r->midiEdgeCount, 2);
    EXPECT_TRUE (r->midiEdges[0].accepted);
    // The second edge would close a MIDI loop and is refused. The first still puts b one level
    // after a, although no audio runs between them.
    EXPECT_FALSE (r->midiEdges[1].accepted);
    EXPECT_EQ (r->level[1], 1);
    EXPECT_FALSE (r->reaches (0, 1)); // MIDI stays out of the audio reach
}

TEST (EngineRouting, ExtraOutputsRouteWithoutUpmixIntoTheMaster)
{
    Tracks t;
    auto& a = t.add (0);
    auto& bus = t.add (1, 3);
    a.hostedInstrument = new VirodadTest::FakePluginInstance(); // the track frees it
    // The outer index is the plug-in output. Output 0 has no targets and gives no source; output 1
    // has three, of which -1 sets alsoToMain and the other two, the master and the bus, become
    // routes.
    a.instrumentAuxTargets = {{}, {-1, 0, Tracks::id (bus)}};
    auto r = build (t, {2, 6, 1});
    ASSERT_EQ (r->extraSourceCount, 1);
    const auto& e = r->extraSources[0];
    EXPECT_EQ (e.outputIndex, 1);
    EXPECT_TRUE (e.alsoToMain);
    EXPECT_TRUE (e.anyRoute);
    ASSERT_EQ (e.routes.count, 2);
    // The master has six channels, yet this route gets no upmix, unlike a track's main output in
    // TargetsOfEveryKind.
    EXPECT_EQ (e.routes.entries[0].conversion, EngineRouting::noConversion);
    EXPECT_TRUE (r->isRouteTarget (1));
    EXPECT_TRUE (r->routeTargetsOf (0).test (1));
    EXPECT_EQ (r->level[1], 1);
}

// A built-in instrument whose second output group goes to a bus and the main output.
struct GroupedInstrument : InternalInstrumentProcessor
{
    explicit GroupedInstrument (std::vector<juce::int64> targets) : second (std::move (targets)) {}
    void prepare (double, int) override {}
    void render (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() override { return {}; }
    juce::String getName() override { return "Grouped"; }
    int getNumOutputGroups() override { return 2; }
    // Returns a reference, so both lists have to be members; groups other than 1 get the empty
    // one.
    const std::vector<juce::int64>& getOutputTargets (int group) override { return group == 1 ? second : none; }

    std::vector<juce::int64> second, none;
};

TEST (EngineRouting, BuiltInInstrumentGroupsBecomeExtraOutputs)
{
    Tracks t;
    auto& a = t.add (0);
    auto& bus = t.add (1, 3);
    GroupedInstrument instrument ({-1, Tracks::id (bus)});
    a.builtInInstrument = &instrument;
    auto r = build (t);
    // The instrument lives on this test's stack and is lent to the track for the build. The
    // pointer is cleared before the first ASSERT, which could leave the test early, and before the
    // track is destroyed.
    a.builtInInstrument = nullptr;

    ASSERT_EQ (r->extraSourceCount, 1);
    const auto& e = r->extraSources[0];
    EXPECT_EQ (e.kind, EngineRouting::instrumentOutput);
    EXPECT_EQ (e.outputIndex, 1);
    EXPECT_TRUE (e.alsoToMain);
    // -1 became alsoToMain, so the bus is the one route left.
    ASSERT_EQ (e.routes.count, 1);
    EXPECT_EQ (e.routes.entries[0].target, 1);
    EXPECT_EQ (r->level[1], 1);
}

// A built-in effect that sends its output to one target.
struct SendingEffect : VirodadTest::GainEffect
{
    explicit SendingEffect (int64_t t) : target (t) {}
    int getOutputTargets (int64_t* ids, int maximum) const override
    {
        // Unlike SendsTo, it reports no target when there is nowhere to write it.
        if (ids == nullptr || maximum < 1)
            return 0;
        ids[0] = target;
        return 1;
    }
    int64_t target;
};

TEST (EngineRouting, BuiltInEffectsThatSendBecomeExtraOutputsOfTheirSlot)
{
    Tracks t;
    auto& a = t.add (0);
    auto& bus = t.add (1, 3);
    auto* fx = new EffectSlot();
    fx->serial = 42;
    fx->isBuiltIn = true;
    fx->builtInProcessor = std::make_unique<SendingEffect> (Tracks::id (bus));
    // A slot without a processor in front, which must add no extra source. It also puts fx at
    // position 1, so slotId 42 below can come from the serial and not from the position.
    a.effectSlots.add (new EffectSlot());
    a.effectSlots.add (fx);
    a.publishEffectChain();

    auto r = build (t);
    ASSERT_EQ (r->extraSourceCount, 1);
    EXPECT_EQ (r->extraSources[0].kind, EngineRouting::effectSlotOutput);
    EXPECT_EQ (r->extraSources[0].slotId, 42);
    EXPECT_EQ (r->extraSources[0].outputIndex, 1);
    EXPECT_TRUE (r->routeTargetsOf (0).test (1));
    EXPECT_EQ (r->level[1], 1);
}
} // namespace
