/*
 * Checks the reducer as a plain function: the tests build an AppState, hand it to reduce or to a
 * state helper, and look at the state that comes back. No StateStore takes part, so history,
 * observers and clock have no say in the results. An action that cannot apply is expected to give
 * back a state equal to its input. Ids for new tracks and clips are tested from both sides: those
 * an action brings along and those the reducer picks itself.
 */
#include "store/Reducer.h"
#include "store/StoreTestActions.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// The state has three tracks, so valid indices run from 0 to 2, and the dirty flag starts out
// false. Tests that probe bad indices or read isDirty rely on both.
AppState cleanProject()
{
    return makeDefaultAppState (3);
}

TEST (Reducer, InvalidTrackIndexLeavesStateAsItWas)
{
    const auto state = cleanProject();
    // With three tracks, -1 and 3 are the nearest values outside the range on either side, so an
    // off-by-one in the bounds check shows up here.
    for (int index : {-1, 3})
    {
        SCOPED_TRACE (index);
        const auto next = reduce (state, trackVolume (index, 0.5f));
        EXPECT_TRUE (next == state);
        EXPECT_FALSE (next.isDirty);
    }
}

TEST (Reducer, ProjectSettingsMarkDirtyEvenWithoutChange)
{
    // The default tempo is already 120, so the value stays the same and only the dirty flag can
    // move.
    const auto next = reduce (cleanProject(), bpm (120.0));
    EXPECT_DOUBLE_EQ (next.project.bpm, 120.0);
    EXPECT_TRUE (next.isDirty);
}

TEST (Reducer, ValuesAreClamped)
{
    const auto state = cleanProject();
    // The reducer is called directly here, so these actions carry no undo head.
    auto masterVolume = [] (float v)
    {
        SetMasterVolumeAction a;
        a.volume = v;
        return Action (a);
    };
    auto masterPan = [] (float v)
    {
        SetMasterPanAction a;
        a.pan = v;
        return Action (a);
    };

    EXPECT_DOUBLE_EQ (reduce (state, bpm (0.0)).project.bpm, 1.0);
    EXPECT_DOUBLE_EQ (reduce (state, bpm (5000.0)).project.bpm, 999.0);
    // Master and track volume have different ceilings: 2.0 on the master comes back as 1.5, while
    // a track accepts up to 2.0.
    EXPECT_FLOAT_EQ (reduce (state, masterVolume (2.0f)).project.masterVolume, 1.5f);
    EXPECT_FLOAT_EQ (reduce (state, masterVolume (-1.0f)).project.masterVolume, 0.0f);
    EXPECT_FLOAT_EQ (reduce (state, masterPan (-3.0f)).project.masterPan, -1.0f);
    EXPECT_FLOAT_EQ (reduce (state, trackVolume (1, 3.0f)).tracks[1].volume, 2.0f);
    EXPECT_FLOAT_EQ (reduce (state, trackVolume (1, -1.0f)).tracks[1].volume, 0.0f);
    EXPECT_FLOAT_EQ (reduce (state, trackPan (2, 1.5f)).tracks[2].pan, 1.0f);

    const auto longName = juce::String::repeatedString ("n", 300);
    EXPECT_EQ (reduce (state, trackName (0, longName)).tracks[0].name.length(), 256);
}

TEST (Reducer, TempoFollowsIntoTheFirstTempoPoint)
{
    auto state = cleanProject();
    state.project.tempoPoints = {{0.0, 100.0}, {16.0, 140.0}};

    // The project tempo and the first tempo point move together: point 0 goes from 100 to 90,
    // while the point at 16.0 keeps 140.
    const auto next = reduce (state, bpm (90.0));
    EXPECT_DOUBLE_EQ (next.project.tempoPoints[0].bpm, 90.0);
    EXPECT_DOUBLE_EQ (next.project.tempoPoints[1].bpm, 140.0);
}

TEST (Reducer, UndoReachingTheReducerChangesNothing)
{
    // reduce receives one state and one action but no history, so it has nothing to step back to
    // and must pass the state through.
    const auto state = cleanProject();
    EXPECT_TRUE (reduce (state, undoAction()) == state);
}

TEST (Reducer, InputIsNeverModified)
{
    const auto state = cleanProject();
    const auto copy = state;
    reduce (state, trackVolume (0, 0.2f));
    reduce (state, bpm (80.0));
    EXPECT_TRUE (state == copy);
}

TEST (Reducer, WithTrackIgnoresAnInvalidIndex)
{
    const auto state = cleanProject();
    // Index 5 lies beyond the last track. The default TrackState must be dropped, neither appended
    // nor counted as a change.
    const auto next = withTrack (state, 5, TrackState{});
    EXPECT_TRUE (next == state);
    EXPECT_FALSE (next.isDirty);
}

TEST (Reducer, WithSelectedContentsSetsTheSelectedFlags)
{
    auto state = cleanProject();
    for (juce::int64 id : {11, 12, 13})
    {
        ContentState clip;
        clip.id = id;
        clip.selected = id == 11;
        state.contents[id] = clip;
    }

    // The id list is stored as given, with its order and the repeated 13. The flags are then made
    // to agree with it: clip 11 loses its flag, 12 and 13 gain theirs. Selecting does not make the
    // project dirty.
    const auto next = withSelectedContents (state, {13, 12, 13});
    EXPECT_EQ (next.editorView.selectedContentIds, (std::vector<juce::int64>{13, 12, 13}));
    EXPECT_FALSE (next.contents.at (11).selected);
    EXPECT_TRUE (next.contents.at (12).selected);
    EXPECT_TRUE (next.contents.at (13).selected);
    EXPECT_FALSE (next.isDirty);
}

// An action that brings its own id for a new track or clip must not take one
// the state already uses.
TEST (Reducer, CreationUnderATakenIdIsRefused)
{
    auto state = cleanProject();
    ContentState clip;
    clip.id = 500;
    clip.trackIndex = 0;
    clip.name = "Existing";
    // A clip is entered twice, in the contents map and in its track's contentIds; the two have to
    // agree.
    state.contents[clip.id] = clip;
    state.tracks[0].contentIds.push_back (clip.id);
    const auto takenTrackId = state.tracks[1].trackId;

    AddTrackAction addTrack;
    addTrack.trackType = 1;
    addTrack.insertIndex = -1;
    addTrack.trackId = takenTrackId;

    DuplicateTrackAction duplicateTrack;
    duplicateTrack.sourceTrackIndex = 0;
    duplicateTrack.insertIndex = -1;
    duplicateTrack.trackSnapshot = state.tracks[0];
    duplicateTrack.newTrackId = takenTrackId;

    CreateContentAction createClip;
    createClip.trackIndex = 0;
    createClip.lengthBeats = 2.0;
    createClip.contentId = 500;

    DuplicateContentAction duplicateClip;
    duplicateClip.contentId = 500;
    duplicateClip.newContentId = 500;

    for (const auto& action : {Action (withHead (addTrack)), Action (withHead (duplicateTrack)),
                               Action (withHead (createClip)), Action (withHead (duplicateClip))})
    {
        // The variant index in the trace tells which of the four action kinds failed.
        SCOPED_TRACE (action.index());
        EXPECT_TRUE (reduce (state, action) == state);
    }
}
TEST (Reducer, CountersBehindTheIdsInUseNeverHandOutATakenId)
{
    auto state = cleanProject();
    ContentState clip;
    clip.id = 7;
    clip.trackIndex = 0;
    clip.lengthBeats = 4.0;
    clip.name = "Existing";
    state.contents[clip.id] = clip;
    state.tracks[0].contentIds.push_back (clip.id);
    state.nextContentId = 7;                     // as a damaged file could leave it
    state.nextTrackId = state.tracks[2].trackId; // likewise

    // No contentId is set, so the reducer has to pick one. Taking the counter's 7 at face value
    // would overwrite the existing clip in the map, and the size would stay at 1 instead of
    // growing to 2.
    CreateContentAction createClip;
    createClip.trackIndex = 1;
    createClip.lengthBeats = 2.0;
    const auto afterCreate = reduce (state, Action (withHead (createClip)));
    ASSERT_EQ (afterCreate.contents.size(), 2u);
    // This must be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE (afterCreate.findContent (7), nullptr);
    EXPECT_EQ (afterCreate.findContent (7)->name, "Existing");

    AddTrackAction addTrack;
    addTrack.trackType = 1;
    addTrack.insertIndex = -1;
    const auto afterAdd = reduce (state, Action (withHead (addTrack)));
    ASSERT_EQ (afterAdd.tracks.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE (afterAdd.tracks[3].trackId, afterAdd.tracks[i].trackId);

    // A creating action that cannot apply still leaves the state as it was.
    CreateContentAction invalid = createClip;
    invalid.trackIndex = 99;
    EXPECT_TRUE (reduce (state, Action (withHead (invalid))) == state);
}
} // namespace
