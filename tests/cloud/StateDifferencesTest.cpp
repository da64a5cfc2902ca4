/*
 * Compares pairs of document states and checks the actions that lead from one back to the other.
 * The tests change copies of a generated state, ask for the differences, and replay the returned
 * actions through reduce to see whether the earlier document comes back. An undo is expected only
 * while the current state still holds what the edit left there, so several tests add a later
 * change and expect a refusal.
 */
#include "cloud/CollabTestStates.h"
#include "cloud/collab/CollabSession.h"
#include "cloud/collab/StateDifferences.h"

#include "store/Reducer.h"

#include <gtest/gtest.h>

using namespace VirodadCollab;
using namespace VirodadStore;

namespace
{
// Runs the actions in order, each on the result of the one before. The state is taken by value, so
// the caller's copy stays as it was.
AppState applied (AppState s, const std::vector<Action>& actions)
{
    for (const auto& a : actions)
        s = reduce (s, a);
    return s;
}

// A sent edit's entry with its inverse filled in.
PendingSend sentWithInverse (const AppState& before, const AppState& after)
{
    PendingSend entry;
    captureInverse (entry, before, after);
    return entry;
}
} // namespace

TEST (StateDifferences, TrackChangesAndTheirTolerances)
{
    const auto before = VirodadTest::makeCollabState (2, 1, 1);
    struct Case
    {
        float volumeAfter;
        size_t changes;
    };
    // A difference of 0.0000005 counts as no change, while 0.002 is reported as one.
    for (const auto& c : {Case{before.tracks[0].volume + 0.0000005f, 0}, Case{before.tracks[0].volume + 0.002f, 1}})
    {
        auto after = before;
        after.tracks[0].volume = c.volumeAfter;
        EXPECT_EQ (diffTrackProperties (before, after).size(), c.changes);
    }
    auto after = before;
    after.tracks[0].volume = 0.502f;
    // The diff runs from a base set to exactly 0.5, so the undo value can be checked whatever
    // volume the generator chose.
    auto base = before;
    base.tracks[0].volume = 0.5f;
    const auto changes = diffTrackProperties (base, after);
    ASSERT_EQ (changes.size(), 1u);
    auto now = after;
    // The current value need only be near what the edit left: 0.502004 is 0.000004 away from 0.502
    // and is accepted, 0.503 is 0.001 away and is refused. The undo sets the old 0.5 outright
    // instead of subtracting the change.
    now.tracks[0].volume = 0.502004f;
    const auto undo = trackChangeAction (changes[0], now, Direction::undo);
    ASSERT_TRUE (undo.has_value());
    EXPECT_FLOAT_EQ (std::get<SetTrackVolumeAction> (*undo).volume, 0.5f);
    now.tracks[0].volume = 0.503f;
    EXPECT_FALSE (trackChangeAction (changes[0], now, Direction::undo).has_value());
}

TEST (StateDifferences, RenameUndoRefusedAfterAnotherRename)
{
    const auto before = VirodadTest::makeCollabState (2, 1, 1);
    auto after = before;
    after.tracks[1].name = "Second";
    const auto changes = diffTrackProperties (before, after);
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_TRUE (trackChangeActions (changes, after, Direction::undo).has_value());
    auto renamedAgain = after;
    renamedAgain.tracks[1].name = "Third";
    // Going back to the first name now would wipe out "Third", which is not this edit's work.
    EXPECT_FALSE (trackChangeActions (changes, renamedAgain, Direction::undo).has_value());
}

TEST (StateDifferences, JsonValueEquality)
{
    // An integer and a double are equal when their values are close enough; here they are
    // 0.0000000001 apart.
    EXPECT_TRUE (jsonValuesEqual (1, 1.0000000001));
    EXPECT_FALSE (jsonValuesEqual (juce::Array<juce::var>{1, 2}, juce::Array<juce::var>{1, 2, 3}));
    juce::var one (new juce::DynamicObject()), two (new juce::DynamicObject());
    one.getDynamicObject()->setProperty ("a", 1);
    two.getDynamicObject()->setProperty ("a", 1);
    EXPECT_TRUE (jsonValuesEqual (one, two));
    // A property that is present but void is not the same as a missing one.
    two.getDynamicObject()->setProperty ("b", juce::var());
    EXPECT_FALSE (jsonValuesEqual (one, two));
}

TEST (StateDifferences, ClipRestoreIgnoresSelection)
{
    const auto before = VirodadTest::makeCollabState (1, 2, 2);
    auto selected = before;
    selected.contents[1].selected = true;
    EXPECT_TRUE (contentRestoreActions (before, selected).empty());
    auto moved = before;
    // Two kinds of damage, one clip moved and one gone, and each needs one restore action.
    moved.contents[2].startBeat = 9.0;
    moved.contents.erase (1);
    const auto restore = contentRestoreActions (before, moved);
    ASSERT_EQ (restore.size(), 2u);
    const auto restored = applied (moved, restore);
    // The erased clip must return under its old id, which the lookups below rely on.
    ASSERT_EQ (restored.contents.count (1), 1u);
    EXPECT_TRUE (contentsEqualIgnoringSelection (restored.contents.at (1), before.contents.at (1)));
    EXPECT_TRUE (contentsEqualIgnoringSelection (restored.contents.at (2), before.contents.at (2)));
}

TEST (StateDifferences, ThreeWayMergeKeepsOthersChanges)
{
    const auto base = VirodadTest::makeCollabState (1, 1, 2).contents.at (1);
    auto mine = base; // my edit: the notes
    mine.notesData = juce::Array<juce::var>{VirodadTest::noteObject (70, 0.0, 1.0, 100)};
    auto theirs = mine; // then a collaborator's: the fades
    theirs.fadeInBeats = 1.0;
    // Reverting my edit keeps their fades.
    const auto reverted = mergeContentThreeWay (base, mine, theirs);
    // The merge applies the step from mine back to base onto theirs. Notes differ only between
    // base and mine, fades only between mine and theirs, so no field has two changers.
    ASSERT_TRUE (reverted.has_value());
    EXPECT_DOUBLE_EQ (reverted->fadeInBeats, 1.0);
    EXPECT_TRUE (jsonValuesEqual (reverted->notesData, base.notesData));
    // Both changed the notes: no merge.
    auto clash = mine;
    clash.notesData = juce::Array<juce::var>{VirodadTest::noteObject (72, 0.0, 1.0, 100)};
    EXPECT_FALSE (mergeContentThreeWay (base, mine, clash).has_value());
}

TEST (StateDifferences, InversesOfTypicalEdits)
{
    const auto before = VirodadTest::makeCollabState (2, 1, 1);
    auto volume = before;
    volume.tracks[1].volume = 0.25f;
    // Track volumes and clips have inverses; the tempo below belongs to the project, so an edit of
    // it gets none.
    EXPECT_TRUE (sentWithInverse (before, volume).hasInverse);
    auto tempo = before;
    tempo.project.bpm = 90.0;
    EXPECT_FALSE (sentWithInverse (before, tempo).hasInverse);
    auto clip = before;
    clip.contents[1].startBeat = 12.0;
    const auto inverse = sentWithInverse (before, clip);
    EXPECT_EQ (inverse.inverseContentActions.size(), 1u);
    EXPECT_EQ (inverse.forwardContentActions.size(), 1u);
}

// The inverse check replays on a state that carries only the touched clips;
// it must answer as a replay on the whole state does, for edits made the way
// the store makes them (ids and track order unlike the generator's).
TEST (StateDifferences, InverseCheckAgreesWithFullReplay)
{
    auto base = VirodadTest::makeCollabState (4, 3, 2);
    std::swap (base.tracks[0], base.tracks[3]);
    for (size_t i = 0; i < base.tracks.size(); ++i)
        base.tracks[i].index = (int)i;
    // The tracks' own lists say where a clip lives, so after the swap each clip's trackIndex is
    // set from them. Clips of the track that moved from place 3 to place 0 now get 0.
    for (auto& [id, clip] : base.contents)
        for (size_t t = 0; t < base.tracks.size(); ++t)
            for (auto listed : base.tracks[t].contentIds)
                if (listed == id)
                    clip.trackIndex = (int)t;
    base.contents.at (5).loopLengthBeats = -1.0; // not written to JSON: an upsert cannot bring it back
    base.releaseEdits();

    const auto notes = juce::var (juce::Array<juce::var>{VirodadTest::noteObject (70, 0.5, 1.0, 80)});
    struct Case
    {
        const char* name;
        std::vector<Action> edit;
        bool expected;
    };
    // Every row starts again from base. In the last one the clip can be put back but the tempo
    // cannot, so the edit as a whole has no inverse.
    const std::vector<Case> cases{
        {"clip move", {MoveContentAction{7, 9.0, {}}}, true},
        {"notes", {SetContentNotesAction{2, notes, {}}}, true},
        {"to another track", {MoveContentToTrackAction{3, 1, 2.0, {}}}, true},
        {"deleted clip (listed again at its track's end)", {DeleteContentAction{11, {}}}, false},
        {"new clip", {CreateContentAction{2, 0, 1.0, 2.0, "New", {}, 0.0, 0.0, false, 500, 0, {}}}, true},
        {"two clips and a volume", {MoveContentAction{1, 3.0, {}}, SetContentNotesAction{12, notes, {}},
                                     SetTrackVolumeAction{2, 0.3f, {}}}, true},
        {"clip that cannot be restored", {MoveContentAction{5, 6.0, {}}}, false},
        {"clip edit and tempo", {MoveContentAction{4, 6.0, {}}, SetBpmAction{97.0, {}}}, false},
    };
    for (const auto& c : cases)
    {
        auto after = applied (base, c.edit);
        after.releaseEdits();
        const auto inverse = sentWithInverse (base, after);
        // Undoes the edit on the full state, clips first and then tracks. A track change that is
        // refused is skipped, and the comparison with base then shows what was left.
        auto replay = after;
        for (const auto& a : inverse.inverseContentActions)
            replay = reduce (replay, a);
        for (const auto& change : inverse.trackChanges)
            if (auto a = trackChangeAction (change, replay, Direction::undo))
                replay = reduce (replay, *a);
        EXPECT_EQ (inverse.hasInverse, documentsEqual (replay, base)) << c.name;
        // The flag is checked against the replay and also against the written answer, so the two
        // cannot be wrong together unnoticed.
        EXPECT_EQ (inverse.hasInverse, c.expected) << c.name;
        // Clip actions are present even where hasInverse is false, so a filled list alone does not
        // mean that the edit can be undone.
        EXPECT_FALSE (inverse.inverseContentActions.empty()) << c.name;
    }
}
