// A project file edited by hand (or damaged) with numbers the timeline cannot
// hold: every position the loader reads lands on the timeline, the song's
// tempo is one the program can play, and what stored files rely on (a loop
// end or song end of -1 for "none") stays as it was. Tempo and meter points
// are read as they stand: the maps repair them when they are built.
#include "store/TimelineLimits.h"
#include "store/json/ProjectJson.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;

// Ids and orders unlike the program's own: track 905 before 12, a chord event id 4401.
const char* const outsideNumbers = R"json({
  "version": 1,
  "global": {
    "bpm": 1e9,
    "beatsPerBar": 4, "beatUnit": 4,
    "songStartBeat": 1e300, "songEndBeat": 5e12,
    "isLoopingEnabled": true, "loopStartBeat": 7e15, "loopEndBeat": 1e308,
    "tempoPoints": [{"beat": 1e200, "bpm": 0.0001}, {"beat": -50, "bpm": 1e6}, {"beat": 8, "bpm": 140}],
    "meterPoints": [{"bar": 2000000000, "numerator": 7, "denominator": 8}, {"bar": 0, "numerator": 4, "denominator": 4}],
    "markers": [{"beat": 1e300, "name": "End of time"}, {"beat": 16, "name": "Chorus"}],
    "harmonyScaleEvents": [{"beat": 9e99, "root": 2, "scaleId": "minor"}],
    "harmonyChordEvents": [{"id": 4401, "beat": 1e30, "length": 4, "root": 0, "qualityId": "maj"}]
  },
  "nextTrackId": 906,
  "tracks": [
    {"trackId": 905, "index": 0, "type": 0, "name": "Lead", "contentIds": [],
     "automationLanes": [{"parameterId": "volume", "enabled": true,
                          "points": [{"beatPosition": 1e300, "value": 0.5}, {"beatPosition": 4, "value": 0.25}]}]},
    {"trackId": 12, "index": 1, "type": 1, "name": "Keep", "contentIds": []}
  ],
  "contents": []
})json";

const char* const noneStored = R"json({
  "version": 1,
  "global": {"bpm": 128, "songEndBeat": -1, "loopStartBeat": 4, "loopEndBeat": -1,
             "markers": [{"beat": 1048576, "name": "Last beat"}]},
  "tracks": [], "contents": []
})json";
} // namespace

TEST (OutsideNumbersLoad, EveryPositionLandsOnTheTimelineAndTheTempoIsPlayable)
{
    const auto state = appStateFromVar (juce::JSON::parse (outsideNumbers));
    const auto& p = state.project;
    ASSERT_EQ (p.tempoPoints.size(), 3u);
    ASSERT_EQ (p.meterPoints.size(), 2u);
    ASSERT_EQ (p.markers.size(), 2u);
    ASSERT_EQ (p.harmonyScaleEvents.size(), 1u);
    ASSERT_EQ (p.harmonyChordEvents.size(), 1u);
    ASSERT_EQ (state.tracks.size(), 2u);
    ASSERT_EQ (state.tracks[0].automationLanes.size(), 1u);
    const auto& points = *state.tracks[0].automationLanes[0].points;
    ASSERT_EQ (points.size(), 2u);

    struct Case
    {
        const char* what;
        double read, expected;
    };
    const double end = maxTimelineBeats;
    const Case cases[] {
        {"bpm", p.bpm, 999.0},
        {"songStartBeat", p.songStartBeat, end},
        {"songEndBeat", p.songEndBeat, end},
        {"loopStartBeat", p.loopStartBeat, end},
        {"loopEndBeat", p.loopEndBeat, end},
        {"marker 0 beat", p.markers[0].beat, end},
        {"marker 1 beat", p.markers[1].beat, 16.0},
        {"scale event beat", p.harmonyScaleEvents[0].beat, end},
        {"chord event beat", p.harmonyChordEvents[0].beat, end},
        {"automation point 0 beat", points[0].beatPosition, 4.0}, // sorted: the far one is held to the end, after 4
        {"automation point 1 beat", points[1].beatPosition, end},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.read, c.expected) << c.what;
    EXPECT_EQ (state.tracks[1].trackId, 12);
}

TEST (OutsideNumbersLoad, WhatFilesRelyOnIsKept)
{
    const auto p = appStateFromVar (juce::JSON::parse (noneStored)).project;
    EXPECT_EQ (p.bpm, 128.0);
    EXPECT_EQ (p.songEndBeat, -1.0) << "no song end";
    EXPECT_EQ (p.loopStartBeat, 4.0);
    EXPECT_EQ (p.loopEndBeat, -1.0) << "no loop end";
    ASSERT_EQ (p.markers.size(), 1u);
    EXPECT_EQ (p.markers[0].beat, maxTimelineBeats) << "the last beat itself is on the timeline";
}
