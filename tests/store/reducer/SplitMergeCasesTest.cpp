/*
 * Checks merging and splitting of clips by building small projects, applying one action and
 * reading the resulting clips and their notes. Merging gathers the notes visible in the selected
 * clips, puts them on a common timeline, removes duplicates and replaces the clips with one new
 * clip. Splitting keeps the left part under the old id and gives the right part a new one,
 * dividing the content if the clip owns it and sharing it if not. In these projects the first new
 * clip gets id 100, and the counter must move past each id handed out. A request that cannot be
 * carried out has to return an equal state that is still clean.
 */
#include "ClipTestState.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;
using Type = ContentState::Type;

// A missing key reads as 0.0, so this cannot tell an absent value from a zero; tests that care ask
// hasProperty instead.
double num (const juce::var& note, const char* key)
{
    return (double)note.getProperty (key, {});
}

// ------------------------------------------------------------------ merge

class ClipMerge : public ::testing::Test
{
protected:
    // Two note clips on track 0: 1 at beat 0 (4 beats), 2 at beat 4 (4 beats).
    void SetUp() override
    {
        state = threeTrackProject();
        addClip (state, 1, 0, 0, 4);
        addClip (state, 2, 0, 4, 4);
        // Merging works on the selection, so both clips must be selected; a test that wants
        // another set passes its own state to merge.
        state = withSelectedContents (state, {1, 2});
    }

    // The source state is a parameter so that a test can merge variants of one setup, such as
    // differing selection orders, without changing the fixture.
    AppState merge (const AppState& from, int targetTrack = 0) const
    {
        return apply (from, MergeSelectedClipsAction{targetTrack, {}});
    }

    // Built again by SetUp for each test, so a test may change it without affecting the others.
    AppState state;
};

TEST_F (ClipMerge, JoinsTheVisibleNotesIntoOneNewSelectedClip)
{
    state.contents[1].notesData = json (R"([{"note":64,"start":1,"duration":1,"pan":-0.5},
                                            {"note":65,"start":5,"duration":1}])"); // outside the window
    // Clip 2 now shows its content beats 2 to 6 at project beats 4 to 8, so a content beat b lands
    // at b - 2 + 4. Note 60 spans 1 to 3 and loses its hidden first beat; note 61 at 3 lands at 5.
    // The bare 7 is no note and is skipped.
    state.contents[2].contentStartOffset = 2.0;
    state.contents[2].notesData = json (R"([{"note":60,"start":1,"duration":2,"muted":true},
                                            {"note":61,"start":3,"duration":0.01}, 7])");

    // The target is track 1 while both clips lie on track 0, so the result shows that the old
    // track is emptied and the new one filled.
    const auto next = merge (state, 1);

    EXPECT_EQ (next.findContent (1), nullptr);
    EXPECT_EQ (next.findContent (2), nullptr);
    const auto& merged = *next.findContent (100);
    EXPECT_EQ (merged.name, "Merged");
    EXPECT_EQ (merged.trackIndex, 1);
    EXPECT_EQ (merged.resolvedSourceId(), 100);
    EXPECT_DOUBLE_EQ (merged.startBeat, 0.0);
    EXPECT_DOUBLE_EQ (merged.lengthBeats, 8.0);
    EXPECT_TRUE (next.tracks[0].contentIds.empty());
    EXPECT_EQ (next.tracks[1].contentIds, std::vector<juce::int64> ({100}));
    EXPECT_EQ (next.editorView.selectedContentIds, std::vector<juce::int64> ({100}));
    EXPECT_TRUE (merged.selected);
    EXPECT_EQ (next.nextContentId, 101);
    EXPECT_TRUE (next.isDirty);

    const auto& notes = notesOf (next, 100);
    ASSERT_EQ (notes.size(), 3);
    // 64 at 1; the visible part of 60 (content 2..3 of clip 2) at 4; 61 at 5.
    EXPECT_EQ ((int)notes[0]["note"], 64);
    EXPECT_DOUBLE_EQ (num (notes[0], "pan"), -0.5);
    // Optional values are written just for notes that carry them: pan stays with note 64 and muted
    // with note 60.
    EXPECT_FALSE (notes[0].hasProperty ("muted"));
    EXPECT_EQ ((int)notes[1]["note"], 60);
    EXPECT_DOUBLE_EQ (num (notes[1], "start"), 4.0);
    EXPECT_DOUBLE_EQ (num (notes[1], "duration"), 1.0);
    EXPECT_TRUE ((bool)notes[1]["muted"]);
    EXPECT_FALSE (notes[1].hasProperty ("pan"));
    EXPECT_EQ ((int)notes[2]["note"], 61);
    EXPECT_DOUBLE_EQ (num (notes[2], "start"), 5.0);
    // A length of 0.01 is raised to the shortest allowed, 1/32 of a beat.
    EXPECT_DOUBLE_EQ (num (notes[2], "duration"), 0.03125);
}

TEST_F (ClipMerge, WithoutVisibleNotesNothingIsMergedOrRemoved)
{
    // The first note starts at 6, past the 4 beats shown, and the second has no duration. Clip 2
    // has no notes, so nothing is left to gather, and the sources must stay rather than give way
    // to an empty clip.
    state.contents[1].notesData = json (R"([{"note":64,"start":6,"duration":1},{"note":64,"start":1}])");
    const auto next = merge (state);
    EXPECT_TRUE (next == state);
    EXPECT_FALSE (next.isDirty);
}

TEST_F (ClipMerge, NeedsTwoNoteClipsAndAValidTarget)
{
    state.contents[1].notesData = json (R"([{"note":64,"start":0,"duration":1}])");
    // Clip 3 holds a sample and does not count, which leaves one note clip in the selection {1,
    // 3}. An id given twice counts once, so {1, 1} is too few as well. Targets 3 and -1 lie just
    // outside the three tracks.
    addClip (state, 3, 1, 0, 4, Type::Sample);

    EXPECT_TRUE (merge (withSelectedContents (state, {1, 3})) == withSelectedContents (state, {1, 3}));
    EXPECT_TRUE (merge (withSelectedContents (state, {1, 1})) == withSelectedContents (state, {1, 1}));
    EXPECT_TRUE (merge (state, 3) == state);
    EXPECT_TRUE (merge (state, -1) == state);
}

TEST_F (ClipMerge, IdenticalNotesAppearOnceWithTheVelocityOfTheEarlierClip)
{
    // Both clips show the same note at beat 4 of the merge.
    state.contents[1].notesData = json (R"([{"note":60,"start":4,"duration":1,"velocity":30}])");
    // At its old length of 4, clip 1 would hide its note at beat 4. Stretched to 6 it overlaps
    // clip 2, whose note at 0 lands on the same beat, 0 + 4.
    state.contents[1].lengthBeats = 6.0;
    state.contents[2].notesData = json (R"([{"note":60,"start":0,"duration":1,"velocity":90}])");

    const auto next = merge (state);
    const auto& notes = notesOf (next, 100);
    ASSERT_EQ (notes.size(), 1);
    EXPECT_EQ ((int)notes[0]["velocity"], 30);
}

// Peers that merge the same clips must get the same clip, whatever the order
// of their selections and however the clips' starts tie.
TEST_F (ClipMerge, DuplicateNotesHaveOneWinnerWhateverTheSelectionOrder)
{
    state.contents[2].startBeat = 0.0; // both clips start at 0
    state.contents[1].notesData = json (R"([{"note":60,"start":1,"duration":1,"velocity":10},
                                            {"note":62,"start":2,"duration":1.5,"velocity":11}])");
    state.contents[2].notesData = json (R"([{"note":60,"start":1,"duration":1,"velocity":20},
                                            {"note":62,"start":2,"duration":1,"velocity":21}])");

    // The two merges differ just in selection order. The order in which notes are gathered must
    // come from the clips themselves, by start and then id.
    const auto forward = merge (withSelectedContents (state, {1, 2}));
    const auto backward = merge (withSelectedContents (state, {2, 1}));
    const auto& notes = notesOf (forward, 100);

    ASSERT_EQ (notes.size(), 3);
    // Same pitch, start and length: the clip first in merge order (lower id on a tie of starts).
    EXPECT_EQ ((int)notes[0]["velocity"], 10);
    // Same pitch and start, different lengths: two notes, shorter first.
    EXPECT_EQ ((int)notes[1]["velocity"], 21);
    EXPECT_DOUBLE_EQ (num (notes[1], "duration"), 1.0);
    EXPECT_EQ ((int)notes[2]["velocity"], 11);
    EXPECT_DOUBLE_EQ (num (notes[2], "duration"), 1.5);
    // Compares the complete note lists, so extra keys or a different order of notes would also
    // fail.
    EXPECT_TRUE (varDeepEquals (forward.findContent (100)->notesData, backward.findContent (100)->notesData));

    // A duplicate is matched to the millionth of a beat in start and length; the first gathered keeps its values.
    state.contents[1].notesData = json (R"([{"note":60,"start":1.0000004,"duration":0.9999996,"velocity":10,"pan":0.5}])");
    state.contents[2].notesData = json (R"([{"note":60,"start":1,"duration":1,"velocity":20,"muted":true},
                                            {"note":60,"start":1.0000004,"duration":1.000002,"velocity":30}])");
    // To six decimals the first note is start 1, length 1, the same as the second, which is
    // dropped. The third has the same start but is two millionths longer, so it stays as a note of
    // its own.
    const auto rounded = merge (state);
    ASSERT_EQ (notesOf (rounded, 100).size(), 2);
    EXPECT_EQ ((int)notesOf (rounded, 100)[0]["velocity"], 10);
    EXPECT_DOUBLE_EQ (num (notesOf (rounded, 100)[0], "pan"), 0.5);
    // The dropped note adds nothing to the one that is kept: its muted flag is gone along with it.
    EXPECT_FALSE (notesOf (rounded, 100)[0].hasProperty ("muted"));
    EXPECT_EQ ((int)notesOf (rounded, 100)[1]["velocity"], 30);
}

TEST_F (ClipMerge, MergedClipsLeaveTheirAliasGroupsWithANewSource)
{
    state.contents[1].notesData = json (R"([{"note":60,"start":0,"duration":1}])");
    // The last argument makes clip 5 an alias of clip 1. Merging removes clip 1, so clip 5 has to
    // become its own source or it would refer to a clip that no longer exists.
    addClip (state, 5, 1, 0, 4, Type::Notes, 1);

    const auto next = merge (state);
    EXPECT_EQ (next.findContent (5)->resolvedSourceId(), 5);
}

// ------------------------------------------------------------------ split

TEST (ClipSplit, OutsideTheClipChangesNothing)
{
    auto state = threeTrackProject();
    addClip (state, 1, 0, 2, 4);

    // The clip covers beats 2 to 6. A cut exactly on an edge would leave a part of no length, so 2
    // and 6 are refused like the beats outside. NaN compares false with every number, so it must
    // be refused too.
    for (const auto beat : {2.0, 6.0, 1.0, 7.0, std::numeric_limits<double>::quiet_NaN()})
    {
        SCOPED_TRACE (beat);
        const auto next = apply (state, SplitContentAction{1, beat, {}});
        EXPECT_TRUE (next == state);
        EXPECT_FALSE (next.isDirty);
    }

    // There is no clip 7, and an unknown id is ignored.
    EXPECT_TRUE (apply (state, SplitContentAction{7, 3.0, {}}) == state);
}

TEST (ClipSplit, DividesTheNotesOfAClipOfItsOwn)
{
    auto state = threeTrackProject();
    auto& clip = addClip (state, 1, 0, 0, 4);
    clip.notesData = json (R"([{"note":62,"start":0.5,"duration":2,"velocity":70,"extra":1},
                               {"note":64,"start":3}])");
    // Fades belong to the outer edges: the fade-in stays left, the fade-out goes right, and both
    // sides of the cut start without one. The automatic mark leaves the left part with its
    // fade-out.
    clip.fadeInBeats = 0.5;
    clip.fadeOutBeats = 0.5;
    clip.fadeOutIsAuto = true;

    const auto next = apply (state, SplitContentAction{1, 1.0, {}});

    const auto& left = *next.findContent (1);
    const auto& right = *next.findContent (100);
    EXPECT_DOUBLE_EQ (left.lengthBeats, 1.0);
    EXPECT_DOUBLE_EQ (left.fadeInBeats, 0.5);
    EXPECT_DOUBLE_EQ (left.fadeOutBeats, 0.0);
    EXPECT_FALSE (left.fadeOutIsAuto);
    EXPECT_DOUBLE_EQ (right.startBeat, 1.0);
    EXPECT_DOUBLE_EQ (right.lengthBeats, 3.0);
    // The right part gets its own notes, counted from its new start, so its offset is 0 and it is
    // its own source.
    EXPECT_DOUBLE_EQ (right.contentStartOffset, 0.0);
    EXPECT_DOUBLE_EQ (right.fadeInBeats, 0.0);
    EXPECT_DOUBLE_EQ (right.fadeOutBeats, 0.5);
    EXPECT_EQ (right.resolvedSourceId(), 100);
    EXPECT_EQ (right.name, left.name);
    EXPECT_EQ (next.tracks[0].contentIds, std::vector<juce::int64> ({1, 100}));
    EXPECT_EQ (next.nextContentId, 101);
    EXPECT_TRUE (next.isDirty);

    // Note 62 spans 0.5 to 2.5 and the cut is at 1, leaving 0.5 beats on the left and 1.5 on the
    // right from beat 0. Keys that are not part of a note, here "extra", are not carried over.
    const auto& leftNotes = notesOf (next, 1);
    ASSERT_EQ (leftNotes.size(), 1);
    EXPECT_DOUBLE_EQ (num (leftNotes[0], "start"), 0.5);
    EXPECT_DOUBLE_EQ (num (leftNotes[0], "duration"), 0.5);
    EXPECT_EQ ((int)leftNotes[0]["velocity"], 70);
    EXPECT_FALSE (leftNotes[0].hasProperty ("extra"));

    // Note 64 moves from 3 to 3 - 1 = 2. It has no duration in the input and counts as one beat.
    const auto& rightNotes = notesOf (next, 100);
    ASSERT_EQ (rightNotes.size(), 2);
    EXPECT_DOUBLE_EQ (num (rightNotes[0], "start"), 0.0);
    EXPECT_DOUBLE_EQ (num (rightNotes[0], "duration"), 1.5);
    EXPECT_EQ ((int)rightNotes[1]["note"], 64);
    EXPECT_DOUBLE_EQ (num (rightNotes[1], "start"), 2.0);
    EXPECT_DOUBLE_EQ (num (rightNotes[1], "duration"), 1.0);
}

TEST (ClipSplit, DividesTheStepsOfADrumClip)
{
    auto state = threeTrackProject();
    auto& clip = addClip (state, 1, 2, 0, 4, Type::Beats);
    // Sixteen steps over 4 beats are 4 steps per beat, so a cut at 1.5 falls after step 6 and
    // leaves 10 for the right part.
    clip.beatsNumSteps = 16;
    clip.beatsGridData = "1000100010001000|0011";
    clip.beatsVelocityData = "0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,,1.0";

    const auto next = apply (state, SplitContentAction{1, 1.5, {}});
    const auto& left = *next.findContent (1);
    const auto& right = *next.findContent (100);

    EXPECT_EQ (left.beatsNumSteps, 6);
    EXPECT_EQ (right.beatsNumSteps, 10);
    EXPECT_DOUBLE_EQ (left.contentStartOffset, 0.0);
    EXPECT_DOUBLE_EQ (right.contentStartOffset, 0.0);
    EXPECT_EQ (left.beatsGridData, "100010|001100");
    // The second row had just four steps. Missing steps count as off, so it is filled up with
    // zeros to the full count before the cut.
    EXPECT_EQ (right.beatsGridData, "0010001000|0000000000");
    EXPECT_EQ (left.beatsVelocityData, "0.1,0.2,0.3,0.4,0.5,0.6");
    // Present values keep their text, as "1.0" shows. The empty ninth entry and those missing at
    // the end are filled with 1.000, so the list has one value per step.
    EXPECT_EQ (right.beatsVelocityData, "0.7,0.8,1.000,1.0,1.000,1.000,1.000,1.000,1.000,1.000");
    // Data that was empty before the split stays empty and is not filled with defaults.
    EXPECT_TRUE (right.beatsPanData.isEmpty());
}

TEST (ClipSplit, ALoopedClipKeepsItsLoopOnTheRightAsAnAlias)
{
    auto state = threeTrackProject();
    auto& clip = addClip (state, 1, 0, 0, 8);
    clip.loopLengthBeats = 1.0;
    clip.contentStartOffset = 0.25;

    const auto next = apply (state, SplitContentAction{1, 0.5, {}});
    const auto& left = *next.findContent (1);
    const auto& right = *next.findContent (100);

    EXPECT_DOUBLE_EQ (left.lengthBeats, 0.5);
    // The left part becomes a plain clip without a loop, while the right part keeps the loop
    // length and refers to clip 1 for its content.
    EXPECT_DOUBLE_EQ (left.loopLengthBeats, 0.0);
    EXPECT_DOUBLE_EQ (right.lengthBeats, 7.5);
    EXPECT_DOUBLE_EQ (right.loopLengthBeats, 1.0);
    EXPECT_DOUBLE_EQ (right.contentStartOffset, 0.25);
    EXPECT_EQ (right.resolvedSourceId(), 1);
}

TEST (ClipSplit, AnAliasedClipSharesItsContentWithBothParts)
{
    auto state = threeTrackProject();
    auto& clip = addClip (state, 1, 0, 0, 4);
    clip.notesData = json (R"([{"note":60,"start":0,"duration":4}])");
    clip.contentStartOffset = 1.0;
    addClip (state, 2, 0, 8, 4, Type::Notes, 1);

    // Clip 2 starts at beat 8, so one beat stays on the left. Dividing the notes would change what
    // clip 1 plays, so the right part refers to the same source and starts one beat further into
    // it.
    const auto next = apply (state, SplitContentAction{2, 9.0, {}});
    const auto& right = *next.findContent (100);

    EXPECT_EQ (right.resolvedSourceId(), 1);
    EXPECT_DOUBLE_EQ (right.contentStartOffset, 1.0);
    EXPECT_DOUBLE_EQ (next.findContent (2)->lengthBeats, 1.0);
    EXPECT_TRUE (varDeepEquals (right.notesData, state.contents[2].notesData));
}

TEST (ClipSplit, SplittingTheSelectionSelectsBothParts)
{
    auto state = threeTrackProject();
    addClip (state, 1, 0, 0, 4);
    addClip (state, 2, 0, 4, 4);
    addClip (state, 3, 1, 1, 4, Type::Sample);
    // Beat 2 falls inside clips 1 (0 to 4) and 3 (1 to 5) but before clip 2 (4 to 8). Clip 2 stays
    // whole and the unknown 77 stays in the list; new parts are added at the end in the order of
    // their sources.
    state = withSelectedContents (state, {1, 2, 3, 77});

    const auto next = apply (state, SplitSelectedClipsAction{2.0, {}});

    EXPECT_EQ (next.editorView.selectedContentIds, std::vector<juce::int64> ({1, 2, 3, 77, 100, 101}));
    EXPECT_DOUBLE_EQ (next.findContent (100)->startBeat, 2.0);
    EXPECT_EQ (next.findContent (100)->trackIndex, 0);
    EXPECT_EQ (next.findContent (101)->trackIndex, 1);
    EXPECT_TRUE (next.findContent (101)->selected);
    EXPECT_DOUBLE_EQ (next.findContent (3)->lengthBeats, 1.0);
    // Sample content is not divided. The right part keeps it and skips the one beat that stays on
    // the left, from 1 to 2.
    EXPECT_DOUBLE_EQ (next.findContent (101)->contentStartOffset, 1.0);
    EXPECT_EQ (next.nextContentId, 102);

    // Beat 20 lies past each of the clips, so no split happens and the state stays equal and
    // clean.
    const auto nothing = apply (state, SplitSelectedClipsAction{20.0, {}});
    EXPECT_TRUE (nothing == state);
    EXPECT_FALSE (nothing.isDirty);
}
} // namespace
