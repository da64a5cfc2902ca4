/*
 * Checks that each action kind of the store has a probe, a ready-made sample action, that can be
 * reduced or dispatched without breaking the state's invariants. The fixture gives every probe
 * test a fresh store holding one dispatched clip, whose id is passed to the probes that work on
 * existing content. Probes are built by kind, by index or straight from the factory table, and
 * their action, undo head and note are then inspected. Kinds that must not be dispatched are
 * recognised by a non-null note. The later tests cover the typed dispatch helpers and pin exact
 * results of the fingerprint hash.
 */
#include "store/dispatch/ActionProbes.h"
#include "store/dispatch/FingerprintHash.h"
#include "store/dispatch/TypedDispatch.h"

#include "store/ActionKinds.h"
#include "store/Reducer.h"
#include "store/StateInvariants.h"
#include "store/StateNormalizer.h"
#include "store/StateStore.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace VirodadStore;

// GoogleTest constructs a new fixture for each test, so a test may dispatch into the store or
// empty it without affecting the others.
class ActionProbesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests below address tracks 0 and 1 and move a track to index 2, so the default state
        // needs at least three tracks.
        store.resetState (makeDefaultAppState (3));
        // No clip exists yet, so 0 is passed as the clip id. The probe picks the new content id,
        // which is read back here because later probes need it. A failed assertion in SetUp keeps
        // the test body from running.
        auto created = makeProbeAction<CreateContentAction> (store, 0);
        clipId = std::get<CreateContentAction> (created.action).contentId;
        dispatchCreateContentAction (store, std::get<CreateContentAction> (created.action));
        ASSERT_EQ (store.getState().contents.count (clipId), 1u);
    }

    StateStore store;
    juce::int64 clipId = 0;
};

// Lists the expected exceptions by type, independently of the probes' notes, so that the notes can
// be checked against it.
bool isSkippedKind (int index)
{
    return index == (int)actionKindIndex<NewProjectAction> || index == (int)actionKindIndex<UndoAction> ||
           index == (int)actionKindIndex<RedoAction>;
}

// Joins code and message of each issue, one per line, for the failure output; an empty list gives
// an empty string.
juce::String describe (const std::vector<StateInvariantIssue>& issues)
{
    juce::String text;
    for (const auto& issue : issues)
        text << issue.code << ": " << issue.message << "\n";
    return text;
}

TEST_F (ActionProbesTest, EveryKindProbesItsOwnKindWithCatalogueHeadAndReducesSafely)
{
    // A copy taken once: every kind is reduced from this same state, so one kind's result can't
    // influence the next, and the copy also serves for the final comparison.
    const AppState before = store.getState();

    for (int index = 0; index < probeKindCount; ++index)
    {
        const auto& facts = getActionKindFacts ((std::size_t)index);
        SCOPED_TRACE (std::string (facts.name));

        const auto probe = makeProbeActionAt (index, store, clipId);
        ASSERT_EQ (probe.action.index(), (std::size_t)index);

        const auto& head = getActionUndoInfo (probe.action);
        EXPECT_EQ (head.label, juce::String (std::string (facts.undoLabel)));
        EXPECT_EQ (head.recordsUndo, facts.recordsUndo);
        EXPECT_EQ (head.mergeable, facts.mergeable);
        EXPECT_GT (head.timestampMs, 0);
        // Checked in both directions: a skipped kind without a note fails, and so does a
        // dispatchable kind with one.
        EXPECT_EQ (probe.note != nullptr, isSkippedKind (index));

        // Declared outside the macro because ASSERT_NO_THROW puts its statement in a block of its
        // own, where a variable declared inside would be lost to the checks below.
        AppState after;
        ASSERT_NO_THROW (after = normalizeState (reduce (before, probe.action)));
        const auto issues = validateStateInvariants (after);
        EXPECT_TRUE (issues.empty()) << describe (issues);
    }

    // Building probes changes nothing in the store.
    EXPECT_TRUE (store.getState() == before);
}

// The sweep's walk: every dispatchable probe in turn through one store.
TEST_F (ActionProbesTest, SweepOfAllDispatchableProbesKeepsTheStateSound)
{
    int dispatched = 0;

    for (int index = 0; index < probeKindCount; ++index)
    {
        SCOPED_TRACE (std::string (getActionKindName ((std::size_t)index)));
        // Built inside the loop so that each probe sees the state its predecessors left. The clip
        // may already be gone by then, as deleting it is one of the kinds, and later probes must
        // cope with that.
        const auto probe = makeProbeActionAt (index, store, clipId);
        if (probe.note != nullptr)
            continue;

        ASSERT_NO_THROW (store.dispatch (probe.action));
        ++dispatched;
        const auto issues = validateStateInvariants (store.getState());
        // Stops at the first broken state, since every further dispatch would build on it.
        ASSERT_TRUE (issues.empty()) << describe (issues);
    }

    // With 201 kinds this expects 198 dispatches; the three left out are new project, undo and
    // redo.
    EXPECT_EQ (dispatched, probeKindCount - 3);
}

TEST_F (ActionProbesTest, ContentKindsTakeTheGivenClip)
{
    EXPECT_EQ (std::get<DeleteContentAction> (makeProbeAction<DeleteContentAction> (store, clipId).action).contentId,
               clipId);
    EXPECT_EQ (std::get<SetEditorModeAction> (makeProbeAction<SetEditorModeAction> (store, clipId).action).contentId,
               clipId);

    const auto duplicate =
        std::get<DuplicateContentAction> (makeProbeAction<DuplicateContentAction> (store, clipId).action);
    EXPECT_EQ (duplicate.contentId, clipId);
    // The copy needs an id of its own: not 0, and not yet a key in the store's contents.
    EXPECT_NE (duplicate.newContentId, 0);
    EXPECT_EQ (store.getState().contents.count (duplicate.newContentId), 0u);
}

// Nothing is dispatched between the two probes, so the ids must differ even though the state is
// the same.
TEST_F (ActionProbesTest, FreshIdsDifferBetweenProbes)
{
    const auto first = std::get<AddTrackAction> (makeProbeAction<AddTrackAction> (store, 0).action);
    const auto second = std::get<AddTrackAction> (makeProbeAction<AddTrackAction> (store, 0).action);
    EXPECT_NE (first.trackId, 0);
    EXPECT_NE (first.trackId, second.trackId);
    EXPECT_EQ (first.insertIndex, -1);
    EXPECT_EQ (first.colorIndex, -1);
}

TEST_F (ActionProbesTest, TrackCopyingProbesUseTheFirstTrackOrADefaultOne)
{
    // The id comes from the track at index 0, while the name is replaced by the probe's own.
    const auto replace = std::get<ReplaceTrackStateAction> (makeProbeAction<ReplaceTrackStateAction> (store, 0).action);
    EXPECT_EQ (replace.trackState.trackId, store.getState().tracks[0].trackId);
    EXPECT_EQ (replace.trackState.name, "Replace probe");

    AppState empty = store.getState();
    empty.tracks.clear();
    empty.contents.clear();
    store.resetState (empty);
    // The fallback checks below mean something only if the reset really left the store without
    // tracks.
    ASSERT_TRUE (store.getState().tracks.empty());

    const auto duplicate = std::get<DuplicateTrackAction> (makeProbeAction<DuplicateTrackAction> (store, 0).action);
    EXPECT_EQ (duplicate.trackSnapshot.name, TrackState{}.name);
    EXPECT_EQ (duplicate.trackSnapshot.trackId, 0);

    const auto fallback =
        std::get<ReplaceTrackStateAction> (makeProbeAction<ReplaceTrackStateAction> (store, 0).action);
    EXPECT_EQ (fallback.trackState.name, "Replace probe");
    EXPECT_EQ (fallback.trackState.trackId, 0);
}

TEST_F (ActionProbesTest, TheTableHasOneFactoryPerKindInTheVariantsOrder)
{
    const auto table = buildProbeActionTable();
    // The count is a literal here, so adding a kind fails this test until 201 and the end
    // positions 199 and 200 are updated.
    ASSERT_EQ (table.size(), 201u);
    EXPECT_GE (table.capacity(), 201u);
    const std::pair<int, const char*> ends[] = {{0, "Set BPM"}, {1, "Set master volume"}, {199, "Undo"}, {200, "Redo"}};
    for (const auto& [index, label] : ends)
    {
        // Calls the factory directly, without going through makeProbeActionAt, so a factory in the
        // wrong slot shows up as a wrong variant index or label.
        const auto probe = table[(std::size_t)index](store, clipId);
        EXPECT_EQ (probe.action.index(), (std::size_t)index);
        EXPECT_EQ (getActionUndoInfo (probe.action).label, label) << index;
    }
    EXPECT_TRUE (std::holds_alternative<UndoAction> (table[199](store, clipId).action));
    EXPECT_TRUE (std::holds_alternative<RedoAction> (table[200](store, clipId).action));
}

TEST_F (ActionProbesTest, OutOfRangeIndexGivesANotedUndoProbe)
{
    // One below the range, the first index past its end, and one far beyond.
    for (int index : {-1, probeKindCount, 100000})
    {
        const auto probe = makeProbeActionAt (index, store, clipId);
        EXPECT_TRUE (std::holds_alternative<UndoAction> (probe.action));
        const auto& head = getActionUndoInfo (probe.action);
        EXPECT_EQ (head.label, "Undo");
        EXPECT_FALSE (head.recordsUndo);
        EXPECT_FALSE (head.mergeable);
        ASSERT_NE (probe.note, nullptr);
        // An undo probe built for its own kind carries a different note, so this text tells the
        // two cases apart.
        EXPECT_STREQ (probe.note, "probe index out of range");
    }
}

TEST_F (ActionProbesTest, NotedKindsCarryTheirReasons)
{
    EXPECT_STREQ (makeProbeAction<UndoAction> (store, 0).note, "undo/redo are vetoed during collaboration");
    EXPECT_STREQ (makeProbeAction<RedoAction> (store, 0).note, "undo/redo are vetoed during collaboration");
    const auto newProject = makeProbeAction<NewProjectAction> (store, 0);
    ASSERT_NE (newProject.note, nullptr);
    EXPECT_TRUE (juce::String (newProject.note).startsWith ("vetoed during an active session"));
    EXPECT_EQ (std::get<NewProjectAction> (newProject.action).numTracks, 8);
}

TEST_F (ActionProbesTest, ProbesCarryTheirNonZeroValues)
{
    EXPECT_EQ (std::get<SetTimeSignatureAction> (makeProbeAction<SetTimeSignatureAction> (store, 0).action).beatUnit,
               4);
    EXPECT_EQ (std::get<AddMasterEffectAction> (makeProbeAction<AddMasterEffectAction> (store, 0).action).color,
               juce::Colour (0xff808080));
    EXPECT_EQ (
        std::get<ResizeContentAction> (makeProbeAction<ResizeContentAction> (store, clipId).action).newLoopLengthBeats,
        -1.0);
    EXPECT_EQ (std::get<ReplaceAutomationRangeAction> (makeProbeAction<ReplaceAutomationRangeAction> (store, 0).action)
                   .trackIndex,
               0);

    // New and duplicated tracks go to the end of the list.
    EXPECT_EQ (std::get<AddTrackAction> (makeProbeAction<AddTrackAction> (store, 0).action).insertIndex, -1);
    EXPECT_EQ (std::get<DuplicateTrackAction> (makeProbeAction<DuplicateTrackAction> (store, 0).action).insertIndex,
               -1);

    const auto freeze = std::get<ApplyFreezeResultAction> (makeProbeAction<ApplyFreezeResultAction> (store, 0).action);
    EXPECT_EQ (freeze.freezeFilePath, "X:/this-machine-only/freeze-probe.wav");
    // Exact comparison works for these doubles because 48000 and 12.5 have exact binary forms.
    EXPECT_EQ (freeze.freezeSampleRate, 48000.0);
    EXPECT_EQ (freeze.freezeLengthSeconds, 12.5);
    EXPECT_EQ (freeze.freezeSignature, 12345);
}

// The helpers hand the record over as it is: the caller's head decides the entry.
TEST_F (ActionProbesTest, TypedHelpersDispatchWithTheCallersHead)
{
    SetTrackVolumeAction volume;
    volume.trackIndex = 1;
    volume.volume = 0.25f;
    volume.undo = makeActionUndoInfoFor<SetTrackVolumeAction>();
    dispatchSetTrackVolumeAction (store, volume);
    EXPECT_EQ (store.getState().tracks[1].volume, 0.25f);
    // Entry 0 is the newest label, as each recorded dispatch below shows up there.
    EXPECT_EQ (store.getUndoLabels()[0], "Set track volume");

    MoveTrackAction move;
    move.fromIndex = 0;
    move.toIndex = 2;
    move.undo = makeActionUndoInfoFor<MoveTrackAction>();
    dispatchMoveTrackAction (store, move);
    EXPECT_EQ (store.getUndoLabels()[0], "Move track");

    SetTrackNameAction name;
    name.trackIndex = 0;
    name.name = "Renamed";
    name.undo = makeActionUndoInfoFor<SetTrackNameAction>();
    dispatchTypedAction (store, name);
    EXPECT_EQ (store.getUndoLabels()[0],
               juce::String (std::string (getActionKindFacts (actionKindIndex<SetTrackNameAction>).undoLabel)));

    const auto count = store.getUndoCount();
    SetTrackPanAction pan;
    pan.trackIndex = 0;
    pan.pan = 0.5f;
    // A head that doesn't record undo: the pan still changes, but the undo count must stay as it
    // was.
    pan.undo = makeActionUndoInfo ("Set track pan", false, false);
    dispatchSetTrackPanAction (store, pan);
    EXPECT_EQ (store.getState().tracks[0].pan, 0.5f);
    EXPECT_EQ (store.getUndoCount(), count);
}

TEST (FingerprintHashTest, SignedZeroHashesAlikeAndBitPatternsCount)
{
    // The two zeros compare equal but differ in their sign bit, so hashing the raw bits would
    // separate values that count as the same.
    juce::uint64 positive = 7, negative = 7;
    hashCombineDouble (positive, 0.0);
    hashCombineDouble (negative, -0.0);
    EXPECT_EQ (positive, negative);

    // Converted to 64 unsigned bits, -1 has every bit set, just like ~0, so both calls must mix in
    // the same value.
    juce::uint64 fromSigned = 11, fromUnsigned = 11;
    hashCombine (fromSigned, (juce::int64)-1);
    hashCombine (fromUnsigned, ~(juce::uint64)0);
    EXPECT_EQ (fromSigned, fromUnsigned);

    juce::uint64 one = 0, two = 0;
    hashCombine (one, 1);
    hashCombine (two, 2);
    EXPECT_NE (one, two);
}

// Known values: FNV-1a 64 over the value's eight bytes, lowest first, added to
// 0x9e3779b97f4a7c15 and the shifted seed, then xored into the seed (worked
// out apart from this code).
TEST (FingerprintHashTest, KnownValues)
{
    // For the first row, eight zero bytes give the FNV value 0xa8c7f832281a39c5. Adding the
    // constant wraps past 64 bits to 0x46ff71eba764b5da, and a zero seed changes nothing further.
    // The fourth row's value has eight different bytes, so a changed byte order alters the result.
    const struct
    {
        juce::uint64 seed;
        juce::uint64 value;
        juce::uint64 expected;
    } cases[] = {
        {0, 0, 0x46ff71eba764b5daull},
        {0, 1, 0x2804aae29c756bb9ull},
        {0, ~(juce::uint64)0, 0x2b2c94457bee0452ull},
        {7, 0x0123456789abcdefull, 0xd622b8ecc6c09a2cull},
        {0x2804aae29c756bb9ull, 2, 0xb82449bf1dcef8f3ull}, // a second combine after {0, 1}
    };
    for (const auto& c : cases)
    {
        // hashCombine updates its seed in place, so a copy is used and the message can still print
        // the starting value.
        auto seed = c.seed;
        hashCombine (seed, c.value);
        EXPECT_EQ (seed, c.expected) << std::hex << c.seed << " " << c.value;
    }

    juce::uint64 fromDouble = 0;
    hashCombineDouble (fromDouble, 1.5); // bits 0x3ff8000000000000
    EXPECT_EQ (fromDouble, 0x48cd62eba8ecf895ull);
}
} // namespace
