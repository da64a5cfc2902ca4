#include "ClipTestState.h"

#include "store/json/AutomationLaneJson.h"
#include "store/json/ContentJson.h"
#include "store/reducer/ContentHelpers.h"
#include "store/reducer/GeneratedClips.h"
#include "store/TimelineLimits.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;
using Type = ContentState::Type;

CreateContentAction create (int trackIndex, double start, double length, int type = 0)
{
    CreateContentAction a;
    a.trackIndex = trackIndex;
    a.type = type;
    a.startBeat = start;
    a.lengthBeats = length;
    a.sampleFilePath = "kick.wav";
    a.sampleRate = 48000.0;
    a.sampleLengthSeconds = 2.0;
    a.sampleLoaded = true;
    return a;
}

// ------------------------------------------------------------------ create

TEST (ClipCreate, TakesTheNextIdAndSelectsTheNewClipAlone)
{
    auto state = threeTrackProject();
    addClip (state, 5, 0, 0, 4).selected = true;
    state.editorView.selectedContentIds = {5};
    state.nextContentId = 7;

    const auto next = apply (state, create (0, -3.0, 0.1));

    ASSERT_NE (next.findContent (7), nullptr);
    const auto& clip = *next.findContent (7);
    EXPECT_EQ (clip.name, "Clip 7");
    EXPECT_EQ (clip.sourceContentId, 7);
    EXPECT_DOUBLE_EQ (clip.startBeat, 0.0);
    EXPECT_DOUBLE_EQ (clip.lengthBeats, 0.25);
    EXPECT_TRUE (clip.selected);
    EXPECT_FALSE (next.findContent (5)->selected);
    EXPECT_EQ (next.editorView.selectedContentIds, std::vector<juce::int64> ({7}));
    EXPECT_EQ (next.editorView.selectedTrackIndices, std::vector<int> ({0}));
    EXPECT_EQ (next.tracks[0].contentIds, std::vector<juce::int64> ({5, 7}));
    EXPECT_EQ (next.nextContentId, 8);
    EXPECT_TRUE (next.isDirty);
    // Sample fields belong to audio clips only.
    EXPECT_TRUE (clip.sampleFilePath.isEmpty());
    EXPECT_FALSE (clip.sampleLoaded);
}

TEST (ClipCreate, AnIdOfItsOwnLeavesTheCounterAndAudioClipsKeepTheirSample)
{
    const auto state = threeTrackProject();
    auto action = create (1, 2.0, 8.0, 1);
    action.contentId = 42;
    action.name = "Take";

    const auto next = apply (state, action);

    EXPECT_EQ (next.nextContentId, 100);
    const auto& clip = *next.findContent (42);
    EXPECT_EQ (clip.name, "Take");
    EXPECT_EQ (clip.type, Type::Sample);
    EXPECT_EQ (clip.sampleFilePath, "kick.wav");
    EXPECT_DOUBLE_EQ (clip.sampleRate, 48000.0);
    EXPECT_DOUBLE_EQ (clip.sampleLengthSeconds, 2.0);
    EXPECT_TRUE (clip.sampleLoaded);
    EXPECT_EQ (next.tracks[1].contentIds, std::vector<juce::int64> ({42}));
}

TEST (ClipCreate, TrackIdChoosesTheTrack)
{
    const auto state = threeTrackProject();
    auto action = create (0, 0.0, 4.0);
    action.targetTrackId = state.tracks[2].trackId;

    const auto next = apply (state, action);
    EXPECT_EQ (next.findContent (100)->trackIndex, 2);
    EXPECT_EQ (next.tracks[2].contentIds, std::vector<juce::int64> ({100}));
}

// ------------------------------------------------------------------ cases that cannot apply

struct UnchangedCase
{
    const char* name;
    std::function<Action()> make;
};

class ClipCaseCannotApply : public ::testing::TestWithParam<UnchangedCase>
{
};

TEST_P (ClipCaseCannotApply, ReturnsAnEqualStateAndStaysClean)
{
    auto state = threeTrackProject();
    addClip (state, 1, 0, 0, 4);
    addClip (state, 2, 1, 0, 4, Type::Sample, 3);
    addClip (state, 3, 1, 4, 4, Type::Sample);

    const auto next = reduce (state, GetParam().make());
    EXPECT_TRUE (next == state);
    EXPECT_FALSE (next.isDirty);
}

template <typename Kind> std::function<Action()> make (Kind action)
{
    return [action] { return Action (withHead (action)); };
}

CreateContentAction createOnTrack (int trackIndex, juce::int64 trackId = 0)
{
    auto a = create (trackIndex, 0, 4);
    a.targetTrackId = trackId;
    return a;
}

UpsertContentAction upsertOnTrack (int trackIndex)
{
    ContentState clip;
    clip.trackIndex = trackIndex;
    return {9, contentStateToVar (clip), {}};
}

const UnchangedCase unchangedCases[] = {
    {"CreateBelowTrackList", make (createOnTrack (-1))},
    {"CreateAfterTrackList", make (createOnTrack (3))},
    {"CreateOnUnknownTrackId", make (createOnTrack (0, 999))},
    {"DeleteMissing", make (DeleteContentAction{77, {}})},
    {"UpsertOntoMissingTrack", make (upsertOnTrack (3))},
    {"DeleteSelectedWithoutSelection", make (DeleteSelectedContentsAction{})},
    {"MoveMissing", make (MoveContentAction{77, 1.0, {}})},
    {"MoveToTrackMissing", make (MoveContentToTrackAction{77, 1, 1.0, {}})},
    {"MoveToInvalidTrack", make (MoveContentToTrackAction{1, 3, 1.0, {}})},
    {"ResizeMissing", make (ResizeContentAction{77, 0, 2, 0, -1, {}})},
    {"LoopMissing", make (SetContentLoopAction{77, 1.0, true, {}})},
    {"LoopAsItIs", make (SetContentLoopAction{1, 0.0, true, {}})},
    {"FitMissing", make (ResetContentLengthToAutoAction{77, {}})},
    {"ConvertAudioAlias", make (ConvertAliasContentsAction{{2, 3, 77}, {}})},
    {"RenameMissing", make (RenameContentAction{77, "x", {}})},
    {"DuplicateMissing", make (DuplicateContentAction{77, 0, false, 0, {}})},
    {"CloneMissing", make (DuplicateContentToTrackAction{77, 0, 0, false, {}})},
    {"CloneToInvalidTrack", make (DuplicateContentToTrackAction{1, -1, 0, false, {}})},
};

INSTANTIATE_TEST_SUITE_P (Clips, ClipCaseCannotApply, ::testing::ValuesIn (unchangedCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// ------------------------------------------------------------------ removing

class ClipRemoval : public ::testing::Test
{
protected:
    // Source 10 on track 1; its aliases 15 (track 0, listed second) and 12
    // (track 0, listed first): 12 comes first in track order.
    void SetUp() override
    {
        state = threeTrackProject();
        addClip (state, 12, 0, 0, 4, Type::Notes, 10);
        addClip (state, 15, 0, 8, 4, Type::Notes, 10);
        addClip (state, 10, 1, 0, 4);
        addClip (state, 20, 2, 0, 4, Type::Beats);
    }

    AppState state;
};

TEST_F (ClipRemoval, RemovingTheSourceHandsTheGroupToTheFirstMemberInTrackOrder)
{
    const auto next = apply (state, DeleteContentAction{10, {}});

    EXPECT_EQ (next.findContent (10), nullptr);
    EXPECT_EQ (next.findContent (12)->sourceContentId, 12);
    EXPECT_EQ (next.findContent (15)->sourceContentId, 12);
    EXPECT_TRUE (next.tracks[1].contentIds.empty());
    EXPECT_TRUE (next.isDirty);
}

TEST_F (ClipRemoval, RemovingAnAliasLeavesTheGroupAlone)
{
    const auto next = apply (state, DeleteContentAction{12, {}});

    EXPECT_EQ (next.findContent (10)->resolvedSourceId(), 10);
    EXPECT_EQ (next.findContent (15)->sourceContentId, 10);
    EXPECT_EQ (next.tracks[0].contentIds, std::vector<juce::int64> ({15}));
}

TEST_F (ClipRemoval, ClearsTheEditorAndThePreviewOfTheClip)
{
    state.editorView.editingContentId = 15;
    state.transport.previewContentId = 15;

    const auto next = apply (state, DeleteContentAction{15, {}});
    EXPECT_EQ (next.editorView.editingContentId, 0);
    EXPECT_EQ (next.transport.previewContentId, 0);

    const auto other = apply (state, DeleteContentAction{12, {}});
    EXPECT_EQ (other.editorView.editingContentId, 15);
    EXPECT_EQ (other.transport.previewContentId, 15);
}

TEST_F (ClipRemoval, WithoutContentMarksDirtyEvenForAMissingId)
{
    const auto next = withoutContent (state, 77);
    EXPECT_TRUE (next.isDirty);
    EXPECT_EQ (next.contents.size(), state.contents.size());
}

TEST_F (ClipRemoval, DeletingTheSelectionRemovesEveryClipOfItAndEmptiesIt)
{
    state = withSelectedContents (state, {20, 77, 10});

    const auto next = apply (state, DeleteSelectedContentsAction{});

    EXPECT_EQ (next.findContent (20), nullptr);
    EXPECT_EQ (next.findContent (10), nullptr);
    EXPECT_TRUE (next.editorView.selectedContentIds.empty());
    EXPECT_EQ (next.findContent (15)->sourceContentId, 12);
    EXPECT_TRUE (next.isDirty);
}

// ------------------------------------------------------------------ upsert

TEST (ClipUpsert, RaisesTheCounterOnlyForIdsBelowTheAllocatorRange)
{
    auto state = threeTrackProject();
    state.nextContentId = 50;
    ContentState clip;
    clip.id = 3; // ignored: the action's id counts
    clip.trackIndex = 2;
    clip.name = "Up";

    const auto next = apply (state, UpsertContentAction{90, contentStateToVar (clip), {}});
    EXPECT_EQ (next.nextContentId, 91);
    EXPECT_EQ (next.findContent (90)->name, "Up");
    EXPECT_EQ (next.findContent (90)->id, 90);
    EXPECT_EQ (next.findContent (3), nullptr);
    EXPECT_EQ (next.tracks[2].contentIds, std::vector<juce::int64> ({90}));

    const juce::int64 allocated = (juce::int64)1 << 52;
    EXPECT_EQ (apply (state, UpsertContentAction{allocated, contentStateToVar (clip), {}}).nextContentId, 50);
    EXPECT_EQ (apply (state, UpsertContentAction{20, contentStateToVar (clip), {}}).nextContentId, 50);
}

TEST (ClipUpsert, ReplacingAClipOnAnotherTrackMovesItsListEntry)
{
    auto state = threeTrackProject();
    addClip (state, 5, 0, 0, 4);
    state.tracks[0].contentIds.push_back (5); // listed twice
    ContentState clip;
    clip.trackIndex = 2;

    const auto next = apply (state, UpsertContentAction{5, contentStateToVar (clip), {}});
    EXPECT_TRUE (next.tracks[0].contentIds.empty());
    EXPECT_EQ (next.tracks[2].contentIds, std::vector<juce::int64> ({5}));
    EXPECT_EQ (next.findContent (5)->trackIndex, 2);
}

// ------------------------------------------------------------------ moving

TEST (ClipMove, ClampsTheStartAndMarksDirtyEvenInPlace)
{
    auto state = threeTrackProject();
    addClip (state, 5, 0, 2, 4);

    EXPECT_DOUBLE_EQ (apply (state, MoveContentAction{5, -4.0, {}}).findContent (5)->startBeat, 0.0);
    const auto inPlace = apply (state, MoveContentAction{5, 2.0, {}});
    EXPECT_DOUBLE_EQ (inPlace.findContent (5)->startBeat, 2.0);
    EXPECT_TRUE (inPlace.isDirty);
}

TEST (ClipPlacement, EveryPlacementKeepsTheClipOnTheTimeline)
{
    auto state = threeTrackProject();
    addClip (state, 5, 0, 2, 4);
    constexpr double end = maxTimelineBeats, huge = 1.0e308, nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::function<AppState (const AppState&)> edit;
        juce::int64 id;
        double start, length;
    };
    const Case cases[] {
        {"create far", [] (const AppState& s) { return apply (s, CreateContentAction{0, 0, 1.0e9, 4.0}); }, 100, -1.0, -1.0},
        {"create endless", [&] (const AppState& s) { return apply (s, CreateContentAction{0, 0, 8.0, huge}); }, 100, 8.0, end - 8.0},
        {"create not a number", [&] (const AppState& s) { return apply (s, CreateContentAction{0, 0, nan, nan}); }, 100, 0.0, -1.0},
        {"move far", [&] (const AppState& s) { return apply (s, MoveContentAction{5, huge, {}}); }, 5, end - 4.0, 4.0},
        {"move to track far", [&] (const AppState& s) { return apply (s, MoveContentToTrackAction{5, 1, 1.0e12, {}}); }, 5, end - 4.0, 4.0},
        {"resize endless", [&] (const AppState& s) { return apply (s, ResizeContentAction{5, 16.0, huge, 0.0, -1.0, {}}); }, 5, 16.0, end - 16.0},
        {"resize far", [&] (const AppState& s) { return apply (s, ResizeContentAction{5, huge, 4.0, huge, -1.0, {}}); }, 5, -1.0, -1.0},
        {"duplicate far", [&] (const AppState& s) { return apply (s, DuplicateContentAction{5, 1.0e300, false, 0, {}}); }, 100, end - 4.0, 4.0},
    };
    for (const auto& c : cases)
    {
        const auto after = c.edit (state);
        const auto* clip = after.findContent (c.id);
        ASSERT_NE (clip, nullptr) << c.what;
        // Values the case names; on the timeline, always.
        if (c.start >= 0.0)
        {
            EXPECT_DOUBLE_EQ (clip->startBeat, c.start) << c.what;
        }
        if (c.length >= 0.0)
        {
            EXPECT_DOUBLE_EQ (clip->lengthBeats, c.length) << c.what;
        }
        EXPECT_TRUE (clip->startBeat >= 0.0 && clip->lengthBeats > 0.0 && clip->startBeat + clip->lengthBeats <= end)
            << c.what << ": " << clip->startBeat << " + " << clip->lengthBeats;
        EXPECT_TRUE (clip->contentStartOffset >= 0.0 && clip->contentStartOffset <= end) << c.what;
    }
}

TEST (ClipMove, ToAnotherTrackMovesTheListEntryAndToTheSameTrackPutsItLast)
{
    auto state = threeTrackProject();
    addClip (state, 5, 0, 0, 4);
    addClip (state, 6, 0, 4, 4);

    const auto moved = apply (state, MoveContentToTrackAction{5, 2, -1.0, {}});
    EXPECT_EQ (moved.tracks[0].contentIds, std::vector<juce::int64> ({6}));
    EXPECT_EQ (moved.tracks[2].contentIds, std::vector<juce::int64> ({5}));
    EXPECT_EQ (moved.findContent (5)->trackIndex, 2);
    EXPECT_DOUBLE_EQ (moved.findContent (5)->startBeat, 0.0);
    EXPECT_TRUE (moved.isDirty);

    const auto same = apply (state, MoveContentToTrackAction{5, 0, 8.0, {}});
    EXPECT_EQ (same.tracks[0].contentIds, std::vector<juce::int64> ({6, 5}));
}

// ------------------------------------------------------------------ resizing and loops

TEST (ClipResize, ClampsAndMarksTheLengthManual)
{
    auto state = threeTrackProject();
    addClip (state, 5, 0, 2, 4);

    const auto next = apply (state, ResizeContentAction{5, -1.0, 0.1, -2.0, -1.0, {}});
    const auto& clip = *next.findContent (5);
    EXPECT_DOUBLE_EQ (clip.startBeat, 0.0);
    EXPECT_DOUBLE_EQ (clip.lengthBeats, 0.25);
    EXPECT_DOUBLE_EQ (clip.contentStartOffset, 0.0);
    EXPECT_TRUE (clip.lengthIsManual);
}

TEST (ClipResize, LoopLengthKeptSetOrCleared)
{
    struct Row
    {
        double currentLoop, clipLength, requested, expected;
    };
    const Row rows[] = {
        {2.0, 8.0, -1.0, 2.0},                                     // negative keeps
        {2.0, 8.0, std::numeric_limits<double>::quiet_NaN(), 2.0}, // so does NaN
        {2.0, 2.0, -1.0, 0.0},                                     // kept only while longer than one loop
        {2.0, 8.0, 0.03, 0.0},                                     // too short clears
        {0.0, 8.0, 1.0, 1.0},                                      // long enough sets
        {0.0, 8.0, 8.0, 0.0},                                      // not shorter than the clip
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.requested);
        auto state = threeTrackProject();
        addClip (state, 5, 0, 0, 8).loopLengthBeats = row.currentLoop;
        const auto next = apply (state, ResizeContentAction{5, 0.0, row.clipLength, 0.0, row.requested, {}});
        EXPECT_DOUBLE_EQ (next.findContent (5)->loopLengthBeats, row.expected);
    }
}

TEST (ClipResize, ShorteningANoteClipDropsClipAutomationPastTheNewEnd)
{
    auto state = threeTrackProject();
    AutomationLane lane;
    lane.parameterId = "volume";
    for (const auto beat : {1.0, 4.0000000005, 4.5, 7.0})
        lane.points.push_back ({beat, 0.5f, 0.0f, AutomationPoint::curveShape});
    addClip (state, 5, 0, 0, 8).clipAutomationData = automationLanesToVar ({lane});

    const auto next = apply (state, ResizeContentAction{5, 0.0, 4.0, 0.0, -1.0, {}});
    const auto lanes = automationLanesFromVar (next.findContent (5)->clipAutomationData);
    ASSERT_EQ (lanes.size(), 1u);
    ASSERT_EQ (lanes[0].points.size(), 2u);
    EXPECT_DOUBLE_EQ (lanes[0].points[1].beatPosition, 4.0000000005);

    // Growing drops nothing.
    const auto shrunk = apply (state, ResizeContentAction{5, 0.0, 2.0, 0.0, -1.0, {}});
    const auto regrown = apply (shrunk, ResizeContentAction{5, 0.0, 8.0, 0.0, -1.0, {}});
    EXPECT_EQ (automationLanesFromVar (regrown.findContent (5)->clipAutomationData)[0].points.size(), 1u);
}

TEST (ClipLoop, TooShortOrNotAllowedGivesNoLoop)
{
    auto state = threeTrackProject();
    addClip (state, 5, 0, 0, 8).loopLengthBeats = 2.0;

    const auto tooShort = *apply (state, SetContentLoopAction{5, 0.05, true, {}}).findContent (5);
    EXPECT_DOUBLE_EQ (tooShort.loopLengthBeats, 0.0);
    EXPECT_FALSE (tooShort.loopDisabled);

    const auto off = *apply (state, SetContentLoopAction{5, 4.0, false, {}}).findContent (5);
    EXPECT_DOUBLE_EQ (off.loopLengthBeats, 0.0);
    EXPECT_TRUE (off.loopDisabled);

    const auto on = apply (state, SetContentLoopAction{5, 4.0, true, {}});
    EXPECT_DOUBLE_EQ (on.findContent (5)->loopLengthBeats, 4.0);
    EXPECT_TRUE (on.isDirty);
}

// ------------------------------------------------------------------ generated clips

class GeneratedClipPlacement : public ::testing::Test
{
protected:
    // A bassist (5) and a drummer (6), both following the project, with notes
    // that no generator writes.
    void SetUp() override
    {
        state = threeTrackProject();
        for (const auto& [id, type] : {std::pair{5, 2}, std::pair{6, 1}})
        {
            auto& clip = addClip (state, id, 0, 4.0 * id, 4);
            clip.generatorType = type;
            clip.notesData = stale;
        }
    }

    // What regeneration makes of the clip as the case placed it.
    juce::var regenerated (const AppState& next, juce::int64 id) const
    {
        auto expected = *next.findContent (id);
        regenerateGeneratedContent (expected, id, state, state.project);
        return expected.notesData;
    }

    bool kept (const AppState& next, juce::int64 id) const
    {
        return varDeepEquals (next.findContent (id)->notesData, stale);
    }

    const juce::var stale = json (R"([{"note":1,"start":0.5,"duration":0.5}])");
    AppState state;
};

TEST_F (GeneratedClipPlacement, AMovedBassistFollowsTheHarmonyAtItsNewPlace)
{
    EXPECT_TRUE (kept (apply (state, MoveContentAction{5, 9.0, {}}), 5)); // no harmony yet

    Virodad::HarmonyChordEvent chord;
    chord.beat = 8.0;
    chord.length = 8.0;
    chord.root = 7;
    chord.qualityId = "major";
    state.project.harmonyChordEvents.push_back (chord);

    const auto moved = apply (state, MoveContentAction{5, 9.0, {}});
    EXPECT_FALSE (kept (moved, 5));
    EXPECT_TRUE (varDeepEquals (moved.findContent (5)->notesData, regenerated (moved, 5)));

    const auto toTrack = apply (state, MoveContentToTrackAction{5, 2, 10.0, {}});
    EXPECT_TRUE (varDeepEquals (toTrack.findContent (5)->notesData, regenerated (toTrack, 5)));

    // A drummer does not follow the harmony.
    EXPECT_TRUE (kept (apply (state, MoveContentAction{6, 9.0, {}}), 6));

    // Nor does a bassist that ignores the project.
    state.contents[5].generatorMode = 1;
    EXPECT_TRUE (kept (apply (state, MoveContentAction{5, 9.0, {}}), 5));
}

TEST_F (GeneratedClipPlacement, AResizedGeneratedClipIsRegeneratedAtItsNewSize)
{
    const auto resized = apply (state, ResizeContentAction{6, 24.0, 8.0, 0.0, -1.0, {}});
    EXPECT_FALSE (kept (resized, 6));
    EXPECT_TRUE (varDeepEquals (resized.findContent (6)->notesData, regenerated (resized, 6)));
    EXPECT_DOUBLE_EQ (resized.findContent (6)->lengthBeats, 8.0);

    state.contents[6].generatorMode = 1;
    EXPECT_TRUE (kept (apply (state, ResizeContentAction{6, 24.0, 8.0, 0.0, -1.0, {}}), 6));
}

// ------------------------------------------------------------------ fitting the length

TEST (ClipFit, FitsNotesAudioAndDrumSteps)
{
    auto state = threeTrackProject();
    auto& notes = addClip (state, 1, 0, 0, 2);
    notes.notesData = json (R"([{"note":60,"start":0,"duration":1},{"note":62,"start":5,"duration":1.5}])");
    notes.lengthIsManual = true;
    addClip (state, 2, 1, 0, 1, Type::Sample).sampleLengthSeconds = 3.0;
    addClip (state, 3, 2, 0, 1, Type::Beats).beatsNumSteps = 16;
    auto& flat = addClip (state, 4, 0, 4, 2);
    flat.notesData = json (R"([{"note":60,"start":0,"duration":0}])");

    const auto fit = [&state] (juce::int64 id)
    {
        const auto next = apply (state, ResetContentLengthToAutoAction{id, {}});
        EXPECT_TRUE (next.isDirty);
        EXPECT_FALSE (next.findContent (id)->lengthIsManual);
        return next.findContent (id)->lengthBeats;
    };

    EXPECT_DOUBLE_EQ (fit (1), 7.0);
    EXPECT_DOUBLE_EQ (fit (2), 6.0);
    EXPECT_DOUBLE_EQ (fit (3), 4.0);
    EXPECT_DOUBLE_EQ (fit (4), 2.0); // no note reaches past 0: the length stays
}

// ------------------------------------------------------------------ aliases, names and copies

TEST (ClipAlias, ConvertingFreesOnlyNoteAliases)
{
    auto state = threeTrackProject();
    addClip (state, 1, 0, 0, 4);
    addClip (state, 2, 0, 4, 4, Type::Notes, 1);
    addClip (state, 3, 1, 0, 4, Type::Sample);
    addClip (state, 4, 1, 4, 4, Type::Sample, 3);

    const auto next = apply (state, ConvertAliasContentsAction{{2, 4}, {}});
    EXPECT_EQ (next.findContent (2)->resolvedSourceId(), 2);
    EXPECT_EQ (next.findContent (4)->resolvedSourceId(), 3);
    EXPECT_TRUE (next.isDirty);
}

TEST (ClipRename, RenamesTheWholeGroupAndCutsLongNames)
{
    auto state = threeTrackProject();
    addClip (state, 1, 0, 0, 4);
    addClip (state, 2, 0, 4, 4, Type::Notes, 1);
    addClip (state, 3, 0, 8, 4);

    const auto next = apply (state, RenameContentAction{2, juce::String::repeatedString ("b", 300), {}});
    EXPECT_EQ (next.findContent (1)->name.length(), 256);
    EXPECT_EQ (next.findContent (2)->name, next.findContent (1)->name);
    EXPECT_EQ (next.findContent (3)->name, "Clip 3");
    // The group's source now names itself explicitly.
    EXPECT_EQ (next.findContent (1)->sourceContentId, 1);
    EXPECT_TRUE (next.isDirty);
}

TEST (ClipDuplicate, FollowsTheClipAndCanJoinItsGroup)
{
    auto state = threeTrackProject();
    addClip (state, 1, 0, 0, 4);
    addClip (state, 2, 0, 8, 4, Type::Notes, 1).selected = true;
    state.editorView.selectedContentIds = {2};

    const auto copy = apply (state, DuplicateContentAction{2, 0.0, false, 0, {}});
    const auto& plain = *copy.findContent (100);
    EXPECT_DOUBLE_EQ (plain.startBeat, 12.0);
    EXPECT_EQ (plain.resolvedSourceId(), 100);
    EXPECT_FALSE (plain.selected);
    EXPECT_EQ (copy.nextContentId, 101);
    EXPECT_EQ (copy.tracks[0].contentIds, std::vector<juce::int64> ({1, 2, 100}));
    EXPECT_EQ (copy.editorView.selectedContentIds, std::vector<juce::int64> ({2}));
    EXPECT_TRUE (copy.isDirty);

    const auto alias = apply (state, DuplicateContentAction{2, 2.5, true, 55, {}});
    EXPECT_DOUBLE_EQ (alias.findContent (55)->startBeat, 10.5);
    EXPECT_EQ (alias.findContent (55)->resolvedSourceId(), 1);
    EXPECT_EQ (alias.nextContentId, 100);
}

TEST (ClipClone, TheCloneTakesTheOriginalsPlaceInTheSelection)
{
    auto state = threeTrackProject();
    addClip (state, 1, 0, 0, 4);
    addClip (state, 2, 0, 4, 4);
    state = withSelectedContents (state, {1, 2, 1});

    const auto next = apply (state, DuplicateContentToTrackAction{1, 2, -3.0, true, {}});
    const auto& clone = *next.findContent (100);
    EXPECT_EQ (clone.trackIndex, 2);
    EXPECT_DOUBLE_EQ (clone.startBeat, 0.0);
    EXPECT_EQ (clone.resolvedSourceId(), 1);
    EXPECT_EQ (next.tracks[2].contentIds, std::vector<juce::int64> ({100}));
    EXPECT_EQ (next.editorView.selectedContentIds, std::vector<juce::int64> ({2, 100}));
    EXPECT_FALSE (next.findContent (1)->selected);
    EXPECT_TRUE (clone.selected);
    EXPECT_TRUE (next.isDirty);
}
} // namespace
