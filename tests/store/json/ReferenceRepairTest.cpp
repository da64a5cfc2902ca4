#include "JsonTestHelpers.h"

#include "store/StateInvariants.h"
#include "store/StateNormalizer.h"
#include "store/json/ProjectJson.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;
using Ids = std::vector<juce::int64>;

// Reads the document as a project and expects the normalised result to pass the checker.
AppState readSound (const char* json)
{
    const auto state = appStateFromVar (parseJson (json));
    const auto issues = validateStateInvariants (normalizeState (state));
    for (const auto& issue : issues)
        ADD_FAILURE() << issue.code << ": " << issue.message;
    return state;
}

Ids trackIds (const AppState& state)
{
    Ids ids;
    for (const auto& track : state.tracks)
        ids.push_back (track.trackId);
    return ids;
}

TEST (ReferenceRepair, TracksWithoutUsableOrWithRepeatedIdsGetFreshOnes)
{
    const auto state = readSound (R"({"nextTrackId": 3, "tracks": [{"trackId": 2}, {"trackId": 2}, {"trackId": -4},
                                      {"trackId": 0}, {"trackId": 9}]})");
    EXPECT_EQ (trackIds (state), (Ids{2, 3, 4, 5, 9}));
    EXPECT_EQ (state.nextTrackId, 10);
}

TEST (ReferenceRepair, TracksKeepTheirListOrderAndTheirIndexIsTheirPosition)
{
    // Stored indices that disagree with the list, repeat or are missing; each
    // clip names its track by the stored index, which the listing overrides.
    const auto state = readSound (R"({"tracks": [
        {"trackId": 7, "index": 2, "name": "A", "contentIds": [10]},
        {"trackId": 8, "index": 0, "name": "B", "contentIds": [11]},
        {"trackId": 9, "index": 2, "name": "C"},
        {"trackId": 6, "name": "D"}],
      "contents": [{"id": 10, "trackIndex": 2}, {"id": 11, "trackIndex": 0}]})");

    ASSERT_EQ (state.tracks.size(), 4u);
    EXPECT_EQ (trackIds (state), (Ids{7, 8, 9, 6}));
    for (size_t i = 0; i < state.tracks.size(); ++i)
        EXPECT_EQ (state.tracks[i].index, (int)i) << state.tracks[i].name;
    EXPECT_EQ (state.contents.at (10).trackIndex, 0);
    EXPECT_EQ (state.contents.at (11).trackIndex, 1);
    EXPECT_EQ (state.tracks[0].contentIds, (Ids{10}));
    EXPECT_EQ (state.tracks[1].contentIds, (Ids{11}));
}

TEST (ReferenceRepair, WithTheCounterExhaustedTracksGetTheLowestFreeIds)
{
    const auto state = readSound (R"({"nextTrackId": 9223372036854775807, "tracks": [{"trackId": 2}, {}, {}]})");
    EXPECT_EQ (trackIds (state), (Ids{2, 1, 3}));
    EXPECT_EQ (state.nextTrackId, std::numeric_limits<juce::int64>::max());
}

TEST (ReferenceRepair, ClipsKeyedByZeroOrLessMoveToFreshIdsWithWhatNamesThem)
{
    const auto state = readSound (R"({"nextContentId": 5, "global": {"loopOwnerContentId": -2},
        "tracks": [{"trackId": 1, "contentIds": [0, -2]}],
        "contents": [{"id": 0, "trackIndex": 0, "name": "zero"}, {"id": -2, "sourceContentId": -2, "trackIndex": 0},
                     {"id": 3, "sourceContentId": -2, "trackIndex": 0}]})");
    EXPECT_EQ (state.tracks[0].contentIds, (Ids{6, 5, 3}));
    EXPECT_EQ (state.contents.at (6).name, "zero");
    EXPECT_EQ (state.contents.at (5).resolvedSourceId(), 5);
    EXPECT_EQ (state.contents.at (3).resolvedSourceId(), 5);
    EXPECT_EQ (state.project.loopOwnerContentId, 5);
    EXPECT_EQ (state.nextContentId, 7);
}

TEST (ReferenceRepair, ClipListsKeepOnlyExistingClipsOnceWithTheirOwner)
{
    // Clip 7 belongs to track index 1, which lists it, so track index 0 lets it go;
    // clip 8's own track does not list it, so the first track that does keeps it.
    const auto state = readSound (R"({"tracks": [{"trackId": 1, "contentIds": [7, 8, 99, 8]},
                                                 {"trackId": 2, "contentIds": [7, 8]}],
                                      "contents": [{"id": 7, "trackIndex": 1}, {"id": 8, "trackIndex": 5}]})");
    EXPECT_EQ (state.tracks[0].contentIds, (Ids{8}));
    EXPECT_EQ (state.tracks[1].contentIds, (Ids{7}));
    EXPECT_EQ (state.contents.at (8).trackIndex, 0);
}

TEST (ReferenceRepair, UnlistedClipsJoinTheirTrackOrGoWhenItDoesNotExist)
{
    const auto state = readSound (R"({"tracks": [{"trackId": 1, "contentIds": [4]}],
                                      "contents": [{"id": 4, "trackIndex": 0}, {"id": 9, "trackIndex": 0},
                                                   {"id": 6, "trackIndex": 0}, {"id": 5, "trackIndex": 3},
                                                   {"id": 8, "trackIndex": -1}]})");
    EXPECT_EQ (state.tracks[0].contentIds, (Ids{4, 6, 9}));
    EXPECT_EQ (state.contents.size(), 3u);
}

TEST (ReferenceRepair, AliasesWithoutASoundSourceBecomeOrdinaryClips)
{
    // 2 shows a missing clip, 3 a clip of another type, 4 and 5 show each other;
    // 6 is a sound alias of 1.
    const auto state = readSound (R"({"tracks": [{"trackId": 1, "contentIds": [1, 2, 3, 4, 5, 6]}],
        "contents": [{"id": 1, "trackIndex": 0, "type": 0}, {"id": 2, "sourceContentId": 40, "trackIndex": 0},
                     {"id": 3, "sourceContentId": 1, "trackIndex": 0, "type": 1},
                     {"id": 4, "sourceContentId": 5, "trackIndex": 0}, {"id": 5, "sourceContentId": 4, "trackIndex": 0},
                     {"id": 6, "sourceContentId": 1, "trackIndex": 0}]})");
    EXPECT_EQ (state.contents.at (2).resolvedSourceId(), 2);
    EXPECT_EQ (state.contents.at (3).resolvedSourceId(), 3);
    EXPECT_EQ (state.contents.at (4).resolvedSourceId(), 4);
    EXPECT_EQ (state.contents.at (5).resolvedSourceId(), 4);
    EXPECT_EQ (state.contents.at (6).resolvedSourceId(), 1);
}

TEST (ReferenceRepair, AliasesThatStoreNoContentOfTheirOwnShowTheirSources)
{
    // 7 stores no notes and shows 3 through 5, which stores none either; 8 keeps its own (even empty)
    // notes; 9 is a beats alias without a pattern; 10 an ordinary clip without notes.
    const auto state = readSound (R"({"tracks": [{"trackId": 1, "contentIds": [7, 5, 3, 8, 9, 2, 10]}],
        "contents": [{"id": 7, "sourceContentId": 5, "trackIndex": 0, "type": 0},
                     {"id": 5, "sourceContentId": 3, "trackIndex": 0, "type": 0},
                     {"id": 3, "trackIndex": 0, "type": 0, "notesData": [{"note": 61, "start": 0.5, "duration": 1.0}],
                      "clipAutomationData": {"lanes": []}},
                     {"id": 8, "sourceContentId": 3, "trackIndex": 0, "type": 0, "notesData": []},
                     {"id": 2, "trackIndex": 0, "type": 3, "beatsGridData": "1000", "beatsNumSteps": 4},
                     {"id": 9, "sourceContentId": 2, "trackIndex": 0, "type": 3},
                     {"id": 10, "trackIndex": 0, "type": 0}]})");
    for (const juce::int64 id : {7, 5})
    {
        SCOPED_TRACE (id);
        const auto& notes = state.contents.at (id).notesData;
        ASSERT_TRUE (notes.isArray());
        ASSERT_EQ (notes.size(), 1);
        EXPECT_EQ ((int) notes[0]["note"], 61);
        EXPECT_TRUE (state.contents.at (id).clipAutomationData.isObject());
    }
    EXPECT_EQ (state.contents.at (8).notesData.size(), 0) << "its own notes, though none";
    EXPECT_EQ (state.contents.at (9).beatsGridData, "1000");
    EXPECT_EQ (state.contents.at (9).beatsNumSteps, 4);
    EXPECT_FALSE (state.contents.at (10).notesData.isArray());
}

TEST (ReferenceRepair, BrokenRoutesGoToTheMasterBus)
{
    // Track 1 routes to itself, 2 to a missing track, 3 and 4 to each other
    // (the first route of the cycle goes), 5 to 3 and the master, a sound pair.
    const auto state = readSound (R"({"tracks": [
        {"trackId": 1, "effectOutputBusTargets": [1, 0], "effectOutputBusSendLevels": [0.5, 0.75]},
        {"trackId": 2, "effectOutputBusTargets": [12], "effectOutputBusSendLevels": [0.25]},
        {"trackId": 3, "effectOutputBusTargets": [4], "effectOutputBusSendLevels": [1.0]},
        {"trackId": 4, "effectOutputBusTargets": [3], "effectOutputBusSendLevels": [0.5]},
        {"trackId": 5, "effectOutputBusTargets": [3, 0], "effectOutputBusSendLevels": [0.5, 0.25]}]})");

    const std::vector<std::pair<Ids, std::vector<float>>> expected = {
        {{0}, {0.5f}}, {{0}, {0.25f}}, {{0}, {1.0f}}, {{3}, {0.5f}}, {{3, 0}, {0.5f, 0.25f}}};
    ASSERT_EQ (state.tracks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (state.tracks[i].effectOutputBusTargets, expected[i].first) << "track index " << i;
        EXPECT_EQ (state.tracks[i].effectOutputBusSendLevels, expected[i].second) << "track index " << i;
    }
}

// Documents the project fuzz target found, reduced: each read into a state the
// invariant checker refused (the code it reported beside each).
TEST (ReferenceRepair, FoundDocumentsReadAsSoundStates)
{
    const char* const documents[] = {
        R"({"tracks":[{"contentIds":[1]}]})",                                      // track_content_missing
        R"({"tracks":[{"contentIds":[2]}],"contents":[{"id":2,"trackIndex":1}]})", // track_content_owner_mismatch
        R"({"tracks":[{}],"contents":[{}]})",                                      // content_not_listed_in_owner
        R"({"tracks":[{"effectOutputBusTargets":[2]}]})",                          // routing_target_missing
        R"({"tracks":[{"trackId":1},{"trackId":1}]})",                             // track_id_duplicate
        R"({"tracks":[{"contentIds":[1,2]}],"contents":[{"id":1,"trackIndex":0},
            {"id":2,"sourceContentId":1,"type":1,"trackIndex":0}]})",              // alias_source_type_mismatch
    };
    for (const auto* document : documents)
    {
        SCOPED_TRACE (document);
        readSound (document);
    }
}
} // namespace
