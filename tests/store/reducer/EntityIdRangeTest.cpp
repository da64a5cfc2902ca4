/*
 * Checks how track and clip ids are handed out when a counter nears the largest int64 or holds a
 * value below 1. Tables exercise the counter functions, then the project reader; the later tests
 * run reducer actions. Those share projectWithCounters, which builds a project with chosen
 * counters, and allocatingCases, a list of actions that need a new id. One start state serves a
 * whole loop, since each case takes it const and returns a new state. An action must either get
 * the ids it needs or leave the state as it was.
 */
#include "store/EntityIds.h"
#include "store/StateInvariants.h"
#include "store/json/ProjectJson.h"
#include "store/reducer/ClipTestState.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;
using juce::int64;

constexpr int64 int64Max = 9223372036854775807;      // 2^63 - 1
constexpr int64 largestId = 9223372036854775806;     // one below it
// The literal 9223372036854775808 does not fit in int64, so the minimum is reached by subtracting
// 1 from -(2^63 - 1).
constexpr int64 int64Min = -9223372036854775807 - 1; // -2^63

TEST (EntityIds, CountersStopBeforeTheLargestInt64)
{
    EXPECT_EQ (maxEntityId, largestId);
    EXPECT_EQ (exhaustedIdCounter, int64Max);

    // takeCounterId returns an id and moves the counter on in place. Counters below 1 act as 1, so
    // -5 gives id 1 and leaves 2; at int64Max there is no id and the counter stays.
    struct Case
    {
        int64 counter;
        std::optional<int64> id;
        int64 counterAfter;
    } cases[] = {
        {1, 1, 2},
        {41, 41, 42},
        {largestId - 1, largestId - 1, largestId},
        {largestId, largestId, int64Max},
        {int64Max, std::nullopt, int64Max},
        {0, 1, 2},
        {-5, 1, 2},
        {int64Min, 1, 2},
    };
    for (auto c : cases)
    {
        // The call changes c.counter, so the input is kept for the failure messages.
        const auto before = c.counter;
        EXPECT_EQ (takeCounterId (c.counter), c.id) << before;
        EXPECT_EQ (c.counter, c.counterAfter) << before;
    }

    const std::pair<int64, int64> clamped[] = {{int64Min, 1}, {-1, 1}, {0, 1}, {1, 1}, {77, 77}, {int64Max, int64Max}};
    for (const auto& [value, expected] : clamped)
        EXPECT_EQ (clampedIdCounter (value), expected) << value;

    // The counter after an id is one above it, 9 giving 10, but at least 1. For int64Max it stays
    // there, because adding 1 would overflow.
    const std::pair<int64, int64> after[] = {
        {int64Min, 1},       {-3, 1}, {0, 1}, {9, 10}, {largestId - 1, largestId}, {largestId, int64Max},
        {int64Max, int64Max}};
    for (const auto& [id, expected] : after)
        EXPECT_EQ (idCounterAfter (id), expected) << id;
}

TEST (EntityIds, ProjectReaderClampsTheCounters)
{
    // The lone track takes its id from the clamped counter, so nextTrackId is the value after
    // that: 30 goes to the track and 31 remains. No clip is read, so nextContentId is only
    // clamped: 12 stays 12 and -7 becomes 1.
    struct Case
    {
        const char* document;
        int64 nextContentId;
        int64 nextTrackId;
        int64 idGivenToTrack; // the track without "trackId"
    } cases[] = {
        // An exhausted counter gives no id; the reader then takes the lowest free one.
        {R"({"nextContentId": 1e308, "nextTrackId": 1e308, "tracks": [{}]})", int64Max, int64Max, 1},
        {R"({"nextContentId": 9223372036854775807, "nextTrackId": 9223372036854775806, "tracks": [{}]})", int64Max,
         int64Max, largestId},
        {R"({"nextContentId": -7, "nextTrackId": 0, "tracks": [{}]})", 1, 2, 1},
        {R"({"nextContentId": -1e308, "nextTrackId": -3, "tracks": [{}]})", 1, 2, 1},
        {R"({"nextContentId": 12, "nextTrackId": 30, "tracks": [{}]})", 12, 31, 30},
    };
    for (const auto& c : cases)
    {
        const auto state = appStateFromVar (juce::JSON::parse (c.document));
        EXPECT_EQ (state.nextContentId, c.nextContentId) << c.document;
        EXPECT_EQ (state.nextTrackId, c.nextTrackId) << c.document;
        ASSERT_EQ (state.tracks.size(), 1u);
        EXPECT_EQ (state.tracks[0].trackId, c.idGivenToTrack) << c.document;
    }
}

// Two note clips (ids 5 and 6) on track 0, both selected, the first on the clipboard.
AppState projectWithCounters (int64 nextTrackId, int64 nextContentId)
{
    auto state = threeTrackProject();
    addClip (state, 5, 0, 0.0, 4.0).notesData = json (R"([{"note":60,"start":0,"duration":1}])");
    addClip (state, 6, 0, 4.0, 4.0).notesData = json (R"([{"note":62,"start":0,"duration":1}])");
    state.editorView.selectedContentIds = {5, 6};
    state.contents[5].selected = state.contents[6].selected = true;
    state.editorView.clipboardContents = {state.contents[5]};
    // Set last, so the chosen values stand whatever addClip did to the counters.
    state.nextTrackId = nextTrackId;
    state.nextContentId = nextContentId;
    return state;
}

struct AllocatingCase
{
    const char* label;
    std::function<AppState (const AppState&)> apply;
    bool takesTrackId;
};

const std::vector<AllocatingCase>& allocatingCases()
{
    // The last-id test relies on each action needing just one new id in projectWithCounters.
    // Splitting the selection at beat 2 cuts clip 5 (beats 0 to 4) but not clip 6 (4 to 8), and
    // the clipboard holds one clip.
    static const std::vector<AllocatingCase> cases{
        {"add track", [] (const AppState& s) { return apply (s, AddTrackAction{.insertIndex = -1}); }, true},
        {"duplicate track",
         [] (const AppState& s) { return apply (s, DuplicateTrackAction{.sourceTrackIndex = 1, .insertIndex = -1}); },
         true},
        {"create clip",
         [] (const AppState& s) { return apply (s, CreateContentAction{.trackIndex = 1, .lengthBeats = 2.0}); }, false},
        {"duplicate clip", [] (const AppState& s) { return apply (s, DuplicateContentAction{.contentId = 5}); }, false},
        {"duplicate clip to track",
         [] (const AppState& s) {
             return apply (s,
                           DuplicateContentToTrackAction{.contentId = 5, .destTrackIndex = 0, .destStartBeat = 16.0});
         },
         false},
        {"split clip",
         [] (const AppState& s) { return apply (s, SplitContentAction{.contentId = 5, .splitAtBeat = 2.0}); }, false},
        {"split selected clips",
         [] (const AppState& s) { return apply (s, SplitSelectedClipsAction{.splitAtBeat = 2.0}); }, false},
        {"merge selected clips",
         [] (const AppState& s) { return apply (s, MergeSelectedClipsAction{.targetTrackIndex = 0}); }, false},
        {"paste", [] (const AppState& s) { return apply (s, PasteAction{.atBeat = 32.0}); }, false},
    };
    return cases;
}

TEST (EntityIds, ActionsNeedingAnIdFromAnExhaustedCounterChangeNothing)
{
    // As a project whose counters read 1e308 leaves them.
    const auto exhausted = projectWithCounters (int64Max, int64Max);

    for (const auto& c : allocatingCases())
    {
        const auto after = c.apply (exhausted);
        // The whole state is compared, so an action that stopped halfway would show up even with
        // its counters untouched.
        EXPECT_TRUE (after == exhausted) << c.label;
        EXPECT_TRUE (validateStateInvariants (after).empty()) << c.label;
    }
}

TEST (EntityIds, TheLastIdIsHandedOutOnce)
{
    const auto nearTheTop = projectWithCounters (largestId, largestId);

    for (const auto& c : allocatingCases())
    {
        const auto once = c.apply (nearTheTop);
        ASSERT_FALSE (once == nearTheTop) << c.label;
        if (c.takesTrackId)
        {
            EXPECT_EQ (once.nextTrackId, int64Max) << c.label;
            EXPECT_GE (once.findTrackIndex (largestId), 0) << c.label;
        }
        else
        {
            EXPECT_EQ (once.nextContentId, int64Max) << c.label;
            EXPECT_NE (once.findContent (largestId), nullptr) << c.label;
        }
        // An id computed past int64Max could come out negative, so the sign of each id is checked
        // too.
        for (const auto& track : once.tracks)
            EXPECT_GT (track.trackId, 0) << c.label;
        for (const auto& [id, content] : once.contents)
            EXPECT_GT (id, 0) << c.label;
        EXPECT_TRUE (validateStateInvariants (once).empty()) << c.label;
    }

    // A track whose two clips need two ids, with one left: no part of the copy is made.
    const auto oneClipIdLeft = projectWithCounters (10, largestId);
    // Track id 10 and one clip id are available; only the second clip's is missing. Equality with
    // the start state also means that neither counter has moved.
    EXPECT_TRUE (apply (oneClipIdLeft, DuplicateTrackAction{.sourceTrackIndex = 0, .insertIndex = -1}) ==
                 oneClipIdLeft);
}

TEST (EntityIds, RepairAfterTheLargestIdInUseSaturates)
{
    // Counters 4 and 7 look usable, but a track and a clip below hold int64Max as their id. The
    // counter after such an id is int64Max, which has nothing to give, so the actions must change
    // nothing.
    auto state = projectWithCounters (4, 7);
    state.tracks[2].trackId = int64Max; // as a file holding 1e308 as an id leaves it
    addClip (state, int64Max, 1, 0.0, 4.0, ContentState::Type::Sample);

    for (const auto& c : allocatingCases())
        EXPECT_TRUE (c.apply (state) == state) << c.label;

    // Ids given by the action itself still apply.
    const auto added = apply (state, AddTrackAction{.insertIndex = -1, .trackId = 40});
    // An insertIndex of -1 appends, so the new track is the fourth, at index 3.
    ASSERT_EQ (added.tracks.size(), 4u);
    EXPECT_EQ (added.tracks[3].trackId, 40);
}
} // namespace
