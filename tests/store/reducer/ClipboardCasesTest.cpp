/*
 * Runs the copy, cut and paste actions through the root reducer and compares the state that comes
 * back with the one that went in. Copying stores clip records in the state's editor view, so the
 * clipboard travels with the state from one apply call to the next and has to be filled before a
 * paste. States are plain values, so an earlier one stays usable for comparison or for a second
 * paste. Pasted clips are looked up by predicted ids, which count up from 100.
 */
#include "ClipTestState.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;
using Ids = std::vector<juce::int64>;
using Type = ContentState::Type;

// The dirty flag is checked on its own, so a failure names it directly and the check does not hang
// on what state equality covers.
void expectUnchanged (const AppState& before, const AppState& after)
{
    EXPECT_TRUE (after == before);
    EXPECT_EQ (after.isDirty, before.isDirty);
}

// Tracks 0-3 are instrument tracks, 4 an audio track; next clip id 100, clean.
AppState fiveTracks()
{
    auto state = makeDefaultAppState (5);
    state.tracks[4].type = TrackState::Type::Audio;
    // Fixing the counter makes pasted ids predictable, and keeps them clear of the small ids the
    // cases hand out themselves.
    state.nextContentId = 100;
    return state;
}

// Takes the state by value, so the caller's own copy keeps its selection unless the result is
// assigned back.
AppState selecting (AppState state, const Ids& ids)
{
    return withSelectedContents (state, ids);
}

PasteAction pasteAt (double beat, int track, bool asAlias = false)
{
    PasteAction a;
    a.atBeat = beat;
    a.trackIndex = track;
    a.asAlias = asAlias;
    return a;
}

TEST (Clipboard, CopyTakesTheSelectionInOrderAndLeavesTheProjectClean)
{
    auto state = fiveTracks();
    addClip (state, 5, 0, 0, 4);
    addClip (state, 6, 1, 0, 4);
    // The order differs from both id and track order, and 99 belongs to no clip. The clipboard
    // must therefore read 6, 5, with the unknown id dropped.
    state = selecting (state, {6, 99, 5});

    const auto next = apply (state, CopySelectionAction{});
    ASSERT_EQ (next.editorView.clipboardContents.size(), 2u);
    EXPECT_EQ (next.editorView.clipboardContents[0].id, 6);
    EXPECT_EQ (next.editorView.clipboardContents[1].id, 5);
    EXPECT_FALSE (next.isDirty);
    EXPECT_TRUE (next.contents == state.contents);

    // Starts from a state whose clipboard holds two clips, which shows that copying an empty
    // selection clears it instead of keeping the old records.
    const auto emptied = apply (selecting (next, {}), CopySelectionAction{});
    EXPECT_TRUE (emptied.editorView.clipboardContents.empty());
}

TEST (Clipboard, CutCopiesThenRemovesTheSelection)
{
    auto state = fiveTracks();
    addClip (state, 5, 0, 0, 4);
    addClip (state, 6, 1, 0, 4);
    state = selecting (state, {5});

    const auto next = apply (state, CutSelectionAction{});
    ASSERT_EQ (next.editorView.clipboardContents.size(), 1u);
    EXPECT_EQ (next.editorView.clipboardContents[0].id, 5);
    EXPECT_EQ (next.findContent (5), nullptr);
    // The clip has to leave the track's id list as well as the content map, or the track would
    // list an id without a clip.
    EXPECT_TRUE (next.tracks[0].contentIds.empty());
    EXPECT_NE (next.findContent (6), nullptr);
    EXPECT_TRUE (next.isDirty);
}

TEST (Clipboard, CutWithNothingSelectedOnlyEmptiesTheClipboard)
{
    auto state = fiveTracks();
    addClip (state, 5, 0, 0, 4);
    // Filled by hand, because a copy action would need a selection and this case must have none.
    state.editorView.clipboardContents.push_back (state.contents[5]);

    const auto next = apply (state, CutSelectionAction{});
    EXPECT_TRUE (next.editorView.clipboardContents.empty());
    EXPECT_TRUE (next.contents == state.contents);
    EXPECT_FALSE (next.isDirty);
}

TEST (Clipboard, PasteKeepsTheSpacingAndSkipsClipsThatDoNotFitTheirTrack)
{
    // Clips on tracks 1-3 pasted onto track 2: the last one would land on the audio track.
    auto state = fiveTracks();
    // The earliest start is 4 and the paste is at 16, so starts shift by 12: 6 becomes 18 and 4
    // becomes 16. The topmost track is 1 and the target is 2, so tracks shift by one: 1, 2 and 3
    // become 2, 3 and 4.
    addClip (state, 5, 1, 6, 4);
    addClip (state, 6, 2, 4, 2);
    addClip (state, 7, 3, 10, 4);
    state = apply (selecting (state, {5, 6, 7}), CopySelectionAction{});

    const auto next = apply (state, pasteAt (16, 2));
    // Ids 100-102 are used up in clipboard order, the skipped one too.
    EXPECT_EQ (next.nextContentId, 103);
    ASSERT_NE (next.findContent (100), nullptr);
    ASSERT_NE (next.findContent (101), nullptr);
    EXPECT_EQ (next.findContent (102), nullptr);

    const auto& first = *next.findContent (100);
    const auto& second = *next.findContent (101);
    EXPECT_EQ (first.trackIndex, 2);
    EXPECT_DOUBLE_EQ (first.startBeat, 18.0);
    EXPECT_EQ (second.trackIndex, 3);
    EXPECT_DOUBLE_EQ (second.startBeat, 16.0);
    // A plain paste is its own source, so its source id equals its new id.
    EXPECT_EQ (first.sourceContentId, 100);
    EXPECT_EQ (next.tracks[2].contentIds.back(), 100);
    EXPECT_EQ (next.tracks[3].contentIds.back(), 101);

    // The selection moves from the copied clips to the pasted ones, without the skipped id 102.
    EXPECT_EQ (next.editorView.selectedContentIds, Ids ({100, 101}));
    EXPECT_TRUE (first.selected);
    EXPECT_FALSE (next.findContent (5)->selected);
    EXPECT_TRUE (next.isDirty);
}

TEST (Clipboard, PasteOutsideTheTrackListFallsBackToTheNamedTrackOrTheFirst)
{
    auto state = fiveTracks();
    addClip (state, 5, 0, 0, 4);
    addClip (state, 6, 3, 0, 4);
    state = apply (selecting (state, {5, 6}), CopySelectionAction{});

    // Track 3 + 3 lies outside: that clip goes to the named track.
    auto next = apply (state, pasteAt (0, 3));
    EXPECT_EQ (next.findContent (100)->trackIndex, 3);
    EXPECT_EQ (next.findContent (101)->trackIndex, 3);

    // No usable track named: each keeps its own track.
    next = apply (state, pasteAt (-8, 9));
    EXPECT_EQ (next.findContent (100)->trackIndex, 0);
    EXPECT_EQ (next.findContent (101)->trackIndex, 3);
    // The requested beat -8 is held at 0, so no clip starts before the project does.
    EXPECT_DOUBLE_EQ (next.findContent (100)->startBeat, 0.0);
}

TEST (Clipboard, PastedCopiesAreNumberedPerTrack)
{
    auto state = fiveTracks();
    // addClip returns a reference to the stored clip, so the name can be replaced in place.
    addClip (state, 5, 0, 0, 4).name = "Bass #3";
    addClip (state, 6, 1, 0, 4).name = "Bass #1";
    state = apply (selecting (state, {5}), CopySelectionAction{});

    auto next = apply (state, pasteAt (8, 1));
    // Only names on the target track count: it holds #1, so the copy becomes #2, although the
    // copied name says #3.
    EXPECT_EQ (next.findContent (100)->name, "Bass #2");
    next = apply (next, pasteAt (12, 1));
    EXPECT_EQ (next.findContent (101)->name, "Bass #3");
}

TEST (Clipboard, NamesWithoutANumberGetOne)
{
    auto state = fiveTracks();
    // The text after the hash is not a number, so it counts as part of the name and a number is
    // added behind it.
    addClip (state, 8, 2, 0, 4).name = "Lead #x";
    addClip (state, 9, 2, 4, 4).name = "Pad";
    state = apply (selecting (state, {8, 9}), CopySelectionAction{});

    const auto next = apply (state, pasteAt (8, 2));
    EXPECT_EQ (next.findContent (100)->name, "Lead #x #1");
    EXPECT_EQ (next.findContent (101)->name, "Pad #1");

    const auto aliases = apply (state, pasteAt (8, 2, true));
    // An alias keeps the copied name without a new number.
    EXPECT_EQ (aliases.findContent (100)->name, "Lead #x");
}

TEST (Clipboard, AliasPastesJoinTheGroupThatStillExists)
{
    auto state = fiveTracks();
    addClip (state, 5, 0, 0, 4);                 // source
    addClip (state, 6, 0, 4, 4, Type::Notes, 5); // alias of 5
    addClip (state, 7, 1, 0, 4, Type::Notes, 5); // alias of 5
    state = apply (selecting (state, {5, 6}), CopySelectionAction{});

    auto next = apply (state, pasteAt (16, 0, true));
    EXPECT_EQ (next.findContent (100)->sourceContentId, 5);
    EXPECT_EQ (next.findContent (101)->sourceContentId, 5);

    // The source is gone and its group handed to clip 6.
    DeleteContentAction removeSource;
    removeSource.contentId = 5;
    const auto withoutSource = apply (state, removeSource);
    // Clip 7 must already follow clip 6 here, since the next paste is judged by that handover.
    ASSERT_EQ (withoutSource.findContent (7)->sourceContentId, 6);

    // The clipboard was filled before the deletion, so its records still name 5 as the source.
    next = apply (withoutSource, pasteAt (16, 0, true));
    EXPECT_EQ (next.findContent (100)->sourceContentId, 100); // the copied source: a source of its own
    EXPECT_EQ (next.findContent (101)->sourceContentId, 6);   // the copied alias: the group's new source
}

TEST (Clipboard, PasteNeedsAClipboardAndATrack)
{
    auto state = fiveTracks();
    expectUnchanged (state, apply (state, pasteAt (0, 0)));

    addClip (state, 5, 0, 0, 4);
    state = apply (selecting (state, {5}), CopySelectionAction{});
    // Cleared only after the copy, which needs the clip and its track. The clipboard keeps its
    // record, so the missing tracks are the only reason left to refuse the paste.
    state.tracks.clear();
    state.contents.clear();
    expectUnchanged (state, apply (state, pasteAt (0, 0)));
}
} // namespace
