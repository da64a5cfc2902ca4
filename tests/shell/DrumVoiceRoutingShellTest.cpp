// A drum instrument's voices routed to buses: the bus lanes of the running
// window name the drum track that feeds them, and the routing view labels
// each wire with the voices it carries.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "mixer/routing/RoutingGraphCanvas.h"
#include "mixer/routing/RoutingGraphPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ShellMixer.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

// Voices 2-4 to "Toms", 8-9 to "Cymbals"; buses listed first, ids out of order.
constexpr const char* drumVoicesProject = R"({
  "version": 1, "projectTitle": "Voices", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 50, "nextTrackId": 960,
  "tracks": [
    {"trackId": 501, "index": 0, "type": 3, "name": "Toms",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 77, "index": 1, "type": 3, "name": "Cymbals",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 930, "index": 2, "type": 0, "name": "Kit", "internalInstrumentId": "analogdrums",
     "internalInstrumentState": {"voiceOutputTargets": [[], [], [501], [501], [501], [], [], [], [77], [77]]},
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// The kit's voice targets are trackIds, not track indices: 501 resolves to index 0 and 77 to index
// 1. The two number ranges do not overlap in this project, so code that mixes them up finds no
// bus.
class DrumVoiceRouting : public VirodadTest::ProjectWindowFixture
{
protected:
    TrackLaneComponent* lane (int index)
    {
        return find<TrackLaneComponent> ([index] (TrackLaneComponent& l) { return l.trackIndex == index; });
    }

    // The kit has track index 2, so its voice wires start at "track:2". The role check passes over
    // other kinds of edge between the same two nodes. Null until such a wire is in the snapshot,
    // which lets the test poll for it.
    const Virodad::RoutingGraph::Edge* partEdge (const juce::String& target)
    {
        for (const auto& e : shell->getMixer().getRoutingPanel().getCanvas().getSnapshot().edges)
            if (e.source == "track:2" && e.target == target && e.role == Virodad::RoutingGraph::EdgeRole::instrumentPartOutput)
                return &e;
        return nullptr;
    }
};

TEST_F (DrumVoiceRouting, BusLanesAndRoutingWiresNameTheDrumVoices)
{
    ASSERT_TRUE (openWindow (drumVoicesProject, true, 1400, 900));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane (0) != nullptr && ! lane (0)->busInputNames.empty(); }, 3000))
        << "the drum voices' bus reads Unused";
    // Three voices feed this lane, yet their track is named once.
    EXPECT_EQ (lane (0)->busInputNames, (std::vector<juce::String>{"Kit"}));
    ASSERT_NE (lane (1), nullptr);
    EXPECT_EQ (lane (1)->busInputNames, (std::vector<juce::String>{"Kit"}));

    shell->executeControlCommand ("ui.setTracksView", juce::JSON::parse (R"({"name": "routing"})"));
    // Nodes go by track index, so "bus:0" is the track with id 501.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return partEdge ("bus:0") != nullptr; }, 3000)) << "no wire from the kit's voices";
    // The label spells out two voices and counts the rest, 3 - 2 = 1, hence "+1". The cymbal bus
    // has exactly two, so its label ends without a count.
    EXPECT_EQ (partEdge ("bus:0")->label, "Tom Lo, Tom Mid +1");
    ASSERT_NE (partEdge ("bus:1"), nullptr);
    EXPECT_EQ (partEdge ("bus:1")->label, "Cymbal1, Cymbal2");
}
} // namespace
