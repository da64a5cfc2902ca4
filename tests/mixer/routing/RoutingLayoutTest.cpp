/*
 * Builds small projects in memory, turns each into a routing snapshot and checks the geometry
 * computed from it. The snapshot and a map of moved positions go into computeLayout, and boxes,
 * ports and wire ends are then read from the layout by node id. Node ids such as bus:1 hold a
 * place in the track list, so expected ids depend on the order in which a project lists its
 * tracks.
 */
#include "RoutingTestProjects.h"

#include "mixer/routing/RoutingLayout.h"

#include <gtest/gtest.h>

using namespace Virodad::RoutingGraph;
using namespace RoutingTest;
using Type = VirodadStore::TrackState::Type;

TEST (RoutingLayout, WithoutBusesTheColumnsStandNinetyApart)
{
    const auto s = snapshotOf (project ({track (1, 0, Type::Audio), track (2, 0, Type::Audio), track (3, 0, Type::Audio)}),
                               {{0, ""}, {1, ""}});
    // Without buses a column starts every 258 pixels, a 168 wide card plus a 90 gap: 18, 276, 534,
    // 792. Rows step by 64, a 50 high card plus 14, so the add button lands at 196 + 64 = 260.
    const auto l = computeLayout (s, {});
    EXPECT_EQ (l.busColumns, 0);
    EXPECT_EQ (layoutBoundsOf (l, "midi-in"), juce::Rectangle<int> (18, 68, 168, 50));
    EXPECT_EQ (layoutBoundsOf (l, "audio-in"), juce::Rectangle<int> (18, 132, 168, 50));
    EXPECT_EQ (layoutBoundsOf (l, "track:0").getX(), 276);
    EXPECT_EQ (layoutBoundsOf (l, "track:2"), juce::Rectangle<int> (276, 196, 168, 50));
    EXPECT_EQ (layoutBoundsOf (l, "master"), juce::Rectangle<int> (534, 132, 168, 50));
    EXPECT_EQ (layoutBoundsOf (l, "hw:0"), juce::Rectangle<int> (792, 132, 168, 50));
    EXPECT_EQ (layoutBoundsOf (l, "hw:1"), juce::Rectangle<int> (792, 196, 168, 50));
    EXPECT_EQ (l.addTrackButton, juce::Rectangle<int> (276, 260, 168, 30));
    EXPECT_EQ (layoutBoundsOf (l, "nothing"), juce::Rectangle<int>());
    EXPECT_EQ (contentHeight (l), 360);
    EXPECT_EQ (gridWidth (l), 980);
    // With one track the two input cards at 68 and 132 make the tallest column, and the master
    // sits midway at 100. With three tracks the midpoint of 68 and 196 gave 132.
    const auto one = computeLayout (snapshotOf (project ({track (1, 0, Type::Audio)})), {});
    EXPECT_EQ (layoutBoundsOf (one, "master").getY(), 100);
}

TEST (RoutingLayout, BusesStandDeepestFirstWithTheirRows)
{
    auto t = track (1, 0, Type::Audio);
    // Track 1 feeds A and A feeds B, so A is one step further from the master and takes the left
    // one of two bus columns.
    t.effectOutputBusTargets = {10};
    auto a = track (10, 0, Type::Bus, "A");
    a.effectOutputBusTargets = {11};
    auto b = track (11, 0, Type::Bus, "B");
    const auto l = computeLayout (snapshotOf (project ({t, a, b})), {});
    EXPECT_EQ (l.busColumns, 2);
    const auto ax = layoutBoundsOf (l, "bus:1").getX(), bx = layoutBoundsOf (l, "bus:2").getX();
    EXPECT_LT (ax, bx);
    EXPECT_EQ (layoutBoundsOf (l, "bus:1").getY(), layoutBoundsOf (l, "bus:2").getY());

    // One bus column narrows the gap from 90 to 26, so columns start every 194 pixels: 18, 212,
    // 406, 600.
    const auto single = computeLayout (snapshotOf (project ({track (1, 0, Type::Audio), track (10, 0, Type::Bus)})), {});
    EXPECT_EQ (single.busColumns, 1);
    EXPECT_EQ (layoutBoundsOf (single, "track:0").getX(), 212);
    EXPECT_EQ (layoutBoundsOf (single, "bus:1").getX(), 406);
    EXPECT_EQ (layoutBoundsOf (single, "master").getX(), 600);

    // Two buses feeding each other have no deepest one; the depth search must still end and give
    // both a box.
    auto c1 = track (20, 0, Type::Bus);
    c1.effectOutputBusTargets = {21};
    auto c2 = track (21, 0, Type::Bus);
    c2.effectOutputBusTargets = {20};
    const auto cycle = computeLayout (snapshotOf (project ({c1, c2})), {});
    EXPECT_FALSE (layoutBoundsOf (cycle, "bus:0").isEmpty());
    EXPECT_FALSE (layoutBoundsOf (cycle, "bus:1").isEmpty());
}

TEST (RoutingLayout, MovedNodesKeepTheirPlaceByTrackIdAcrossRenamesAndMoves)
{
    auto state = project ({track (7, 0, Type::Audio, "One"), track (8, 0, Type::Bus, "Bus")});
    auto s = snapshotOf (state);
    NodePositions moved;
    // The key is built from the track's id, not its node id, because a node id changes when tracks
    // are reordered. The master has no track and is keyed by its node id.
    moved[positionKeyFor (*s.findNode ("bus:1"))] = {900, 500};
    EXPECT_EQ (positionKeyFor (*s.findNode ("bus:1")), "t:8");
    EXPECT_EQ (positionKeyFor (*s.findNode ("master")), "master");
    EXPECT_EQ (nodeIdForPositionKey (s, "t:8"), "bus:1");
    EXPECT_EQ (nodeIdForPositionKey (s, "master"), "master");
    EXPECT_EQ (nodeIdForPositionKey (s, "t:99"), "") << "no node has it";
    EXPECT_EQ (nodeIdForPositionKey (s, ""), "");
    std::swap (state.tracks[0], state.tracks[1]);
    // The index fields are set by hand after the swap so that they agree with the new list order.
    state.tracks[0].index = 0;
    state.tracks[1].index = 1;
    state.tracks[0].name = "Renamed";
    EXPECT_EQ (nodeIdForPositionKey (snapshotOf (state), "t:8"), "bus:0") << "the key follows the track";
    const auto after = computeLayout (snapshotOf (state), moved);
    EXPECT_EQ (layoutBoundsOf (after, "bus:0"), juce::Rectangle<int> (900, 500, 168, 50));
    EXPECT_EQ (contentBounds (after).getRight(), 900 + 168 + 18);
}

TEST (RoutingLayout, ParallelWiresFanOutAndPortsSitOnTheirEdges)
{
    auto a = track (1, 0, Type::Instrument);
    a.effectOutputBusTargets = {2};
    // Two aux outputs without targets add no wire between the pair.
    a.instrumentAuxOutputTargets = {{}, {}};
    VirodadStore::EffectSlotState router;
    router.isInternal = true;
    router.internalPluginId = "audio_router";
    router.internalState = object ({{"outputs", juce::Array<juce::var> (object ({{"targetId", 2}}))}});
    a.effects = {router};
    auto b = track (2, 0, Type::Instrument);
    VirodadStore::MidiEffectSlotState midi;
    midi.internalPluginId = "midi_router";
    midi.state = object ({{"outputs", juce::Array<juce::var> (object ({{"type", 0}, {"targetId", "uid2"}}))}});
    a.midiEffects = {midi};
    const auto s = snapshotOf (project ({a, b}));
    // Slots run parallel to s.edges, hence the shared index. Wires fan out per type: two audio
    // wires sit at -8 and 8, while the single MIDI wire between the same nodes stays centred at 0.
    const auto slots = computeParallelEdgeSlots (s);
    std::vector<float> audio, other;
    for (size_t i = 0; i < s.edges.size(); ++i)
        if (s.edges[i].source == "track:0" && s.edges[i].target == "track:1")
            (s.edges[i].type == EdgeType::audio ? audio : other).push_back (parallelOffsetFor (slots[i]));
    EXPECT_EQ (audio, (std::vector<float>{-8.0f, 8.0f}));
    EXPECT_EQ (other, (std::vector<float>{0.0f}));

    const auto l = computeLayout (s, {});
    const auto r = layoutBoundsOf (l, "track:1");
    const auto& node = *s.findNode ("track:1");
    EXPECT_EQ (portPosition (r, node, PortKind::output), juce::Point<float> ((float)r.getRight(), r.getY() + 25.0f));
    EXPECT_EQ (portPosition (r, node, PortKind::audioIn), juce::Point<float> ((float)r.getX(), r.getY() + 35.0f));
    EXPECT_EQ (portPosition (r, node, PortKind::midiIn), juce::Point<float> ((float)r.getX(), r.getY() + 15.0f));
    EXPECT_EQ (portPosition (r, node, PortKind::key), juce::Point<float> (r.getX() + 84.0f, (float)r.getY()));

    for (const auto& e : s.edges)
    {
        const auto g = edgeGeometry (s, e, l, 0.0f);
        EXPECT_TRUE (g.valid);
        if (e.role == EdgeRole::midiRouter)
        {
            // The target has both an audio and a MIDI input, so this catches a MIDI wire that ends
            // on the wrong one.
            EXPECT_EQ (g.end, portPosition (r, node, PortKind::midiIn));
        }
    }
    // The edge names a source that has no node, so there is no box to start from and the geometry
    // is marked invalid.
    Edge gone;
    gone.source = "track:9";
    gone.target = "master";
    EXPECT_FALSE (edgeGeometry (s, gone, l, 0.0f).valid);
}
