// A bus lane in the running window names the tracks that feed it, through a
// send beside the master or through the track's output, and marks where their
// clips play; a bus nothing reaches reads "Unused", the master nothing.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

// Ids out of order and unlike the program's own; the buses listed first.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Buses", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 700, "nextTrackId": 990,
  "tracks": [
    {"trackId": 613, "index": 0, "type": 3, "name": "Room",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 47, "index": 1, "type": 3, "name": "Drive",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 905, "index": 2, "type": 3, "name": "Spare",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 288, "index": 3, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0, 613], "effectOutputBusSendLevels": [1.0, 0.4], "contentIds": [641]},
    {"trackId": 12, "index": 4, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [47], "effectOutputBusSendLevels": [1.0], "contentIds": [655]}],
  "contents": [
    {"id": 641, "trackIndex": 3, "type": 0, "name": "Chords", "startBeat": 0.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 2.0, "velocity": 90}]},
    {"id": 655, "trackIndex": 4, "type": 0, "name": "Line", "startBeat": 8.0, "lengthBeats": 2.0, "lengthIsManual": true,
     "notesData": [{"note": 36, "start": 0.0, "duration": 1.0, "velocity": 90}]}]
})";

class BusLaneFeeders : public VirodadTest::ProjectWindowFixture
{
protected:
    TrackLaneComponent* lane (int index)
    {
        return find<TrackLaneComponent> ([index] (TrackLaneComponent& l) { return l.trackIndex == index; });
    }
};

TEST_F (BusLaneFeeders, ABusFedByASendOrAnOutputNamesItsFeeders)
{
    ASSERT_TRUE (openWindow (project, true, 1400, 900));
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* room = lane (0);
        return room != nullptr && room->trackKind == 3 && lane (4) != nullptr;
    }));
    struct Case
    {
        int index;
        std::vector<juce::String> names;
        std::vector<std::pair<double, double>> ranges;
        const char* label;
    };
    const Case cases[] = {
        {0, {"Keys"}, {{0.0, 4.0}}, "In: Keys"},  // a send beside the master
        {1, {"Bass"}, {{8.0, 10.0}}, "In: Bass"}, // the track's only output
        {2, {}, {}, "Unused"},                    // nothing reaches it
        {-1, {}, {}, ""},                         // the master takes every track: no label
    };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! lane (0)->busInputNames.empty(); }, 3000)) << "the bus lane reads Unused";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        auto* bus = lane (c.index);
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->trackKind, 3);
        EXPECT_EQ (bus->busInputNames, c.names);
        EXPECT_EQ (bus->busInputRanges, c.ranges);
        EXPECT_EQ (bus->busInputsLabel(), c.label);
    }
    screenshot ("bus-lane-feeders");

    // Taking the send away leaves the room unused on the next refresh.
    shell->executeControlCommand ("track.send.remove", juce::JSON::parse (R"({"trackIndex": 3, "targetTrackId": 613})"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return lane (0)->busInputNames.empty(); }, 3000))
        << "the room still names Keys";
    EXPECT_TRUE (lane (0)->busInputRanges.empty());
    EXPECT_EQ (lane (0)->busInputsLabel(), "Unused");
}
} // namespace
