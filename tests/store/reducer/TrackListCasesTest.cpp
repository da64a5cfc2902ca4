/*
 * Exercises adding, removing, duplicating, replacing and moving tracks through the reducer. A clip
 * stores the index of its track, so after each change to the list the clips, the track selection
 * and the tracks' own index fields must all be renumbered to agree with it. References by id need
 * repair as well: aliases whose source clip disappears, bus targets that no longer exist, and
 * copied routers that pointed at their own track. Requests that cannot be met, such as a bad
 * index, an unknown id or a full list, must return a state equal to the input.
 */
#include "store/Action.h"
#include "store/Reducer.h"
#include "store/reducer/TrackDuplicate.h"
#include "tests/store/reducer/ClipTestState.h"

#include "Common/MidiRouterState.h"

#include <gtest/gtest.h>

namespace VirodadStoreTest
{
namespace
{
// The defaults mean "not given": -1 appends, id 0 takes the next free id, an empty name is
// generated, and colour -1 is chosen by the reducer.
AppState add (const AppState& s, int type, int insertIndex = -1, juce::int64 id = 0, juce::String name = {},
              int colour = -1)
{
    return reduce (
        s, Action{AddTrackAction{
               .trackType = type, .insertIndex = insertIndex, .trackId = id, .name = name, .colorIndex = colour}});
}

// Targets are track ids, not indices, and 0 stands for the master.
std::vector<juce::int64> routes (const TrackState& t)
{
    return t.effectOutputBusTargets;
}
} // namespace

TEST (TrackListAdd, AudioTrackIsNamedColouredAndTakesTheArm)
{
    const auto s = threeTrackProject();
    const auto next = add (s, 1);
    ASSERT_EQ (next.tracks.size(), 4u);
    // Name and colour follow from the position: index 3 gives "Audio 4" and colour 3.
    const auto& t = next.tracks[3];
    EXPECT_EQ (t.name, "Audio 4");
    EXPECT_EQ (t.colorIndex, 3);
    EXPECT_EQ (t.index, 3);
    EXPECT_TRUE (t.armed);
    // Just one track may be armed here, so arming the new one has to disarm the track that held it
    // before.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (next.tracks[(std::size_t)i].armed);
    EXPECT_TRUE (next.isDirty);
    // The id comes from the counter, which then moves on by one so that the next track cannot
    // receive the same id.
    EXPECT_EQ (t.trackId, s.nextTrackId);
    EXPECT_EQ (next.nextTrackId, s.nextTrackId + 1);
    EXPECT_EQ (t.trackUid.length(), 32);
}

TEST (TrackListAdd, BusIsCollapsedWithItsIconAndLeavesTheArmAlone)
{
    const auto s = threeTrackProject();
    const auto next = add (s, 3);
    const auto& t = next.tracks[3];
    EXPECT_EQ (t.name, "Bus 4");
    EXPECT_EQ (t.iconFileName, "bus.png");
    EXPECT_TRUE (t.collapsed);
    EXPECT_FALSE (t.armed);
    // Track 0 is armed in the starting project and stays so, because a bus does not take over the
    // arm.
    EXPECT_TRUE (next.tracks[0].armed);
}

TEST (TrackListAdd, ActionNameColourAndIdWin)
{
    const auto s = threeTrackProject();
    // Colour 14 is not stored as given but comes out as 2. The explicit id 777 is used as it is,
    // and the id counter does not move.
    const auto next = add (s, 0, -1, 777, "Lead", 14);
    EXPECT_EQ (next.tracks[3].name, "Lead");
    EXPECT_EQ (next.tracks[3].colorIndex, 2);
    EXPECT_EQ (next.tracks[3].trackId, 777);
    EXPECT_EQ (next.nextTrackId, s.nextTrackId);
}

TEST (TrackListAdd, InsertingMovesTheClipsBehindIt)
{
    auto s = threeTrackProject();
    addClip (s, 10, 0, 0, 4);
    addClip (s, 11, 1, 0, 4);
    addClip (s, 12, 2, 0, 4);
    // The new track takes index 1, so clip 11 goes from 1 to 2 and clip 12 from 2 to 3, while clip
    // 10 in front of it stays. Without that shift, clip 11 would appear on the new, empty track.
    const auto next = add (s, 1, 1);
    ASSERT_EQ (next.tracks.size(), 4u);
    EXPECT_TRUE (next.tracks[1].contentIds.empty());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (next.tracks[(std::size_t)i].index, i);
    EXPECT_EQ (next.contents.at (10).trackIndex, 0);
    EXPECT_EQ (next.contents.at (11).trackIndex, 2);
    EXPECT_EQ (next.contents.at (12).trackIndex, 3);
}

TEST (TrackListAdd, AFullListIsLeftAlone)
{
    // At 128 tracks the list is full. Adding and duplicating both lengthen it, so both have to
    // check the limit.
    auto s = makeDefaultAppState (128);
    s.isDirty = false;
    EXPECT_EQ (add (s, 1), s);

    DuplicateTrackAction d;
    d.sourceTrackIndex = 0;
    d.insertIndex = -1;
    EXPECT_EQ (reduce (s, Action{d}), s);
}

TEST (TrackListRemove, AliasesOfARemovedClipAreRehomed)
{
    auto s = threeTrackProject();
    addClip (s, 10, 0, 0, 4);
    // Clips 11 and 12 both take their content from clip 10, which lies on the track to be removed.
    // The first alias left, 11, becomes its own source and 12 is pointed at it, so the two still
    // share content.
    addClip (s, 11, 1, 0, 4, ContentState::Type::Notes, 10);
    addClip (s, 12, 2, 0, 4, ContentState::Type::Notes, 10);
    const auto next = reduce (s, Action{RemoveTrackAction{.trackIndex = 0}});
    ASSERT_EQ (next.tracks.size(), 2u);
    EXPECT_EQ (next.findContent (10), nullptr);
    EXPECT_EQ (next.contents.at (11).resolvedSourceId(), 11);
    EXPECT_EQ (next.contents.at (12).sourceContentId, 11);
    EXPECT_EQ (next.contents.at (11).trackIndex, 0);
    EXPECT_EQ (next.contents.at (12).trackIndex, 1);
    EXPECT_EQ (next.tracks[1].index, 1);
}

TEST (TrackListRemove, SelectionIsRepaired)
{
    auto s = makeDefaultAppState (4);
    // Removing track 2 leaves index 1 alone and turns 3 into 2, so the same tracks stay selected.
    s.editorView.selectedTrackIndices = {1, 3};
    auto next = reduce (s, Action{RemoveTrackAction{.trackIndex = 2}});
    EXPECT_EQ (next.editorView.selectedTrackIndices, (std::vector<int>{1, 2}));

    // The one selected track is removed, and the selection falls back to track 0 rather than
    // staying empty.
    s.editorView.selectedTrackIndices = {2};
    next = reduce (s, Action{RemoveTrackAction{.trackIndex = 2}});
    EXPECT_EQ (next.editorView.selectedTrackIndices, (std::vector<int>{0}));
}

TEST (TrackListRemove, IdWinsAndAnUnknownIdChangesNothing)
{
    const auto s = threeTrackProject();
    const auto id = s.tracks[2].trackId;
    // Index and id disagree on purpose: index 0 names the first track, the id the third, and the
    // third is removed. An unknown id does not fall back to the index, which would remove the
    // wrong track.
    const auto next = reduce (s, Action{RemoveTrackAction{.trackIndex = 0, .trackId = id}});
    EXPECT_EQ (next.findTrackIndex (id), -1);
    EXPECT_EQ (next.tracks[0].trackId, s.tracks[0].trackId);
    EXPECT_EQ (reduce (s, Action{RemoveTrackAction{.trackIndex = 0, .trackId = 9999}}), s);
    EXPECT_EQ (reduce (s, Action{RemoveTrackAction{.trackIndex = 3}}), s);
}

TEST (TrackListRemove, TracksFeedingARemovedBusGoToTheMaster)
{
    auto s = threeTrackProject();
    const auto bus = s.tracks[2].trackId;
    s.tracks[0].effectOutputBusTargets = {bus};
    // Targets and send levels are parallel lists, so an entry must leave both at once: bus and 0.7
    // go, 0 and 0.5 stay. Track 0 would be left with no output, so it is sent to the master at
    // level 1.
    s.tracks[1].effectOutputBusTargets = {0, bus};
    s.tracks[1].effectOutputBusSendLevels = {0.5f, 0.7f};
    const auto next = reduce (s, Action{RemoveTrackAction{.trackIndex = 2}});
    EXPECT_EQ (routes (next.tracks[0]), (std::vector<juce::int64>{0}));
    EXPECT_EQ (next.tracks[0].effectOutputBusSendLevels, (std::vector<float>{1.0f}));
    EXPECT_EQ (routes (next.tracks[1]), (std::vector<juce::int64>{0}));
    EXPECT_EQ (next.tracks[1].effectOutputBusSendLevels, (std::vector<float>{0.5f}));
}

TEST (TrackListRemoveSeveral, OneTrackAlwaysSurvives)
{
    const auto s = threeTrackProject();
    // All three tracks are named, yet the first one is kept, so the project does not end up
    // without tracks.
    const auto next = reduce (s, Action{RemoveTracksAction{.trackIndices = {0, 1, 2}}});
    ASSERT_EQ (next.tracks.size(), 1u);
    EXPECT_EQ (next.tracks[0].trackId, s.tracks[0].trackId);
    EXPECT_TRUE (next.isDirty);
    EXPECT_EQ (reduce (s, Action{RemoveTracksAction{.trackIds = {5000, 5001}}}), s);
}

TEST (TrackListRemoveSeveral, ClipsAndSelectionFollowTheTable)
{
    auto s = makeDefaultAppState (4);
    s.isDirty = false;
    addClip (s, 10, 1, 0, 4);
    addClip (s, 11, 3, 0, 4);
    s.editorView.selectedContentIds = {10, 11};
    // Clip 10 lies on a removed track, so it must leave the selection and the editor as well;
    // editing id 0 means no clip.
    s.editorView.editingContentId = 10;
    s.editorView.selectedTrackIndices = {0, 3};
    // Tracks 1 and 2 go, so old index 3 becomes 1. Clip 11 and the selected track both follow it:
    // {0, 3} turns into {0, 1}.
    const auto next = reduce (s, Action{RemoveTracksAction{.trackIds = {s.tracks[1].trackId, s.tracks[2].trackId}}});
    ASSERT_EQ (next.tracks.size(), 2u);
    EXPECT_EQ (next.contents.at (11).trackIndex, 1);
    EXPECT_EQ (next.editorView.selectedContentIds, (std::vector<juce::int64>{11}));
    EXPECT_EQ (next.editorView.editingContentId, 0);
    EXPECT_EQ (next.editorView.selectedTrackIndices, (std::vector<int>{0, 1}));
}

TEST (TrackListDuplicate, NamesTheCopyAfterTheOthers)
{
    auto s = threeTrackProject();
    s.tracks[0].name = "Bass";
    s.tracks[1].name = "Bass copy";
    // "Bass copy" is already taken, so the number 2 is added. An empty name is treated as "Track".
    EXPECT_EQ (makeDuplicateTrackName (s, "Bass"), "Bass copy 2");
    EXPECT_EQ (makeDuplicateTrackName (s, ""), "Track copy");
}

TEST (TrackListDuplicate, CopyIsFreshSelectedAndKeepsItsAliasesAmongItself)
{
    auto s = threeTrackProject();
    s.tracks[0].solo = s.tracks[0].monitor = true;
    addClip (s, 10, 0, 0, 4);
    addClip (s, 11, 0, 4, 4, ContentState::Type::Notes, 10);
    addClip (s, 20, 1, 0, 4);
    // Clip 12 takes its content from another track, clip 11 from its own. Copying the track must
    // treat the two cases differently.
    addClip (s, 12, 0, 8, 4, ContentState::Type::Notes, 20);
    addClip (s, 30, 2, 0, 4);
    s.contents.at (10).selected = true;
    s.editorView.selectedContentIds = {10};

    DuplicateTrackAction d;
    d.sourceTrackIndex = 0;
    // Here -1 places the copy directly behind its source, at index 1, and not at the end of the
    // list as it does when adding a track.
    d.insertIndex = -1;
    const auto next = reduce (s, Action{d});
    ASSERT_EQ (next.tracks.size(), 4u);
    const auto& copy = next.tracks[1];
    EXPECT_EQ (copy.name, "Track 1 copy");
    // The source has solo, monitor and the arm set; a copy that kept them would change what is
    // heard or recorded as soon as it appears.
    EXPECT_FALSE (copy.solo || copy.armed || copy.monitor);
    EXPECT_NE (copy.trackId, s.tracks[0].trackId);
    EXPECT_NE (copy.trackUid, s.tracks[0].trackUid);
    EXPECT_EQ (next.editorView.selectedTrackIndices, (std::vector<int>{1}));
    EXPECT_TRUE (next.editorView.selectedContentIds.empty());
    // The copy takes index 1, so the clips on the tracks behind it move on by one.
    EXPECT_EQ (next.contents.at (20).trackIndex, 2);
    EXPECT_EQ (next.contents.at (30).trackIndex, 3);
    ASSERT_EQ (copy.contentIds.size(), 3u);
    const auto& a = next.contents.at (copy.contentIds[0]);
    const auto& b = next.contents.at (copy.contentIds[1]);
    const auto& c = next.contents.at (copy.contentIds[2]);
    EXPECT_EQ (a.resolvedSourceId(), a.id);
    // The copied alias must refer to the copied source. If it kept the old id, editing the copy
    // would also change the original track.
    EXPECT_EQ (b.sourceContentId, a.id);
    EXPECT_EQ (c.resolvedSourceId(), c.id); // its source stays behind
    EXPECT_EQ (a.trackIndex, 1);
    EXPECT_FALSE (a.selected);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (next.tracks[(std::size_t)i].index, i);
}

TEST (TrackListDuplicate, RouterSendingToItsOwnTrackSendsToTheCopy)
{
    auto s = threeTrackProject();
    MidiRouterState router;
    // One router output leads back to its own track and the other to track 3, so the test can tell
    // a targeted repair from a blanket one.
    router.outputs.push_back ({true, MidiRouterState::Output::track, s.tracks[0].trackUid, "Track 1", 0});
    router.outputs.push_back ({true, MidiRouterState::Output::track, s.tracks[2].trackUid, "Track 3", 0});
    MidiEffectSlotState slot;
    slot.internalPluginId = "midi_router";
    slot.state = router.toVar();
    s.tracks[0].midiEffects.push_back (slot);

    DuplicateTrackAction d;
    d.sourceTrackIndex = 0;
    d.insertIndex = -1;
    // With the uid given, the derived ids are known in advance: slot 0 gets "-m0" after it, and
    // the router inside adds "-ri".
    d.newTrackUid = "00112233445566778899aabbccddeeff";
    const auto next = reduce (s, Action{d});
    const auto& copy = next.tracks[1];
    EXPECT_EQ (copy.midiEffects[0].uid, d.newTrackUid + "-m0");
    const auto copied = MidiRouterState::fromVar (copy.midiEffects[0].state);
    EXPECT_EQ (copied.instanceId, d.newTrackUid + "-m0-ri");
    EXPECT_EQ (copied.outputs[0].targetId, d.newTrackUid);
    // The target name is stored next to the id and has to change with it, or the router would show
    // the old track's name.
    EXPECT_EQ (copied.outputs[0].targetName, copy.name);
    EXPECT_EQ (copied.outputs[1].targetId, s.tracks[2].trackUid);
}

TEST (TrackListReplace, KeepsIdentityPositionAndClips)
{
    auto s = threeTrackProject();
    addClip (s, 10, 1, 0, 4);
    ReplaceTrackStateAction r;
    r.trackIndex = 1;
    // The incoming state brings its own id, uid and index. All three must give way to those of the
    // track being replaced, since other parts of the state refer to it by them.
    r.trackState.trackId = 999;
    r.trackState.trackUid = "other";
    r.trackState.index = 7;
    r.trackState.name = "Preset";
    const auto next = reduce (s, Action{r});
    EXPECT_EQ (next.tracks[1].name, "Preset");
    EXPECT_EQ (next.tracks[1].trackId, s.tracks[1].trackId);
    EXPECT_EQ (next.tracks[1].trackUid, s.tracks[1].trackUid);
    EXPECT_EQ (next.tracks[1].index, 1);
    EXPECT_EQ (next.tracks[1].contentIds, (std::vector<juce::int64>{10}));
    r.trackIndex = 3;
    EXPECT_EQ (reduce (s, Action{r}), s);
}

TEST (TrackListMove, ClipsAndSelectionFollowTheMove)
{
    auto s = makeDefaultAppState (4);
    s.isDirty = false;
    addClip (s, 10, 0, 0, 4);
    addClip (s, 11, 1, 0, 4);
    addClip (s, 12, 2, 0, 4);
    addClip (s, 13, 3, 0, 4);
    s.editorView.selectedTrackIndices = {0, 3};
    const auto moved = s.tracks[0].trackId;
    // The target is the index the track has afterwards. Moving 0 to 2 gives the old order 1, 2, 0,
    // 3, so clips 11 and 12 each go down by one, clip 10 goes to 2 and clip 13 stays.
    const auto next = reduce (s, Action{MoveTrackAction{.fromIndex = 0, .toIndex = 2}});
    EXPECT_EQ (next.tracks[2].trackId, moved);
    EXPECT_EQ (next.contents.at (10).trackIndex, 2);
    EXPECT_EQ (next.contents.at (11).trackIndex, 0);
    EXPECT_EQ (next.contents.at (12).trackIndex, 1);
    EXPECT_EQ (next.contents.at (13).trackIndex, 3);
    // The selection follows the tracks and not the positions: old 0 is now 2, and 3 has not moved.
    EXPECT_EQ (next.editorView.selectedTrackIndices, (std::vector<int>{2, 3}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (next.tracks[(std::size_t)i].index, i);
    EXPECT_TRUE (next.isDirty);

    // Four tracks end at index 3, so target 4 is refused; moving a track onto its own place
    // changes nothing and leaves the state clean.
    EXPECT_EQ (reduce (s, Action{MoveTrackAction{.fromIndex = 1, .toIndex = 4}}), s);
    EXPECT_EQ (reduce (s, Action{MoveTrackAction{.fromIndex = 1, .toIndex = 1}}), s);
    const auto byId = reduce (s, Action{MoveTrackAction{.fromIndex = 3, .toIndex = 0, .fromTrackId = moved}});
    EXPECT_EQ (byId, s); // the id names track 0, which is the target
}
} // namespace VirodadStoreTest
