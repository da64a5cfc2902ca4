#include "ControlTestHost.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

struct TrackCase
{
    const char* params;
    bool byId;
    int selected; // the host's selected track
    int expected; // -1: failure
    const char* code;
    const char* message;
};

TEST (ControlTargets, TrackTargetFollowsItsPrecedenceAndMessages)
{
    const auto state = makeSmallProject();
    const TrackCase cases[] = {
        {R"({"trackId": 7})", true, 0, 1, "", ""},
        {R"({"trackId": 3.9})", false, 0, 2, "", ""}, // a double id is truncated
        {R"({"trackId": 7, "trackIndex": 2})", false, 0, 1, "", ""}, // the id wins
        {R"({})", true, 0, -1, "INVALID_PARAM", "trackId is required"},
        {R"({"trackId": "3"})", true, 0, -1, "INVALID_PARAM", "trackId is required"},
        {R"({"trackId": "3"})", false, 0, -1, "INVALID_PARAM", "trackId must be numeric"},
        {R"({"trackId": true})", false, 0, -1, "INVALID_PARAM", "trackId must be numeric"},
        {R"({"trackId": 99})", false, 0, -1, "INVALID_TRACK", "trackId was not found"},
        {R"({"trackId": 99})", true, 0, -1, "INVALID_TRACK", "trackId was not found"},
        {R"({"trackIndex": 2})", false, 0, 2, "", ""},
        {R"({"trackIndex": -1})", false, 1, 1, "", ""}, // a negative index lets the selection be used
        {R"({"trackIndex": "2"})", false, 1, 1, "", ""},
        {R"({"trackIndex": 3})", false, 0, -1, "INVALID_TRACK", "trackIndex is out of range"},
        {R"({})", false, -1, -1, "INVALID_TRACK", "trackIndex is out of range"}, // master focused
        {R"({"trackId": null})", false, 2, 2, "", ""},
        {R"([1, 2])", false, 0, 0, "", ""}, // not an object: no parameters at all
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.params);
        ControlFailure failure;
        EXPECT_EQ (resolveTrackTarget (state, parse (c.params), c.byId, c.selected, failure), c.expected);
        EXPECT_EQ (failure.code, c.code);
        EXPECT_EQ (failure.message, c.message);
    }
}

TEST (ControlTargets, SelectedTrackRules)
{
    auto state = makeSmallProject();
    EXPECT_EQ (getSelectedTrackIndex (state, false, -1), 0);
    EXPECT_EQ (getSelectedTrackIndex (state, false, 2), 2);
    EXPECT_EQ (getSelectedTrackIndex (state, false, 3), 0); // a stale focus is ignored
    EXPECT_EQ (getSelectedTrackIndex (state, true, 2), -1);
    state.editorView.selectedTrackIndices = {1, 2};
    EXPECT_EQ (getSelectedTrackIndex (state, false, 2), 1);
    state.tracks.clear();
    EXPECT_EQ (getSelectedTrackIndex (state, false, 0), -1);
}

struct ClipCase
{
    const char* params;
    std::vector<juce::int64> selected;
    juce::int64 expected; // 0: failure
    const char* code;
    const char* message;
};

TEST (ControlTargets, ClipTargetFollowsItsPrecedenceAndMessages)
{
    const ClipCase cases[] = {
        {R"({"contentId": 12})", {}, 12, "", ""},
        {R"({"contentId": 12, "trackIndex": 0})", {}, 12, "", ""},
        {R"({"contentId": 13})", {}, 0, "INVALID_CONTENT", "contentId was not found"},
        {R"({"contentId": "12"})", {}, 0, "INVALID_PARAM", "contentId must be numeric"},
        {R"({})", {}, 0, "INVALID_CONTENT", "contentId is required"},
        {R"({})", {31, 9}, 31, "", ""},
        {R"({})", {77}, 0, "INVALID_CONTENT", "contentId is required"}, // a stale selection
        {R"([1])", {5}, 5, "", ""},
        {R"({"trackIndex": "0"})", {}, 0, "INVALID_PARAM", "trackIndex must be numeric"},
        {R"({"trackIndex": 3})", {}, 0, "INVALID_TRACK", "trackIndex is out of range"},
        {R"({"trackIndex": -1})", {}, 0, "INVALID_TRACK", "trackIndex is out of range"},
        // two clips cover beat 4 on track 0: the selected one, else the larger id
        {R"({"trackIndex": 0, "atBeat": 4})", {}, 9, "", ""},
        {R"({"trackIndex": 0, "atBeat": 4})", {5}, 5, "", ""},
        {R"({"trackIndex": 0, "atBeat": 7})", {5}, 9, "", ""},
        {R"({"trackIndex": 1, "atBeat": 8})", {}, 0, "INVALID_CONTENT", "no clip covers that beat on the track"},
        {R"({"trackIndex": 1, "atBeat": 7.99})", {}, 12, "", ""},
        {R"({"trackIndex": 0, "atBeat": "4"})", {}, 0, "INVALID_PARAM", "atBeat must be numeric"},
        {R"({"trackIndex": 0, "atBeat": 4, "contentIndex": 1})", {}, 9, "", ""}, // atBeat first
        {R"({"trackIndex": 0})", {}, 9, "", ""}, // the stored order, not the id order
        {R"({"trackIndex": 0, "contentIndex": 1})", {}, 5, "", ""},
        {R"({"trackIndex": 0, "contentIndex": 2})", {}, 0, "INVALID_CONTENT", "no clip at that trackIndex/contentIndex"},
        {R"({"trackIndex": 0, "contentIndex": -1})", {}, 0, "INVALID_CONTENT", "no clip at that trackIndex/contentIndex"},
        {R"({"trackIndex": 0, "contentIndex": "1"})", {}, 0, "INVALID_PARAM", "contentIndex must be numeric"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.params);
        auto state = makeSmallProject();
        state.editorView.selectedContentIds = c.selected;
        ControlFailure failure;
        EXPECT_EQ (resolveClipTarget (state, parse (c.params), failure), c.expected);
        EXPECT_EQ (failure.code, c.code);
        EXPECT_EQ (failure.message, c.message);
    }
}

TEST (ControlTargets, ClipsWithoutRecordsAreSkippedInTheTrackList)
{
    auto state = makeSmallProject();
    state.tracks[0].contentIds.insert (state.tracks[0].contentIds.begin(), 1000); // no clip record
    ControlFailure failure;
    EXPECT_EQ (resolveClipTarget (state, parse (R"({"trackIndex": 0, "contentIndex": 0})"), failure), 9);
}
} // namespace
} // namespace Virodad
