/*
 * Runs actions through the reducer and compares the returned state with literal values, covering
 * selection, transport, editor view and project-wide edits. Most tests start from one small
 * project with three clips, apply a single action or a short chain, and read the result, while the
 * input state stays as it was for comparison. Chained steps depend on their order, because each
 * one starts from the state the previous step returned. The dirty flag is followed throughout:
 * selection and transport edits must leave it alone, metadata sets it, and a new project or a new
 * path clears it.
 */
#include "ClipTestState.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;
using Ids = std::vector<juce::int64>;
using Indices = std::vector<int>;

// The flag is compared by itself as well, so the check holds whether or not operator== covers it,
// and a failure names it directly.
void expectUnchanged (const AppState& before, const AppState& after)
{
    EXPECT_TRUE (after == before);
    EXPECT_EQ (after.isDirty, before.isDirty);
}

// Four instrument tracks, clips 5 (track 0), 6 (track 3) and 7 (track 1), dirty.
AppState projectWithClips()
{
    // The clips sit on tracks 0, 3 and 1, out of id order, so a mix-up of clip id, list position
    // and track index shows up. Tests proving that an action does not set the dirty flag must
    // clear it first, since it is true here.
    auto state = makeDefaultAppState (4);
    addClip (state, 5, 0, 0, 4);
    addClip (state, 6, 3, 4, 4);
    addClip (state, 7, 1, 60, 4); // ends at 64
    state.isDirty = true;
    return state;
}

// Id 0 stands for a click on empty space: without addToSelection it clears the clip selection.
SelectContentAction click (juce::int64 id, bool add)
{
    SelectContentAction a;
    a.contentId = id;
    a.addToSelection = add;
    return a;
}

// ------------------------------------------------------------------ selection

TEST (ContentSelection, ClicksSelectToggleAndClear)
{
    auto state = projectWithClips();
    // Starting clean is what gives the later isDirty check its meaning; with the helper's true it
    // could not show that a click leaves the flag unset.
    state.isDirty = false;

    auto next = apply (state, click (6, false));
    EXPECT_EQ (next.editorView.selectedContentIds, Ids ({6}));
    EXPECT_EQ (next.editorView.selectedTrackIndices, Indices ({3}));
    EXPECT_TRUE (next.findContent (6)->selected);
    EXPECT_FALSE (next.isDirty);

    // An added clip goes to the end, so the list keeps click order, {6, 5}, and not id order.
    next = apply (next, click (5, true));
    EXPECT_EQ (next.editorView.selectedContentIds, Ids ({6, 5}));
    EXPECT_EQ (next.editorView.selectedTrackIndices, Indices ({3})); // led by the first selected clip

    // Clicking a selected clip again with add removes it. Clip 5 is then first in the list, so the
    // selected track moves from 3 to 0, the track of clip 5.
    next = apply (next, click (6, true));
    EXPECT_EQ (next.editorView.selectedContentIds, Ids ({5}));
    EXPECT_FALSE (next.findContent (6)->selected);
    EXPECT_EQ (next.editorView.selectedTrackIndices, Indices ({0}));

    next = apply (next, click (0, false));
    EXPECT_TRUE (next.editorView.selectedContentIds.empty());
    EXPECT_FALSE (next.findContent (5)->selected);
    EXPECT_EQ (next.editorView.selectedTrackIndices, Indices ({0})); // no clip: tracks stay
}

TEST (ContentSelection, AllIsSortedAndListsAreTakenAsGiven)
{
    const auto state = projectWithClips();

    // The clips lie on tracks in the order 5, 7, 6, yet the result is sorted by id.
    const auto all = apply (state, SelectAllContentsAction{});
    EXPECT_EQ (all.editorView.selectedContentIds, Ids ({5, 6, 7}));
    EXPECT_TRUE (all.findContent (7)->selected);

    SelectContentsAction some;
    // The given list is stored with its duplicate and its unknown id 99, but it replaces the old
    // selection: clip 5, selected a step earlier, must lose its own flag too. The id list and the
    // flags on the clips have to change together.
    some.contentIds = {7, 99, 7};
    const auto listed = apply (all, some);
    EXPECT_EQ (listed.editorView.selectedContentIds, Ids ({7, 99, 7})); // unknown ids go in normalisation
    EXPECT_FALSE (listed.findContent (5)->selected);

    const auto none = apply (listed, DeselectAllAction{});
    EXPECT_TRUE (none.editorView.selectedContentIds.empty());
    EXPECT_FALSE (none.findContent (7)->selected);
    EXPECT_TRUE (none.isDirty); // as it was
}

TEST (TrackSelection, SelectTrackTogglesAndIgnoresIndicesOutsideTheList)
{
    auto state = projectWithClips();
    state.isDirty = false;

    SelectTrackAction a;
    a.trackIndex = 2;
    auto next = apply (state, a);
    EXPECT_EQ (next.editorView.selectedTrackIndices, Indices ({2}));

    // With add, a track that is not selected is appended and a selected one is taken out: {2}
    // becomes {2, 0}, then {0}.
    a.trackIndex = 0;
    a.addToSelection = true;
    next = apply (next, a);
    EXPECT_EQ (next.editorView.selectedTrackIndices, Indices ({2, 0}));
    a.trackIndex = 2;
    next = apply (next, a);
    EXPECT_EQ (next.editorView.selectedTrackIndices, Indices ({0}));
    EXPECT_FALSE (next.isDirty);

    // Four tracks give valid indices 0 to 3, so these are the nearest values outside on either
    // side. They are ignored even with addToSelection still set from the steps above.
    for (const int index : {-1, 4})
    {
        a.trackIndex = index;
        expectUnchanged (next, apply (next, a));
    }
}

TEST (TrackSelection, AProjectWithoutTracksLosesAStaleTrackSelection)
{
    auto state = makeDefaultAppState (0);
    // Index 1 points at nothing in a project with no tracks. Any select action drops it here, and
    // a second one finds nothing left to change.
    state.editorView.selectedTrackIndices = {1};

    SelectTrackAction a;
    a.trackIndex = 0;
    const auto next = apply (state, a);
    EXPECT_TRUE (next.editorView.selectedTrackIndices.empty());
    expectUnchanged (next, apply (next, a));
}

TEST (TrackSelection, SelectTracksPutsThePrimaryFirstAndDropsOutsiders)
{
    const auto state = makeDefaultAppState (3);

    // With three tracks, 5 is out of range and is dropped. The primary 2 is missing from the list,
    // so it is put in front: {0, 5, 1} gives {2, 0, 1}.
    SelectTracksAction a;
    a.primaryTrackIndex = 2;
    a.selectedTrackIndices = {0, 5, 1};
    EXPECT_EQ (apply (state, a).editorView.selectedTrackIndices, Indices ({2, 0, 1}));

    // The primary is already in the list, so order and duplicates stay as given and 2 is not moved
    // to the front.
    a.selectedTrackIndices = {1, 2, 1};
    EXPECT_EQ (apply (state, a).editorView.selectedTrackIndices, Indices ({1, 2, 1}));

    // A primary outside the list of tracks voids the whole action, even though the other indices
    // are valid.
    a.primaryTrackIndex = 3;
    expectUnchanged (state, apply (state, a));
}

// ------------------------------------------------------------------ transport

StopAction stopAt (double beat)
{
    // A negative beat means that no position was asked for, and the reducer then picks the place
    // to return to.
    StopAction a;
    a.positionBeats = beat;
    return a;
}

TEST (Transport, PlayPauseRecordAndStopMoveBetweenTheStates)
{
    auto state = projectWithClips();
    state.transport.positionBeats = 3.0;

    // Recording implies playing, so one action sets both flags. Ending the recording clears just
    // its own flag and playback goes on.
    auto next = apply (state, StartRecordingAction{});
    EXPECT_TRUE (next.transport.playing);
    EXPECT_TRUE (next.transport.recording);

    next = apply (next, StopRecordingAction{});
    EXPECT_TRUE (next.transport.playing);
    EXPECT_FALSE (next.transport.recording);

    next = apply (next, PauseAction{});
    EXPECT_FALSE (next.transport.playing);
    EXPECT_DOUBLE_EQ (next.transport.positionBeats, 3.0);

    // Stop is applied while recording, so it has to clear both flags in one step and also take the
    // requested beat.
    next = apply (apply (next, StartRecordingAction{}), stopAt (2.5));
    EXPECT_FALSE (next.transport.playing);
    EXPECT_FALSE (next.transport.recording);
    EXPECT_DOUBLE_EQ (next.transport.positionBeats, 2.5);

    SetPreviewModeAction preview;
    preview.mode = 2;
    preview.contentId = 42;
    next = apply (next, preview);
    EXPECT_EQ (next.transport.previewMode, 2);
    EXPECT_EQ (next.transport.previewContentId, 42);

    // No transport edit touches the project or its dirty flag.
    EXPECT_TRUE (next.project == state.project);
    EXPECT_TRUE (next.contents == state.contents);
    // The chain above ran on a dirty state and could not show a flag being set, so play is tried
    // once more from a clean one.
    state.isDirty = false;
    EXPECT_FALSE (apply (state, PlayAction{}).isDirty);
}

TEST (Transport, StopReturnsToTheLoopStartOrTheSongStart)
{
    // The order of preference is the requested position, then the loop start if it is above 0 and
    // no clip owns the loop, then the song start, held at 0 or more. Owner 0 means the loop
    // belongs to the project.
    struct Case
    {
        double loopStart;
        juce::int64 loopOwner;
        double songStart;
        double position;
        double expected;
    };
    const Case cases[] = {
        {8.0, 0, 4.0, -1.0, 8.0},  // loop start
        {0.0, 0, 4.0, -1.0, 4.0},  // song start
        {8.0, 5, 4.0, -1.0, 4.0},  // a clip's loop does not count
        {0.0, 0, -2.0, -1.0, 0.0}, // never before 0
        {8.0, 0, 4.0, 2.5, 2.5},   // asked for
        {8.0, 0, 4.0, 0.0, 0.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        auto state = projectWithClips();
        state.project.loopStartBeat = c.loopStart;
        state.project.loopOwnerContentId = c.loopOwner;
        state.project.songStartBeat = c.songStart;
        // Beat 30 differs from each expected value, so a stop that fails to move the playhead
        // cannot pass.
        state.transport.positionBeats = 30.0;

        const auto next = apply (state, stopAt (c.position));
        EXPECT_DOUBLE_EQ (next.transport.positionBeats, c.expected);
        // Seconds must be updated together with beats. At two beats per second, a stop at beat 8
        // gives 4 seconds.
        EXPECT_DOUBLE_EQ (next.transport.positionSeconds, c.expected / 2.0); // 120 BPM
    }
}

TEST (Transport, SeeksStayWithinTheProject)
{
    struct Case
    {
        bool withClips;
        double target, expected;
    };
    // With clips the upper limit is the end of the last one, 60 + 4 = 64, so 100 becomes 64.
    // Without clips there is no end to hold to and 100 stays. The lower limit is 0.
    const Case cases[] = {{true, 100.0, 64.0}, {false, 100.0, 100.0}, {true, -3.0, 0.0}, {true, 10.0, 10.0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        const auto state = c.withClips ? projectWithClips() : makeDefaultAppState (2);
        SetPlayheadPositionAction a;
        a.positionBeats = c.target;
        const auto next = apply (state, a);
        EXPECT_DOUBLE_EQ (next.transport.positionBeats, c.expected);
        EXPECT_DOUBLE_EQ (next.transport.positionSeconds, c.expected / 2.0);
    }
}

TEST (Transport, SecondsFollowTheTempoMap)
{
    auto state = projectWithClips();
    // One point of 60 BPM at beat 0 makes a beat last a second, so beat 10 is 10 seconds; the
    // default tempo would give 5.
    state.project.tempoPoints = {{0.0, 60.0}};

    SetPlayheadPositionAction a;
    a.positionBeats = 10.0;
    EXPECT_DOUBLE_EQ (apply (state, a).transport.positionSeconds, 10.0);
}

// ------------------------------------------------------------------ editor view

TEST (EditorView, ZoomScrollAndSnapAreLimited)
{
    // Each helper applies its action to this same constant state, so the calls below do not build
    // on each other and may be reordered.
    const auto state = projectWithClips();
    auto zoom = [&] (double value)
    {
        SetZoomAction a;
        a.beatsPerPixel = value;
        return apply (state, a).editorView.beatsPerPixel;
    };
    auto scroll = [&] (double value)
    {
        SetScrollPositionAction a;
        a.positionBeats = value;
        return apply (state, a).editorView.scrollPositionBeats;
    };
    auto snap = [&] (double value)
    {
        SetGridSnapAction a;
        a.snapBeats = value;
        return apply (state, a).editorView.gridSnapBeats;
    };

    EXPECT_DOUBLE_EQ (zoom (0.0), 0.001);
    EXPECT_DOUBLE_EQ (zoom (50.0), 10.0);
    EXPECT_DOUBLE_EQ (zoom (0.5), 0.5);
    EXPECT_DOUBLE_EQ (scroll (-4.0), 0.0);
    EXPECT_DOUBLE_EQ (scroll (12.0), 12.0);
    // Exactly -1 is a value of its own and is kept, with a small tolerance for rounding. Other
    // negative values, such as -0.5, become 0.
    EXPECT_DOUBLE_EQ (snap (-1.0), -1.0);
    EXPECT_DOUBLE_EQ (snap (-1.0 + 1e-10), -1.0);
    EXPECT_DOUBLE_EQ (snap (-0.5), 0.0);
    EXPECT_DOUBLE_EQ (snap (0.25), 0.25);

    SetEditorModeAction mode;
    mode.mode = 3;
    // No clip 77 exists; the id is stored as given, without a lookup.
    mode.contentId = 77;
    const auto next = apply (state, mode);
    EXPECT_EQ (next.editorView.editorMode, 3);
    EXPECT_EQ (next.editorView.editingContentId, 77);
    EXPECT_TRUE (next.isDirty); // as it was
}

// ------------------------------------------------------------------ project

TEST (ProjectActions, ANewProjectStartsAfreshWithLoopingOn)
{
    auto state = projectWithClips();
    state.filePath = "/songs/a.kelv";
    state.transport.playing = true;
    // The clipboard, path, id counter and playing flag are filled beforehand so that a field
    // carried over into the new project is noticed.
    state.editorView.clipboardContents.push_back (state.contents[5]);
    state.nextContentId = 500;

    NewProjectAction a;
    a.numTracks = 8;
    const auto next = apply (state, a);
    EXPECT_EQ (next.tracks.size(), 8u);
    EXPECT_TRUE (next.contents.empty());
    EXPECT_TRUE (next.project.isLoopingEnabled);
    EXPECT_DOUBLE_EQ (next.project.loopStartBeat, 0.0);
    EXPECT_DOUBLE_EQ (next.project.loopEndBeat, -1.0);
    EXPECT_FALSE (next.isDirty);
    EXPECT_FALSE (next.transport.playing);
    EXPECT_TRUE (next.editorView.clipboardContents.empty());
    EXPECT_TRUE (next.filePath.isEmpty());
    EXPECT_EQ (next.nextContentId, 1);
}

TEST (ProjectActions, ANewProjectHasAtMostTheEnginesTrackCount)
{
    // The request is held between 0 and 128. The value 129 tests the edge, and the huge one would
    // exhaust memory if tracks were built before the limit is applied.
    for (const auto& [asked, made] : {std::pair (1000000000, 128u), std::pair (129, 128u), std::pair (-5, 0u)})
    {
        SCOPED_TRACE (asked);
        NewProjectAction a;
        a.numTracks = asked;
        EXPECT_EQ (apply (AppState{}, a).tracks.size(), made);
    }
}

TEST (ProjectActions, MetadataIsCutToItsLimitsAndMarksTheProjectDirty)
{
    auto state = projectWithClips();
    state.isDirty = false;

    SetProjectMetadataAction a;
    // Each long text exceeds its own limit, 256, 1024 or 128 characters, while the short author
    // must come through whole.
    a.projectTitle = juce::String::repeatedString ("t", 300);
    a.comment = juce::String::repeatedString ("c", 2000);
    a.author = "Ann";
    a.genre = juce::String::repeatedString ("g", 200);

    const auto next = apply (state, a);
    EXPECT_EQ (next.projectTitle.length(), 256);
    EXPECT_EQ (next.comment.length(), 1024);
    EXPECT_EQ (next.author, "Ann");
    EXPECT_EQ (next.genre.length(), 128);
    EXPECT_TRUE (next.isDirty);
}

TEST (ProjectActions, PathAndScanTimeKeepTheirOwnDirtyRules)
{
    const auto state = projectWithClips();
    // Taken before the actions run, so their timestamps can be equal or later; equality is normal
    // when all happens within one millisecond.
    const auto before = juce::Time::currentTimeMillis();

    SetProjectPathAction path;
    path.filePath = "/songs/b.kelv";
    const auto saved = apply (state, path);
    EXPECT_EQ (saved.filePath, "/songs/b.kelv");
    EXPECT_FALSE (saved.isDirty);
    EXPECT_GE (saved.lastSavedTime, before);

    const auto scanned = apply (state, PluginRescanCompleteAction{});
    EXPECT_GE (scanned.project.lastPluginScanTime, before);
    EXPECT_TRUE (scanned.isDirty);
    // A finished scan records its time but passes the dirty flag through: true stays true above,
    // and the clean state after the path change stays clean.
    EXPECT_FALSE (apply (saved, PluginRescanCompleteAction{}).isDirty);
}

TEST (ProjectActions, OpenSaveUndoAndRedoLeaveTheStateAlone)
{
    const auto state = projectWithClips();
    LoadProjectAction load;
    load.filePath = "/songs/c.kelv";
    SaveProjectAction save;
    save.filePath = "/songs/c.kelv";

    // For these four actions the reducer hands back its input, including the dirty flag, so a save
    // request alone does not mark the project as saved.
    expectUnchanged (state, apply (state, load));
    expectUnchanged (state, apply (state, save));
    expectUnchanged (state, apply (state, UndoAction{}));
    expectUnchanged (state, apply (state, RedoAction{}));
}
} // namespace
