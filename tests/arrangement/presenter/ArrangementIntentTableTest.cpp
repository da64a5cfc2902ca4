/*
 * Sends arrangement intents through the presenter and checks what comes out: actions dispatched to
 * the store, undo entries, the resulting state and calls to the shell's services. Most tests build
 * a fresh Harness and read its two logs, dispatched for actions and calls for services; a log is
 * cleared after the preparation wherever the preparation could have filled it. The service tests
 * build their own engine, store and presenter instead, so that they decide which callbacks are
 * set. Where batches are tested, begin and end must pair up, because the presenter counts its own
 * nesting depth and closes the store's transaction only when that depth returns to zero.
 */
#include "arrangement/presenter/ArrangementFlags.h"
#include "arrangement/presenter/PresenterHarness.h"

#include <gtest/gtest.h>

using namespace Virodad::Arrangement;
using ArrangementTest::Harness;

namespace
{
// How an intent's action relates to the undo history. The table loop derives both expected flags
// from it: recordsUndo holds for undoable and merging, mergeable for merging alone, and silent has
// neither.
enum Kind
{
    undoable,
    merging,
    silent
};

// One intent with the action it must produce. The intent is made by a function rather than stored,
// because some rows need a live harness to look up a track id or to add clips first.
struct Row
{
    const char* name;
    // Runs before the loop clears the dispatch log, so anything it adds or sends as preparation
    // does not count against the single action expected.
    std::function<ArrangementIntent (Harness&)> make;
    const char* label;
    Kind kind;
    // Asked about the state after the intent was sent. An empty function means the row checks only
    // the action's label and flags.
    std::function<bool (const VirodadStore::AppState&)> changed;
};

// Holds every row to the same contract: one intent gives exactly one action, with the row's label
// and undo flags. A new intent of this simple kind needs only a new row.
TEST (ArrangementIntentTable, EachIntentDispatchesItsActionWithLabelAndUndoFlags)
{
    // Where a row sends 0 as the track id, the index alone picks the track. The fractions compared
    // here, such as 0.25 and -0.5, are exact in binary, so the predicates can use == without a
    // tolerance.
    const std::vector<Row> rows{
        {"solo", [] (Harness& h) { return ToggleTrackSoloIntent{2, true, h.trackId (2)}; }, "Toggle solo", undoable,
         [] (auto& s) { return s.tracks[2].solo; }},
        {"mute", [] (Harness&) { return ToggleTrackMuteIntent{1, true, 0}; }, "Toggle mute", undoable,
         [] (auto& s) { return s.tracks[1].mute; }},
        {"monitor", [] (Harness&) { return ToggleTrackMonitorIntent{3, true, 0}; }, "Toggle monitor", undoable,
         [] (auto& s) { return s.tracks[3].monitor; }},
        {"volume", [] (Harness&) { return SetTrackVolumeIntent{0, 0.25f, 0}; }, "Set track volume", merging,
         [] (auto& s) { return s.tracks[0].volume == 0.25f; }},
        {"pan", [] (Harness&) { return SetTrackPanIntent{0, -0.5f, 0}; }, "Set track pan", merging,
         [] (auto& s) { return s.tracks[0].pan == -0.5f; }},
        {"arm", [] (Harness&) { return SetTrackArmedIntent{2, true, 0, true}; }, "Arm track", undoable,
         [] (auto& s) { return s.tracks[2].armed; }},
        {"master volume", [] (Harness&) { return SetMasterVolumeIntent{0.5f}; }, "Set master volume", merging,
         [] (auto& s) { return s.project.masterVolume == 0.5f; }},
        {"master pan", [] (Harness&) { return SetMasterPanIntent{0.5f}; }, "Set master pan", merging,
         [] (auto& s) { return s.project.masterPan == 0.5f; }},
        {"rename", [] (Harness&) { return SetTrackNameIntent{1, "Bass", 0}; }, "Rename track", undoable,
         [] (auto& s) { return s.tracks[1].name == "Bass"; }},
        {"icon", [] (Harness&) { return SetTrackIconIntent{1, "drum.png", 0}; }, "Set track icon", undoable,
         [] (auto& s) { return s.tracks[1].iconFileName == "drum.png"; }},
        {"collapse", [] (Harness&) { return SetTrackCollapsedIntent{2, true, 0}; }, "Collapse track", silent,
         [] (auto& s) { return s.tracks[2].collapsed; }},
        {"height", [] (Harness&) { return SetTrackHeightIntent{1, 140, 0, 0, 0}; }, "Set track height", silent,
         [] (auto& s) { return s.tracks[1].height == 140; }},
        {"master height", [] (Harness&) { return SetTrackHeightIntent{-1, 120, 0, 7, 7}; }, "Set track height", silent,
         [] (auto& s) { return s.project.masterHeight == 120; }},
        {"type filter", [] (Harness&) { return SetTrackTypeFilterIntent{3}; }, "Set track type filter", silent,
         [] (auto& s) { return s.project.trackTypeFilter == 3; }},
        {"master collapse", [] (Harness&) { return SetMasterCollapsedIntent{false}; }, "Collapse master", silent,
         [] (auto& s) { return ! s.project.masterCollapsed; }},
        {"grid snap", [] (Harness&) { return SetGridSnapIntent{0.5}; }, "Set grid snap", silent,
         [] (auto& s) { return s.editorView.gridSnapBeats == 0.5; }},
        {"song bounds", [] (Harness&) { return SetSongBoundsIntent{4.0, 64.0}; }, "Set song bounds", undoable,
         [] (auto& s) { return s.project.songEndBeat == 64.0; }},
        {"meter", [] (Harness&) { return EditTimeSignatureChangesIntent{{{0, 4, 4, 0}, {4, 3, 4, 0}}}; },
         "Edit time-signature changes", undoable, [] (auto& s) { return s.project.meterPoints.size() == 2; }},
        {"tempo",
         [] (Harness&) { return EditTempoAutomationIntent{{{0.0, 120.0, true, 0.0f, false}, {8.0, 90.0, false, 0.0f, false}}}; },
         "Edit tempo automation", undoable, [] (auto& s) { return s.project.tempoPoints.size() == 2; }},
        {"markers", [] (Harness&) { return EditMarkersIntent{{{8.0, "Chorus", "", 0}}}; }, "Edit markers", undoable,
         [] (auto& s) { return s.project.markers.size() == 1 && s.project.markers[0].name == "Chorus"; }},
        {"chords",
         [] (Harness&)
         {
             Virodad::HarmonyChordEvent c;
             c.beat = 4.0;
             c.length = 4.0;
             c.root = 9;
             c.qualityId = "min7";
             return EditHarmonyChordsIntent{{c}};
         },
         "Edit harmony chords", undoable, [] (auto& s) { return s.project.harmonyChordEvents.size() == 1; }},
        {"scales",
         [] (Harness&)
         {
             Virodad::HarmonyScaleEvent e;
             e.beat = 16.0;
             e.root = 2;
             e.scaleId = "dorian";
             return EditHarmonyScaleChangesIntent{{e}};
         },
         "Edit harmony scale changes", undoable, [] (auto& s) { return ! s.project.harmonyScaleEvents.empty(); }},
        {"add point", [] (Harness&) { return AddAutomationPointIntent{1, "volume", 2.0, 0.75f}; }, "Add automation point",
         undoable, [] (auto& s) { return ! s.tracks[1].automationLanes.empty(); }},
        {"master point", [] (Harness&) { return AddAutomationPointIntent{-1, "master:volume", 1.0, 0.5f}; },
         "Add automation point", undoable, [] (auto& s) { return ! s.project.masterAutomationLanes.empty(); }},
        {"lane on", [] (Harness&) { return ToggleAutomationLaneIntent{2, "pan"}; }, "Toggle automation lane", undoable,
         [] (auto& s) { return ! s.tracks[2].automationLanes.empty() && s.tracks[2].automationLanes[0].enabled; }},
        {"seek", [] (Harness&) { return SeekIntent{3.0}; }, "Seek", silent,
         [] (auto& s) { return s.transport.positionBeats == 3.0; }},
        {"select clips",
         [] (Harness& h)
         {
             // Two clips exist but only the first is named in the intent, so a selection of one
             // shows that the ids were followed and not simply all clips taken.
             const auto a = h.addClip (0, 0, 0.0, 4.0);
             h.addClip (1, 0, 0.0, 4.0);
             return SelectClipsIntent{{a}};
         },
         "Select clips", silent, [] (auto& s) { return s.editorView.selectedContentIds.size() == 1; }},
        {"copy",
         [] (Harness& h)
         {
             // The copy intent carries no ids and works on the current selection, so the clip has
             // to be selected first. That selection dispatches an action of its own, which the
             // loop clears before it sends the copy.
             const auto a = h.addClip (0, 0, 0.0, 4.0);
             h.send (SelectClipsIntent{{a}});
             return CopyClipsIntent{};
         },
         "Copy", undoable, [] (auto& s) { return s.editorView.clipboardContents.size() == 1; }},
    };

    for (const auto& row : rows)
    {
        // All rows share the same assertions, so the row's name is what tells a failing one from
        // the others.
        SCOPED_TRACE (row.name);
        // A new harness for each row keeps one row's state, selection and undo history out of the
        // next.
        Harness h;
        // Must come before the clear below: the copy row already sends an intent in here, and its
        // action would otherwise make the count two.
        const auto intent = row.make (h);
        h.dispatched.clear();
        h.send (intent);
        // Stops the test here when the count is wrong, since the lines below read element 0.
        ASSERT_EQ (h.dispatched.size(), 1u);
        EXPECT_EQ (h.dispatched[0].label, row.label);
        // For example, "volume" is merging and expects true and true, "solo" is undoable and
        // expects true and false, and "seek" is silent and expects false twice.
        EXPECT_EQ (h.dispatched[0].recordsUndo, row.kind != silent);
        EXPECT_EQ (h.dispatched[0].mergeable, row.kind == merging);
        // Calling an empty std::function throws, so a row without a predicate has to be skipped.
        if (row.changed)
        {
            EXPECT_TRUE (row.changed (h.state()));
        }
    }
}

// An intent names its track twice, by index and by id, and the id decides when it matches a track.
// An index can go stale when tracks are added or removed before the intent is handled.
TEST (ArrangementIntentTable, AnIdThatNamesATrackWinsOverAStaleIndex)
{
    Harness h;
    // Index 0 and the id of the track at index 2 disagree on purpose, so the name shows which of
    // the two was followed.
    h.send (SetTrackNameIntent{0, "Keys", h.trackId (2)});
    EXPECT_EQ (h.state().tracks[2].name, "Keys");
    // Default names count from 1 while indices count from 0, so the untouched track at index 0 is
    // still "Track 1".
    EXPECT_EQ (h.state().tracks[0].name, "Track 1");

    // An id that names no track leaves the index as sent.
    h.send (SetTrackNameIntent{1, "Pads", 999999});
    EXPECT_EQ (h.state().tracks[1].name, "Pads");
}

// An index outside 0 to 127 is dropped before anything reaches the store. The value -1 is among
// them because it stands for the master in some other intents, such as the track height, but not
// in these four.
TEST (ArrangementIntentTable, IndicesOutsideTheSlotsAreDropped)
{
    // 128 is the first value past the last slot; the two negatives cover the master's index and
    // one with no meaning at all.
    for (int index : {128, -5, -1})
    {
        SCOPED_TRACE (index);
        Harness h;
        h.dispatched.clear();
        h.send (ToggleTrackMuteIntent{index, true, 0});
        h.send (SetTrackVolumeIntent{index, 0.1f, 0});
        h.send (SetTrackNameIntent{index, "x", 0});
        h.send (SetTrackCollapsedIntent{index, true, 0});
        EXPECT_TRUE (h.dispatched.empty());
    }
}

// A clip intent gives both a track and a clip, and it acts only when the clip is on that track.
// The clip here is on track 1 while the three intents claim tracks 2, 0 and 3.
TEST (ArrangementIntentTable, AClipIntentForAClipNotOnThatTrackDoesNothing)
{
    Harness h;
    const auto clip = h.addClip (1, 0, 0.0, 4.0);
    // Drops whatever adding the clip has logged, so the check below sees the three intents alone.
    h.dispatched.clear();
    h.send (MoveClipIntent{2, clip, 2, 8.0}); // the clip lives on track 1
    h.send (FitClipLengthIntent{0, clip});
    h.send (DeleteClipIntent{3, clip});
    EXPECT_TRUE (h.dispatched.empty());
    // The calls log is not cleared in this test, so this also relies on the harness setup and
    // addClip making no service call.
    EXPECT_TRUE (h.calls.empty());
}

// Only the outermost end closes the store's transaction and runs the crossfade pass. The depth
// goes 1, 2, 1, 0 over the four batch intents.
TEST (ArrangementBatches, NestedBatchesGiveOneEntryWithTheOuterLabelAndOneCrossfadePass)
{
    // This switch lives outside the harness, so a test that depends on crossfades sets it for
    // itself instead of relying on what ran before.
    Virodad::clipAutoCrossfadeEnabled = true;
    Harness h;
    const auto clip = h.addClip (0, 0, 0.0, 4.0);
    // Taken after the clip was added, so an undo entry from the setup cannot be mistaken for the
    // batch's.
    const auto undoBefore = h.store.getUndoCount();

    h.send (BeginBatchIntent{"Move clips"});
    h.send (BeginBatchIntent{"Inner"});
    h.send (MoveClipIntent{0, clip, 0, 2.0});
    h.send (ToggleTrackMuteIntent{1, true, 0});
    h.send (EndBatchIntent{});
    // The inner end has only lowered the depth from 2 to 1. A pass here would work on clips that
    // the rest of the outer batch may still move.
    EXPECT_EQ (h.presenter->getCrossfadePassCount(), 0);
    EXPECT_EQ (h.presenter->getTransactionDepth(), 1);
    h.send (EndBatchIntent{});

    EXPECT_EQ (h.presenter->getTransactionDepth(), 0);
    EXPECT_EQ (h.presenter->getCrossfadePassCount(), 1);
    EXPECT_FALSE (h.store.isInTransaction());
    // The move and the mute are two separate undoable changes, yet the batch folds them into one
    // entry.
    EXPECT_EQ (h.store.getUndoCount(), undoBefore + 1);
    // Element 0 is the newest entry. It carries the outer label, and "Inner" never shows up as the
    // name of the step.
    EXPECT_EQ (h.store.getUndoLabels()[0], "Move clips");
    EXPECT_EQ (h.state().findContent (clip)->startBeat, 2.0);
}

// Sample clips dragged into and out of an overlap: the automatic fades come
// and go, a fade the user set by hand stays as it was set.
TEST (ArrangementCrossfades, AHandSetFadeSurvivesAnOverlapAndTheOtherClipStillFades)
{
    // Without the switch no automatic fade would appear, and the check on the second clip would
    // fail.
    Virodad::clipAutoCrossfadeEnabled = true;
    Harness h;
    // Both are samples on track 1, covering beats 0 to 4 and 6 to 10. They start with a gap
    // between them, so no fade exists before the move.
    const auto a = h.addClip (1, 1, 0.0, 4.0);
    const auto b = h.addClip (1, 1, 6.0, 4.0);
    // Dispatched straight to the store to stand in for the user's own edit. The fade is told from
    // an automatic one by fadeOutIsAuto, which is false.
    VirodadStore::SetContentFadesAction byHand;
    byHand.contentId = a;
    byHand.fadeOutBeats = 0.25;
    byHand.undo = VirodadStore::makeActionUndoInfo ("Adjust clip fades", true, false);
    h.store.dispatch (byHand);

    // The second clip now covers 3 to 7 and overlaps the first from 3 to 4, so its automatic
    // fade-in is 1 beat. The first keeps its 0.25 instead of taking the matching 1-beat fade-out.
    h.send (MoveClipIntent{1, b, 1, 3.0});
    const auto* first = h.state().findContent (a);
    const auto* second = h.state().findContent (b);
    // Both lookups can give null, and the lines below dereference the pointers, so the test has to
    // stop here if a clip is gone.
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // If the move itself failed there would be no overlap, and the fade checks below would say
    // nothing about crossfades.
    ASSERT_EQ (second->startBeat, 3.0);
    EXPECT_EQ (first->fadeOutBeats, 0.25);
    EXPECT_FALSE (first->fadeOutIsAuto);
    EXPECT_EQ (second->fadeInBeats, 1.0);
    EXPECT_TRUE (second->fadeInIsAuto);

    // Back to the gap. The automatic fade goes to 0 and loses its automatic mark, while the fade
    // set by hand is left alone again.
    h.send (MoveClipIntent{1, b, 1, 6.0});
    // Looked up anew, because the pointers above were taken from the state before this move.
    EXPECT_EQ (h.state().findContent (a)->fadeOutBeats, 0.25);
    EXPECT_EQ (h.state().findContent (b)->fadeInBeats, 0.0);
    EXPECT_FALSE (h.state().findContent (b)->fadeInIsAuto);
}

// An end without a begin must not take the depth below zero, or the next begin would only bring it
// back to 0 and that batch would never count as open.
TEST (ArrangementBatches, AnOrphanEndBatchLeavesTheDepthAndTheStoreAlone)
{
    Harness h;
    h.send (EndBatchIntent{});
    EXPECT_EQ (h.presenter->getTransactionDepth(), 0);
    EXPECT_EQ (h.presenter->getCrossfadePassCount(), 0);
    EXPECT_FALSE (h.store.isInTransaction());

    // One begin and two ends: two closes asked for, one pass.
    h.send (BeginBatchIntent{"Solo tracks"});
    h.send (ToggleTrackSoloIntent{0, true, 0});
    h.send (EndBatchIntent{});
    h.send (EndBatchIntent{});
    // The first end brought the depth to 0 and closed the transaction. The second found nothing
    // open and was ignored, so the entry and its label are as the first one left them.
    EXPECT_FALSE (h.store.isInTransaction());
    EXPECT_EQ (h.store.getUndoLabels()[0], "Solo tracks");
}

// One intent sets the range, turns looping on and moves the playhead to the loop's start. All of
// that has to come back with a single undo.
TEST (ArrangementTimeline, ALoopRangeSwitchesTheLoopOnAndMovesThePlayheadInOneEntry)
{
    Harness h;
    const auto undoBefore = h.store.getUndoCount();
    h.send (SetLoopRangeIntent{4.0, 8.0});
    EXPECT_TRUE (h.state().project.isLoopingEnabled);
    EXPECT_EQ (h.state().project.loopStartBeat, 4.0);
    EXPECT_EQ (h.state().project.loopEndBeat, 8.0);
    // The playhead lands on 4.0, the start of the range just set.
    EXPECT_EQ (h.state().transport.positionBeats, 4.0);
    EXPECT_EQ (h.store.getUndoCount(), undoBefore + 1);
    EXPECT_EQ (h.store.getUndoLabels()[0], "Set loop range");

    // A degenerate range with a non-negative start keeps the switch; a negative start clears it.
    h.send (SetLoopRangeIntent{8.0, 8.0});
    EXPECT_TRUE (h.state().project.isLoopingEnabled);
    h.send (SetLoopRangeIntent{-1.0, -1.0});
    EXPECT_FALSE (h.state().project.isLoopingEnabled);
}

// While recording, a seek changes nothing and dispatches nothing; the user gets a status message
// instead.
TEST (ArrangementTimeline, SeekingWhileRecordingOnlyTellsTheUser)
{
    Harness h;
    VirodadStore::StartRecordingAction start;
    start.undo = VirodadStore::makeActionUndoInfo ("Record", false, false);
    h.store.dispatch (start);
    // The refusal depends on this. Outside recording the same intent moves the playhead, as the
    // "seek" row of the table shows.
    ASSERT_TRUE (h.state().transport.recording);
    // The start action itself has just been dispatched, so the log is emptied before the seek is
    // measured.
    h.dispatched.clear();
    h.send (SeekIntent{12.0});
    EXPECT_EQ (h.state().transport.positionBeats, 0.0);
    EXPECT_TRUE (h.dispatched.empty());
    // back() on an empty vector is undefined, so the test must stop here when no call was logged.
    ASSERT_FALSE (h.calls.empty());
    EXPECT_EQ (h.calls.back(), "status Stop recording to move the playhead");
}

// Repeats are dropped and the rest are removed from the highest index down: {3, 1, 3} becomes 3,
// then 1, which leaves three of the five tracks. Going upwards would shift the later ones, so that
// after removing 1 the old track 3 would sit at index 2.
TEST (ArrangementTracks, RemoveTracksSortsAndDropsRepeats)
{
    Harness h (5);
    h.send (RemoveTracksIntent{{3, 1, 3}, {}});
    EXPECT_EQ (h.state().tracks.size(), 3u);
    // The order of the calls is part of the check, and index 3 appears once although it was sent
    // twice.
    EXPECT_EQ (h.calls, (std::vector<std::string>{"beforeTrackRemoved 3", "beforeTrackRemoved 1"}));
    EXPECT_EQ (h.store.getUndoLabels()[0], "Remove tracks");
}

// Adding a track may dispatch several actions, yet it is one undo entry. A type value that is not
// known falls back to an audio track and is not armed.
TEST (ArrangementTracks, AddTrackOfAnUnknownTypeAddsAnUnarmedAudioTrackInOneEntry)
{
    Harness h (2);
    const auto undoBefore = h.store.getUndoCount();
    h.dispatched.clear();
    h.send (AddTrackIntent{2, 7});
    ASSERT_EQ (h.state().tracks.size(), 3u);
    EXPECT_EQ (h.state().tracks[2].type, VirodadStore::TrackState::Type::Audio);
    // Checks the actions as well as the outcome: no arming may be dispatched at all on this path.
    for (const auto& d : h.dispatched)
        EXPECT_NE (d.label, "Arm track");
    EXPECT_EQ (h.store.getUndoCount(), undoBefore + 1);

    // Type 2, in contrast, is armed at once and gets its first content, still under the one label
    // "Add track".
    h.send (AddTrackIntent{3, 2});
    ASSERT_EQ (h.state().tracks.size(), 4u);
    EXPECT_TRUE (h.state().tracks[3].armed);
    EXPECT_EQ (h.state().tracks[3].contentIds.size(), 1u); // the first pattern
    EXPECT_EQ (h.store.getUndoLabels()[0], "Add track");
}

// The master and the tracks share one selection on screen, so the master is deselected before
// anything else is called. Selecting is not an undo step.
TEST (ArrangementTracks, SelectTracksClearsTheMasterSelectionFirstAndIsSilent)
{
    Harness h;
    h.send (SelectTracksIntent{2, {1, 2}});
    ASSERT_FALSE (h.calls.empty());
    EXPECT_EQ (h.calls.front(), "setMasterSelected 0");
    // Nothing was cleared before the send, so this also relies on a new harness having an empty
    // action log.
    ASSERT_EQ (h.dispatched.size(), 1u);
    EXPECT_FALSE (h.dispatched[0].recordsUndo);
}
} // namespace

namespace
{
// The presenter closes only what it has opened itself. Its own depth is 0 here, although the store
// reports an open transaction, so the end is ignored and the outside owner can still close it.
TEST (ArrangementBatches, AnOrphanEndLeavesATransactionSomeoneElseOpenedAlone)
{
    Harness h;
    h.store.beginTransaction ("Outside gesture");
    h.send (EndBatchIntent{});
    EXPECT_TRUE (h.store.isInTransaction());
    h.store.endTransaction();
    EXPECT_FALSE (h.store.isInTransaction());
}
} // namespace

// A shell that lends no services: every gesture that needs one is lost, none
// ends the program.
TEST (ArrangementServices, IntentsNeedingUnsetServicesDoNothing)
{
    using namespace Virodad::Arrangement;
    // Only the engine and the store are handed over, so every service callback stays unset. An
    // intent that called one without checking it first could throw, which the loop reports as a
    // failure.
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    store.replaceState (VirodadStore::makeDefaultAppState (3), true);
    Virodad::ArrangementPresenter presenter ({engine, store});
    const ArrangementIntent intents[] = {ShowTrackInRackIntent {1, 0}, SelectTrackIntent {0, 0}, SelectMasterIntent {},
                                         ShowMasterRackIntent {}, ToggleMasterMuteIntent {},
                                         ShowMidiInputMenuIntent {0, {}, 0}, ShowAddTrackDialogIntent {},
                                         ShowTrackColourPickerIntent {2, {}, 0}};
    for (const auto& intent : intents)
        EXPECT_NO_THROW (presenter.handleIntent (intent));
    // None of these intents may fall back to changing the tracks when its service is not there.
    EXPECT_EQ (store.getState().tracks.size(), 3u);
}

// A header's lane choices go to the shell's services unchanged: hiding all of a
// track's or the master's lanes, and a clip row, which only a track has.
TEST (ArrangementServices, HeaderLaneChoicesReachTheirServices)
{
    using namespace Virodad::Arrangement;
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    store.replaceState (VirodadStore::makeDefaultAppState (3), true);
    // The callbacks capture this by reference, so it is declared before the presenter and outlives
    // it.
    std::vector<std::string> calls;
    // Kept as a named variable so that callbacks can be set before the whole set is moved into the
    // presenter.
    Virodad::ArrangementPresenter::Dependencies deps{engine, store};
    deps.toggleAutomationLanes = [&calls] (int t, bool shown)
    { calls.push_back ("lanes " + std::to_string (t) + (shown ? " shown" : " hidden")); };
    deps.showClipAutomationLane = [&calls] (int t, const juce::String& id)
    { calls.push_back ("clip " + std::to_string (t) + " " + id.toStdString()); };
    deps.toggleClipAutomationLane = [&calls] (int t, const juce::String& id)
    { calls.push_back ("toggle clip " + std::to_string (t) + " " + id.toStdString()); };
    Virodad::ArrangementPresenter presenter (std::move (deps));
    // Index -1, the master, is accepted for showing or hiding all lanes but not for a clip lane.
    // 127 is the last slot and passes even though the state lists only three tracks, while 128 is
    // dropped.
    const ArrangementIntent intents[] = {
        ToggleTrackAutomationLanesIntent{2, false}, ToggleTrackAutomationLanesIntent{-1, false},
        ShowClipAutomationLaneIntent{1, "instrument:cutoff"}, ShowClipAutomationLaneIntent{127, "effect:0:mix"},
        ShowClipAutomationLaneIntent{-1, "instrument:cutoff"}, ShowClipAutomationLaneIntent{128, "instrument:cutoff"},
        ShowClipAutomationLaneIntent{0, ""},
        ToggleClipAutomationLaneIntent{2, "instrument:cutoff"}, ToggleClipAutomationLaneIntent{-1, "instrument:cutoff"},
        ToggleClipAutomationLaneIntent{128, "instrument:cutoff"}, ToggleClipAutomationLaneIntent{0, ""}};
    for (const auto& intent : intents)
        presenter.handleIntent (intent);
    // Five of the eleven intents get through, in the order they were sent and with their arguments
    // unchanged.
    EXPECT_EQ (calls, (std::vector<std::string>{"lanes 2 hidden", "lanes -1 hidden", "clip 1 instrument:cutoff",
                                                "clip 127 effect:0:mix", "toggle clip 2 instrument:cutoff"}));
}

// A bounce keeps its intent's flag: in place, or onto a new track.
TEST (ArrangementServices, ABounceReachesTheShellInPlaceOrOntoANewTrack)
{
    using namespace Virodad::Arrangement;
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    store.replaceState (VirodadStore::makeDefaultAppState (3), true);
    std::vector<std::string> calls;
    Virodad::ArrangementPresenter::Dependencies deps{engine, store};
    deps.bounceTrack = [&calls] (int t, bool inPlace)
    { calls.push_back ("bounce " + std::to_string (t) + (inPlace ? " in place" : " new track")); };
    Virodad::ArrangementPresenter presenter (std::move (deps));
    presenter.handleIntent (BounceTrackIntent{2, true});
    presenter.handleIntent (BounceTrackIntent{1, false});
    // The flag is left out here, and the expected call shows that it then means in place.
    presenter.handleIntent (BounceTrackIntent{0});
    EXPECT_EQ (calls, (std::vector<std::string>{"bounce 2 in place", "bounce 1 new track", "bounce 0 in place"}));
}

namespace
{
// The lane services of a track or the master (-1) are asked only for an index of the engine's slots.
TEST (ArrangementServices, TrackLaneServicesTakeOnlyTheMasterAndTheTrackSlots)
{
    using namespace Virodad::Arrangement;
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    store.replaceState (VirodadStore::makeDefaultAppState (3), true);
    std::vector<std::string> calls;
    Virodad::ArrangementPresenter::Dependencies deps{engine, store};
    deps.toggleAutomationLanes = [&calls] (int t, bool) { calls.push_back ("lanes " + std::to_string (t)); };
    deps.showAutomationLane = [&calls] (int t, const juce::String& id)
    { calls.push_back ("show " + std::to_string (t) + " " + id.toStdString()); };
    Virodad::ArrangementPresenter presenter (std::move (deps));
    // Three indices pass or fail at the edges: 127 is the last slot, 128 is one past it, and -1 is
    // the master, with anything below that refused.
    const ArrangementIntent intents[] = {ToggleTrackAutomationLanesIntent{127, true}, ToggleTrackAutomationLanesIntent{128, true},
                                         ToggleTrackAutomationLanesIntent{-2, true}, ShowAutomationLaneIntent{-1, "volume"},
                                         ShowAutomationLaneIntent{128, "volume"}, ShowAutomationLaneIntent{-5, "pan"}};
    for (const auto& intent : intents)
        presenter.handleIntent (intent);
    // Only the first and the fourth intent arrive. The other four name neither a slot nor the
    // master.
    EXPECT_EQ (calls, (std::vector<std::string>{"lanes 127", "show -1 volume"}));
}
} // namespace

// A row that names no track slot (a stale header past the last slot, a broken
// id) reaches none of the shell's track services.
TEST (ArrangementServices, TrackServicesIgnoreAnIndexOutsideTheTrackSlots)
{
    using namespace Virodad::Arrangement;
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    store.replaceState (VirodadStore::makeDefaultAppState (3), true);
    std::vector<std::string> calls;
    // Builds a logger that fits callbacks of any parameter list, since the inner lambda takes
    // whatever it is given and ignores it. The name is captured by value because the logger lives
    // on after this call returns; the shared log is captured by reference.
    auto log = [&calls] (std::string name) { return [&calls, name] (auto&&...) { calls.push_back (name); }; };
    Virodad::ArrangementPresenter::Dependencies deps{engine, store};
    deps.selectTrack = log ("selectTrack");
    deps.showRackTab = log ("showRackTab");
    deps.showMidiInputMenu = log ("showMidiInputMenu");
    deps.showAudioInputMenu = log ("showAudioInputMenu");
    deps.showTrackColourPicker = log ("showTrackColourPicker");
    deps.showModulatorSourceMenu = log ("showModulatorSourceMenu");
    deps.showTrackPresetSavePopup = log ("showTrackPresetSavePopup");
    deps.loadTrackPreset = log ("loadTrackPreset");
    deps.showSurroundPanPopup = log ("showSurroundPanPopup");
    deps.beforeTrackRemoved = log ("beforeTrackRemoved");
    deps.openExportDialog = log ("openExportDialog");
    deps.bounceTrack = log ("bounceTrack");
    deps.addClipAtBeat = log ("addClipAtBeat");
    deps.addClipAtLoopOrPlayhead = log ("addClipAtLoopOrPlayhead");
    deps.loadClipFromFile = log ("loadClipFromFile");
    deps.mergeSelectedClips = log ("mergeSelectedClips");
    Virodad::ArrangementPresenter presenter (std::move (deps));

    // Two indices past the slots and two below them. Here -1 is refused as well, because these
    // services are for tracks and the master has none of them.
    for (const int index : {200, 128, -1, -7})
    {
        SCOPED_TRACE (index);
        calls.clear();
        // Only a path for the intents to carry; the loggers never open it.
        const juce::File preset ("/tmp/none.trackpreset");
        const ArrangementIntent intents[] = {
            ShowTrackInRackIntent{index, 0},        SelectTrackIntent{index, 0},
            ShowMidiInputMenuIntent{index, {}, 0},  ShowAudioInputMenuIntent{index, {}, 0},
            ShowTrackColourPickerIntent{index, {}, 0}, ShowModulatorSourceMenuIntent{index, {}, 0},
            ShowTrackPresetSavePopupIntent{index, {}, 0}, LoadTrackPresetIntent{index, preset, 0},
            DropTrackPresetIntent{index, preset, 0}, ShowSurroundPanPopupIntent{index, {}, 0},
            RemoveTrackIntent{index, 0},            ExportTrackIntent{index},
            BounceTrackIntent{index, true},         AddClipAtBeatIntent{index, 4.0},
            AddClipAtLoopOrPlayheadIntent{index},   LoadClipFromFileIntent{index, 2.0},
            MergeSelectedClipsIntent{index}};
        for (const auto& intent : intents)
            presenter.handleIntent (intent);
        EXPECT_EQ (calls, std::vector<std::string>{});
        // The removal intent could change the state without any service call, so the track count
        // is checked separately.
        EXPECT_EQ (store.getState().tracks.size(), 3u);
    }

    // The same services for a real slot (an id that names no track keeps the index).
    calls.clear();
    // Shows that the loggers are wired up. Without a case that does get through, a presenter that
    // ignored everything would pass the loop above.
    presenter.handleIntent (ShowMidiInputMenuIntent{2, {}, 999999});
    presenter.handleIntent (BounceTrackIntent{0, false});
    EXPECT_EQ (calls, (std::vector<std::string>{"showMidiInputMenu", "bounceTrack"}));
}

namespace
{
// One call to the automation recording service. The track is -1 for the master, and the value is
// the normalised one, not the volume or pan that was sent.
struct Recorded
{
    int track;
    std::string id;
    float value;
};

// A fader drag keeps its value in the action and offers the recording a
// clamped value normalised to 0..1.
TEST (ArrangementMixing, FaderMovesRecordClampedNormalisedValuesAndDispatchThemUnchanged)
{
    Harness h;
    std::vector<Recorded> recorded;
    // Starts from the harness's own dependencies and replaces only the recording callback, so the
    // new presenter still works on the harness's engine and store.
    auto deps = h.makeDeps();
    deps.recordParameterAutomation = [&recorded] (int t, const juce::String& id, float v) {
        recorded.push_back ({t, id.toStdString(), v});
    };
    Virodad::ArrangementPresenter presenter (std::move (deps));
    std::vector<float> dispatchedVolumes;
    // Listens to the store because the test needs the volume inside the action, not only its
    // label. Other kinds of action are passed over.
    h.store.subscribeToActions ([&] (const VirodadStore::Action& a, const VirodadStore::AppState&,
                                     const VirodadStore::AppState&) {
        const auto& variant = static_cast<const VirodadStore::ActionVariant&> (a);
        if (const auto* volume = std::get_if<VirodadStore::SetTrackVolumeAction> (&variant))
            dispatchedVolumes.push_back (volume->volume);
    });

    // The two volumes lie beyond both ends of the range: 3.0 is recorded as 1.0 and -0.5 as 0.0,
    // while the actions still carry 3.0 and -0.5.
    presenter.handleIntent (SetTrackVolumeIntent{1, 3.0f, 0});
    presenter.handleIntent (SetTrackVolumeIntent{1, -0.5f, 0});
    EXPECT_EQ (dispatchedVolumes, (std::vector<float>{3.0f, -0.5f}));
    presenter.handleIntent (SetMasterVolumeIntent{0.75f});
    // Pan runs from -1 to 1 and is recorded as (pan + 1) / 2, so -1 gives 0, the centre gives 0.5
    // and 1 gives 1.
    presenter.handleIntent (SetTrackPanIntent{2, -1.0f, 0});
    presenter.handleIntent (SetTrackPanIntent{2, 0.0f, 0});
    presenter.handleIntent (SetMasterPanIntent{1.0f});

    // The loop below indexes six elements, so a shorter list has to stop the test first.
    ASSERT_EQ (recorded.size(), 6u);
    // A master volume of 0.75 is recorded as 0.5, so the recorded scale reaches above a volume of
    // 1.0.
    const Recorded expected[] = {{1, "volume", 1.0f}, {1, "volume", 0.0f},   {-1, "master:volume", 0.5f},
                                 {2, "pan", 0.0f},    {2, "pan", 0.5f},      {-1, "master:pan", 1.0f}};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (recorded[i].track, expected[i].track) << i;
        EXPECT_EQ (recorded[i].id, expected[i].id) << i;
        EXPECT_FLOAT_EQ (recorded[i].value, expected[i].value) << i;
    }
}

// A bus is never armed and never offered an unfreeze; an audio track is
// selected without the rack tab, an instrument track brings it up.
TEST (ArrangementMixing, ArmingSkipsBussesAndOnlyInstrumentTracksOpenTheRack)
{
    Harness h;
    // A copy: the types are changed in it and the whole state is then put back into the store.
    auto s = h.state();
    s.tracks[1].type = VirodadStore::TrackState::Type::Audio;
    s.tracks[2].type = VirodadStore::TrackState::Type::Bus;
    h.store.replaceState (s, true);
    // Makes sure that the new types have reached the engine's tracks, where a bus is kind 3 and an
    // audio track kind 1, before the intents are judged.
    ASSERT_EQ (h.engine.getTrack (2)->kind, 3);
    ASSERT_EQ (h.engine.getTrack (1)->kind, 1);

    h.dispatched.clear();
    h.send (SetTrackArmedIntent{2, true, 0, false});
    EXPECT_TRUE (h.dispatched.empty());
    EXPECT_FALSE (h.state().tracks[2].armed);

    h.calls.clear();
    h.send (SelectTrackIntent{1, 0});
    EXPECT_EQ (h.calls, std::vector<std::string>{"selectTrack 1"});
    h.calls.clear();
    // Track 0 kept its default type and is the instrument case. The selection is reported before
    // the rack tab is shown.
    h.send (SelectTrackIntent{0, 0});
    EXPECT_EQ (h.calls, (std::vector<std::string>{"selectTrack 0", "showRackTab"}));
}

// Every track collapsed but the master open: the toggle collapses all.
TEST (ArrangementMixing, ToggleAllCollapsesWhenOnlyTheMasterIsOpen)
{
    Harness h;
    auto s = h.state();
    for (auto& t : s.tracks)
        t.collapsed = true;
    s.project.masterCollapsed = false;
    h.store.replaceState (s, true);
    // The choice has to take the master into account. Looking at the tracks alone it would find
    // all of them collapsed and open them instead.
    h.send (ToggleAllTracksCollapsedIntent{});
    EXPECT_TRUE (h.state().project.masterCollapsed);
    for (const auto& t : h.state().tracks)
        EXPECT_TRUE (t.collapsed);
}

// The master's height carries -2 for both automation height fields.
TEST (ArrangementMixing, TheMasterHeightSendsMinusTwoForTheAutomationFields)
{
    Harness h;
    // The action is copied out because the checks run after the send has returned. The flag got
    // tells an action that never came from one whose fields happen to be zero.
    VirodadStore::SetTrackHeightAction seen{};
    bool got = false;
    h.store.subscribeToActions ([&] (const VirodadStore::Action& a, const VirodadStore::AppState&,
                                     const VirodadStore::AppState&) {
        if (const auto* height = std::get_if<VirodadStore::SetTrackHeightAction> (static_cast<const VirodadStore::ActionVariant*> (&a)))
        {
            seen = *height;
            got = true;
        }
    });
    // The two 7s differ from the expected -2, so passing the intent's own values through would be
    // noticed.
    h.send (SetTrackHeightIntent{-1, 120, 0, 7, 7});
    ASSERT_TRUE (got);
    EXPECT_EQ (seen.trackIndex, -1);
    EXPECT_EQ (seen.height, 120);
    EXPECT_EQ (seen.automationSpace, -2);
    EXPECT_EQ (seen.automationLanesInHeight, -2);
}
} // namespace
