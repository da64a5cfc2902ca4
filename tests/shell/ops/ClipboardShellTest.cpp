// The Edit menu's clipboard commands in the shell: selected clips copied or
// cut into the state's clip clipboard and pasted at the play position.

#include "shell/ops/OpsShellFixture.h"
#include "Common/AppLog.h"
#include "editors/AppClipboard.h"
#include "editors/PianoRollComponent.h"
#include "shell/ArrangementEditController.h"
#include "store/json/ProjectJson.h"
#include "store/actions/ClipActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test a shell with three instrument tracks and two clips of two beats each: ids[0] on
// track 2 at beat 4 and ids[1] on track 0 at beat 1. The tests reach the clipboard by three
// routes, the command ids through run(), the free copy function through copy(), and the shell's
// own paste, and then compare the store's contents, its undo labels and the kind held by the
// shared clipboard.
class ClipboardShell : public VirodadTest::OpsShellFixture
{
protected:
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        // The clipboard is reached through a free function and not through the shell, so it is not
        // rebuilt with the fixture. Emptying it here and again in TearDown keeps one test's copy
        // from enabling a paste in the next.
        appClipboard().clearAll();
        // Fixes the sample rate at 48000. The tests turn seconds into a play position by
        // multiplying with engine.getSampleRate(), so the rate has to be set before they run.
        engine.setRateAndBufferSizeDetails (48000.0, 512);
        engine.prepareToPlay (48000.0, 512);
        // Three tracks with clips only on 0 and 2 leave a gap at track 1, so a paste that packed
        // clips onto neighbouring tracks would show.
        for (int t = 0; t < 3; ++t)
            addTrack (VirodadStore::TrackState::Type::Instrument);
        // Listed in reverse: the copy keeps track order.
        ids = {clip (2, 4.0), clip (0, 1.0)};
    }
    void TearDown() override
    {
        appClipboard().clearAll();
        OpsShellFixture::TearDown();
    }
    // Creates a two-beat clip through the store and returns its id.
    juce::int64 clip (int track, double start)
    {
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.startBeat = start;
        create.lengthBeats = 2.0;
        // The id is drawn from the store first and handed in with the action, so the helper can
        // return it without searching the contents afterwards.
        create.contentId = shell->getStore().nextEntityId();
        create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        shell->getStore().dispatch (create);
        return create.contentId;
    }
    // Replaces the whole selection; an empty list clears it.
    void select (std::vector<juce::int64> which)
    {
        shell->getStore().dispatch (VirodadStore::SelectContentsAction{std::move (which), VirodadStore::makeActionUndoInfo ("Select", false, false)});
    }
    bool run (const char* id) { return shell->getMainCommands().execute (id).succeeded; }
    // Calls the copy function directly, without the command layer, so a test sees its own return
    // value.
    bool copy (bool cut) { return copySelectedTrackContent (shell->getArrangementEditController(), cut); }
    const VirodadStore::AppState& state() const { return shell->getStore().getState(); }
    std::vector<juce::int64> ids;
};

TEST_F (ClipboardShell, CopiedClipsPasteAtThePlayPositionKeepingTheirLayout)
{
    select (ids);
    ASSERT_TRUE (run ("edit.copy"));
    EXPECT_EQ (appClipboard().kind, 1);
    // A reference to the controller's list, read before anything is pasted or copied again.
    const auto& copied = shell->getArrangementEditController().copiedContent;
    ASSERT_EQ (copied.size(), 2u);
    // ids lists the clip on track 2 first, so the records come out in the opposite order to ids.
    EXPECT_EQ (copied[0].clipId, ids[1]) << "track order";
    EXPECT_EQ (copied[0].trackIndex, 0);
    EXPECT_EQ (copied[1].clipId, ids[0]);
    EXPECT_EQ (copied[1].trackIndex, 2);
    EXPECT_DOUBLE_EQ (copied[1].startBeat, 4.0);
    ASSERT_NE (copied[1].content, nullptr);
    EXPECT_DOUBLE_EQ (copied[1].content->lengthBeats, 2.0) << "the clip is kept, not only its id";
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Copy");

    engine.positionSamples.store ((juce::int64) (engine.getSampleRate() * 4.0)); // 4 s at 120 BPM: beat 8
    // The selected track is where the topmost copied clip lands. That clip came from track 0, so
    // here the tracks do not shift and the other clip stays two tracks below.
    shell->selectTrack (0);
    const auto before = state().contents.size();
    ASSERT_TRUE (run ("edit.paste"));
    ASSERT_EQ (state().contents.size(), before + 2);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Paste");
    std::vector<std::pair<int, double>> placed;
    // The pasted clips get new ids that the test does not know, so they are found by leaving out
    // the two originals.
    for (const auto& [id, c] : state().contents)
        if (id != ids[0] && id != ids[1])
            placed.emplace_back (c.trackIndex, c.startBeat);
    // Sorting by track and then start makes the comparison independent of the order in which the
    // store lists its clips.
    std::sort (placed.begin(), placed.end());
    // The earliest clip moves from beat 1 to beat 8, a shift of 7, so the other goes from beat 4
    // to beat 11.
    EXPECT_EQ (placed, (std::vector<std::pair<int, double>>{{0, 8.0}, {2, 11.0}}))
        << "the topmost clip goes to the selected track, the earliest to the play position";
}

TEST_F (ClipboardShell, ACutRemovesTheClipsAndAnEmptySelectionKeepsTheEarlierCopy)
{
    // Only the clip on track 2 is cut; ids[1] stays in the state and must not come along with the
    // later paste.
    select ({ids[0]});
    ASSERT_TRUE (copy (true));
    EXPECT_EQ (state().findContent (ids[0]), nullptr);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Cut");

    // With nothing selected the copy must return false before it dispatches. A dispatch would add
    // an undo entry, which is why the depth is compared, and emptying the clipboard would make the
    // paste below fail.
    select ({});
    const auto undoDepth = shell->getStore().getUndoLabels().size();
    EXPECT_FALSE (copy (false));
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), undoDepth) << "nothing dispatched";
    shell->selectTrack (2);
    const auto before = state().contents.size();
    // The cut clip is already gone from the state, so this paste can succeed only because the
    // clipboard keeps the clip's data and not just its id.
    EXPECT_TRUE (shell->pasteTrackContent (false));
    EXPECT_EQ (state().contents.size(), before + 1);

    // Another kind on the shared clipboard (effect slots): no clip paste.
    appClipboard().kind = 4;
    // Only the kind was changed above and the copied clips were not removed, so the refusal comes
    // from the kind alone.
    EXPECT_FALSE (shell->pasteTrackContent (false));
    EXPECT_EQ (state().contents.size(), before + 1);
}

// A copy or a cut from the Edit menu traces on standard output what it was
// called with and what its scan found, beside the lines of the program's log.
TEST_F (ClipboardShell, CopyAndCutTraceTheirCallAndScanOnStandardOutput)
{
    // The log file is a setting of AppLog itself, shared by the program, so the earlier one is
    // kept here and put back at the end.
    const auto previousLog = Virodad::AppLog::getLogFile();
    // juce::TemporaryFile deletes its file when it goes out of scope, so the log must stop
    // pointing at it by then.
    const juce::TemporaryFile log (".log");
    Virodad::AppLog::setLogFile (log.getFile());
    // The copy has to come first: the cut removes ids[0], which both rounds select.
    for (const char* command : {"edit.copy", "edit.cut"})
    {
        const bool cut = juce::String (command) == "edit.cut";
        // Counted before the command because the scan runs before a cut removes anything. The
        // number is 2 in both rounds, since the copy adds no clip to the state.
        const auto seen = state().contents.size();
        select ({ids[0]});
        // Read before the command as well: a cut of the shown clip clears the active content,
        // while the trace prints what was set at the time of the call.
        const auto shown = shell->getActiveContent() != nullptr ? "SET" : "NULL";
        testing::internal::CaptureStdout();
        // The result is kept and checked only after the capture has ended, so that a failure
        // message goes to the real output and not into the captured text.
        const bool done = run (command);
        const auto printed = juce::StringArray::fromLines (juce::String (testing::internal::GetCapturedStdout()));
        EXPECT_TRUE (done) << command;
        juce::StringArray trace;
        // Lines the program logs may also appear on standard output. The log's text is loaded so
        // that such lines can be told from stray ones.
        const auto logLines = log.getFile().loadFileAsString();
        // Sorts the printed lines: those with the trace prefix are collected, and any other must
        // be empty or also be found in the log.
        for (const auto& line : printed)
            if (line.startsWith ("[DEBUG copySelectedTrackContent]"))
                trace.add (line);
            else
                EXPECT_TRUE (line.isEmpty() || logLines.contains (line)) << command << " printed: " << line;
        // An assertion and not an expectation, because the next checks index both lines.
        ASSERT_EQ (trace.size(), 2) << command;
        EXPECT_EQ (trace[0], juce::String ("[DEBUG copySelectedTrackContent] called, cut=") + (cut ? "1" : "0")
                                 + ", selectedContent=" + shown);
        // Exactly one clip was selected above, so the scan has to report one however many it went
        // through.
        EXPECT_EQ (trace[1], "[DEBUG copySelectedTrackContent] scanned " + juce::String ((int) seen)
                                 + " contents, found 1 with selected flag");
    }
    Virodad::AppLog::setLogFile (previousLog);
}

// One clipboard, one kind: copied notes take it from copied clips and back.
TEST_F (ClipboardShell, NotesCopiedAfterClipsTakeTheClipboardAndAClipCopyTakesItBack)
{
    select (ids);
    ASSERT_TRUE (copy (false));
    // The clipboard notes are set through a static function, so no piano roll has to be open. The
    // second argument is the reference that is read back below as notesReference.
    Virodad::PianoRollComponent::setClipboardNotes ({{64, 90, 1.0, 2.0, 0.0, false}}, 1.0);
    EXPECT_EQ (appClipboard().kind, 2);
    EXPECT_DOUBLE_EQ (appClipboard().notesReference, 1.0);
    const auto before = state().contents.size();
    EXPECT_FALSE (shell->pasteTrackContent (false)) << "the clipboard holds notes now";
    // The command's result is left unchecked; what matters is that no clip is added.
    run ("edit.paste");
    EXPECT_EQ (state().contents.size(), before);

    // Copying notes did not touch the clip selection in the state, so both clips are still
    // selected and can be copied again.
    ASSERT_TRUE (copy (false));
    EXPECT_EQ (appClipboard().kind, 1);
    EXPECT_FALSE (Virodad::PianoRollComponent::clipboardHasNotes()) << "a clip copy empties the notes";
    EXPECT_TRUE (shell->pasteTrackContent (false));
}

TEST_F (ClipboardShell, CuttingTheShownClipLeavesNoClipShown)
{
    // Placed on the free track 1. The call also makes the new clip the shown one, as the
    // assertions below confirm.
    shell->createAiClipAtBeat (1, 6.0, "Shown", juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1}])"), 4.0);
    juce::int64 shownId = 0;
    // The call's result is not used, so the new clip is found by its id: ids rise as they are
    // given out, which makes the largest the newest.
    for (const auto& [id, clip] : state().contents)
        shownId = std::max (shownId, id);
    ASSERT_NE (shell->getActiveContent(), nullptr);
    ASSERT_EQ (shell->getActiveContent()->uniqueId, shownId);

    // Selected alone, so the cut removes the shown clip and leaves the two from SetUp.
    select ({shownId});
    ASSERT_TRUE (copy (true));
    // The clip has to go from three places: the state, the shell's active content and the
    // arrangement's mark. A pointer left in either of the last two would refer to a removed clip.
    EXPECT_EQ (state().findContent (shownId), nullptr);
    EXPECT_EQ (shell->getActiveContent(), nullptr);
    EXPECT_FALSE (shell->getArrangementActiveContentId().has_value()) << "the arrangement marks no clip";
}

TEST_F (ClipboardShell, TheEditMenuOffersWhatTheSelectionAllows)
{
    // Maps each item of the Edit menu to whether it is enabled. The menu is built anew on each
    // call, because a menu made earlier does not follow later changes of the selection or
    // clipboard.
    const auto enabled = [this]
    {
        std::map<juce::String, bool> items;
        const auto menu = shell->getMenuForIndex (1, "Edit");
        // Separators are passed over, and whatever follows a tab in an item's text is cut off, so
        // the tests can look items up by their plain names.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (!it.getItem().isSeparator)
                items[it.getItem().text.upToFirstOccurrenceOf ("\t", false, false)] = it.getItem().isEnabled;
        return items;
    };
    select ({});
    auto items = enabled();
    EXPECT_FALSE (items["Cut"]);
    EXPECT_FALSE (items["Copy"]);
    EXPECT_FALSE (items["Paste"]);
    EXPECT_TRUE (items["Select All"]);

    // The commands go in by menu item id, the way a click on the menu arrives, and not through
    // run(). After this one both clips are selected.
    shell->menuItemSelected (205, 1);
    EXPECT_EQ (state().editorView.selectedContentIds.size(), 2u);
    items = enabled();
    EXPECT_TRUE (items["Cut"] && items["Copy"]);
    shell->menuItemSelected (203, 1);
    // The clipboard was empty until the command above, so Paste becoming available shows that the
    // menu reads the clipboard and not only the selection.
    EXPECT_TRUE (enabled()["Paste"]);
}

// With notes selected in the shown piano roll the Edit menu speaks for the
// roll: Paste needs notes on the clipboard, copied clips do not count.
TEST_F (ClipboardShell, WithNotesSelectedPasteWaitsForCopiedNotes)
{
    // Reads the Paste item from a freshly built menu. A missing item is reported as a failure of
    // its own, so it cannot pass for a disabled one.
    const auto paste = [this]
    {
        const auto menu = shell->getMenuForIndex (1, "Edit");
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text.upToFirstOccurrenceOf ("\t", false, false) == "Paste")
                return it.getItem().isEnabled;
        ADD_FAILURE() << "no Paste item";
        return false;
    };
    // Clips go onto the clipboard first. Without them Paste would be disabled simply because
    // nothing was copied, and the test would not show that the kind matters.
    select (ids);
    ASSERT_TRUE (copy (false));
    ASSERT_EQ (appClipboard().kind, 1) << "clips on the clipboard";
    shell->createAiClipAtBeat (1, 6.0, "Shown", juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1}])"), 4.0);
    ASSERT_NE (shell->getActiveContent(), nullptr);
    auto& roll = shell->getPianoRoll().getRoll();
    // Selecting notes is what hands the Edit menu over to the roll; the clip on the clipboard
    // stays as it was.
    roll.selectAllNotes();
    ASSERT_FALSE (roll.getSelectedNotes().empty());
    EXPECT_FALSE (paste()) << "copied clips are not notes for the roll";

    // The key goes straight to the roll. commandModifier is Cmd on macOS and Ctrl elsewhere, so
    // the test holds on each platform.
    ASSERT_TRUE (roll.keyPressed (juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0)));
    ASSERT_TRUE (Virodad::PianoRollComponent::clipboardHasNotes());
    EXPECT_TRUE (paste());
}
} // namespace

namespace
{
// A project written by hand and opened the way the program opens files: six
// instrument tracks whose ids are not their indexes, two notes clips listed
// out of track order (track 5's first) with ids of their own, and a tempo
// change at beat 8 (120 BPM before it, 60 after).
class StoredProjectClipboard : public VirodadTest::OpsShellFixture
{
protected:
    // Both ids lie below the nextContentId stored further down, so clips pasted later cannot take
    // them.
    static constexpr juce::int64 onTrack5 = 777900, onTrack2 = 777100;

    void SetUp() override
    {
        OpsShellFixture::SetUp();
        appClipboard().clearAll();
        auto stored = VirodadStore::makeDefaultAppState (6);
        // All of these are far above the indexes 0 to 5, so code that took a track's id for its
        // index would find no track.
        const juce::int64 trackIds[] = {8806, 8803, 8801, 8810, 8802, 8805};
        for (size_t i = 0; i < 6; ++i)
        {
            stored.tracks.edit()[i].trackId = trackIds[i];
            stored.tracks.edit()[i].type = VirodadStore::TrackState::Type::Instrument;
        }
        for (const auto& [id, track, start] : {std::tuple{onTrack5, 5, 3.0}, std::tuple{onTrack2, 2, 1.0}})
        {
            VirodadStore::ContentState clip;
            clip.id = id;
            clip.trackIndex = track;
            clip.type = VirodadStore::ContentState::Type::Notes;
            clip.name = "Stored " + juce::String (track);
            clip.startBeat = start;
            clip.lengthBeats = 2.0;
            stored.contents.edit()[id] = clip;
            // The link is stored on both sides: the clip names its track's index and the track
            // lists the clip's id. The two must agree.
            stored.tracks.edit()[(size_t) track].contentIds = {id};
        }
        // Both counters start above every id used in the file: 780000 over 777900 and 9000 over
        // 8810.
        stored.nextContentId = 780000;
        stored.nextTrackId = 9000;
        stored.project.tempoPoints = {{0.0, 120.0}, {8.0, 60.0}};
        const auto file = home.getChildFile ("stored.kelv");
        ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (VirodadStore::appStateToVar (stored), true)));
        shell->openProjectFile (file);
        // The project does not have to be loaded when openProjectFile returns. The wait ends once
        // the state has the new path and the engine has built both clips, which the tests look up
        // at once.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
            return shell->getStore().getState().filePath == file.getFullPathName()
                   && shell->findEngineClip (onTrack5) != nullptr && shell->findEngineClip (onTrack2) != nullptr;
        }));
        engine.setRateAndBufferSizeDetails (48000.0, 512);
        engine.prepareToPlay (48000.0, 512);
    }
    void TearDown() override
    {
        appClipboard().clearAll();
        OpsShellFixture::TearDown();
    }
    void select (std::vector<juce::int64> which)
    {
        shell->getStore().dispatch (VirodadStore::SelectContentsAction{std::move (which), VirodadStore::makeActionUndoInfo ("Select", false, false)});
        // Pumping lets whatever the selection change posted to the message queue run before the
        // test goes on.
        VirodadTest::pumpMessages (3);
    }
    bool run (const char* id) { return shell->getMainCommands().execute (id).succeeded; }
    ArrangementEditController& controller() { return shell->getArrangementEditController(); }
    // Selects the clip as a click does, which shows it in the editors.
    TrackContent* show (juce::int64 id)
    {
        shell->getStore().dispatch (VirodadStore::SelectContentAction{id, false, VirodadStore::makeActionUndoInfo ("Select clip", false, false)});
        VirodadTest::pumpMessages (5);
        return shell->getActiveContent();
    }
    const VirodadStore::AppState& state() const { return shell->getStore().getState(); }
    // The clips a paste added: (track, start, refers to its source).
    std::vector<std::tuple<int, double, bool>> pastedSince (const std::set<juce::int64>& before) const
    {
        // A clip whose sourceContentId is its own id stands for itself, which is a copy; one
        // naming another id is an alias. The third field is true for the alias.
        std::vector<std::tuple<int, double, bool>> placed;
        for (const auto& [id, c] : state().contents)
            if (before.count (id) == 0)
                placed.emplace_back (c.trackIndex, c.startBeat, c.sourceContentId != id);
        std::sort (placed.begin(), placed.end());
        return placed;
    }
    // A snapshot for pastedSince. It must be taken again before each paste, or clips from the
    // earlier one are counted too.
    std::set<juce::int64> ids() const
    {
        std::set<juce::int64> all;
        for (const auto& [id, c] : state().contents)
            all.insert (id);
        return all;
    }
};

TEST_F (StoredProjectClipboard, TwoClipsCopyInTrackOrderAsPrivateCopiesAndPasteThroughATempoChange)
{
    // Passed with track 5 first, so the order checked below has to come from the copy and not from
    // the selection.
    select ({onTrack5, onTrack2});
    ASSERT_TRUE (run ("edit.copy"));
    const auto& copied = controller().copiedContent;
    ASSERT_EQ (copied.size(), 2u);
    EXPECT_EQ (copied[0].trackIndex, 2);
    EXPECT_EQ (copied[0].clipId, onTrack2);
    EXPECT_DOUBLE_EQ (copied[0].startBeat, 1.0);
    EXPECT_EQ (copied[1].trackIndex, 5);
    EXPECT_EQ (copied[1].clipId, onTrack5);
    EXPECT_EQ (appClipboard().kind, 1);
    EXPECT_TRUE (appClipboard().notes.empty());
    EXPECT_EQ (appClipboard().audio.getNumChannels(), 0);
    EXPECT_EQ (appClipboard().audioSampleRate, 0.0);

    // The records own copies: the engine's clips change, the copies do not.
    auto* live = shell->findEngineClip (onTrack2);
    ASSERT_NE (live, nullptr);
    ASSERT_NE (copied[0].content.get(), live);
    // Changing the engine's clip after the copy would show through if the record only pointed at
    // it.
    live->name = "Renamed live";
    EXPECT_EQ (copied[0].content->name, "Stored 2");
    EXPECT_EQ (copied[0].content->uniqueId, onTrack2);

    // 6 s: 8 beats at 120 BPM (4 s), then 2 at 60 BPM.
    shell->selectTrack (2);
    // 6 s at 48000 is sample 288000, which lies past the tempo change at 4 s.
    engine.positionSamples.store ((juce::int64) (engine.getSampleRate() * 6.0));
    auto before = ids();
    ASSERT_TRUE (run ("edit.paste"));
    // The shift is 10 - 1 = 9 beats, so the clip from beat 3 lands on 12. The distance is kept in
    // beats: 2 beats last 1 s in the original place and 2 s here.
    EXPECT_EQ (pastedSince (before), (std::vector<std::tuple<int, double, bool>>{{2, 10.0, false}, {5, 12.0, false}}))
        << "the topmost clip on the selected track at the play position, the layout kept, copies";
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Paste");
}

TEST_F (StoredProjectClipboard, CtrlShiftVPastesAliasesAndEditPasteCopies)
{
    // As the main window delivers a key: the shell's component form first,
    // then the shell as the window's key listener.
    auto press = [this] (const juce::KeyPress& key)
    {
        // Checked first because a key handled here as well would run the command twice.
        EXPECT_FALSE (shell->keyPressed (key)) << "the component form leaves the clipboard keys";
        return shell->keyPressed (key, shell.get());
    };
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    shell->handleMainWindowActiveChanged (true);
    select ({onTrack2, onTrack5});
    ASSERT_TRUE (press (juce::KeyPress ('c', ctrl, 0)));
    ASSERT_EQ (controller().copiedContent.size(), 2u);
    shell->selectTrack (2);
    engine.positionSamples.store ((juce::int64) (engine.getSampleRate() * 2.0)); // beat 4

    auto before = ids();
    EXPECT_TRUE (press (juce::KeyPress ('v', ctrl | juce::ModifierKeys::shiftModifier, 0)));
    // The shift is 4 - 1 = 3 beats, so beat 3 becomes beat 6. The last field is true since each
    // new clip names another as its source.
    EXPECT_EQ (pastedSince (before), (std::vector<std::tuple<int, double, bool>>{{2, 4.0, true}, {5, 6.0, true}}))
        << "aliases refer to their sources";
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Paste");

    // A stopped transport follows the state's playhead after each change.
    engine.positionSamples.store ((juce::int64) (engine.getSampleRate() * 2.0));
    // Taken again so that the aliases just pasted are not counted with the copies.
    before = ids();
    ASSERT_TRUE (run ("edit.paste"));
    EXPECT_EQ (pastedSince (before), (std::vector<std::tuple<int, double, bool>>{{2, 4.0, false}, {5, 6.0, false}}));

    engine.positionSamples.store ((juce::int64) (engine.getSampleRate() * 2.0));
    before = ids();
    ASSERT_TRUE (press (juce::KeyPress ('v', ctrl, 0)));
    EXPECT_EQ (pastedSince (before), (std::vector<std::tuple<int, double, bool>>{{2, 4.0, false}, {5, 6.0, false}}))
        << "Ctrl+V pastes copies";
}

TEST_F (StoredProjectClipboard, NothingSelectedReturnsFalseAndTheEarlierCopyStillPastes)
{
    select ({onTrack2, onTrack5});
    ASSERT_TRUE (run ("edit.copy"));
    select ({});
    // The shown clip has to be cleared too, because a copy with nothing selected falls back to it.
    shell->clearActiveContent();
    const auto undoDepth = shell->getStore().getUndoLabels().size();
    EXPECT_FALSE (copySelectedTrackContent (controller(), false));
    EXPECT_FALSE (copySelectedTrackContent (controller(), true));
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), undoDepth) << "nothing dispatched";
    // The failed calls must leave the controller's list alone as well, since the paste below
    // relies on it.
    ASSERT_EQ (controller().copiedContent.size(), 2u);
    EXPECT_EQ (controller().copiedContent[0].clipId, onTrack2);

    shell->selectTrack (2);
    const auto before = ids();
    ASSERT_TRUE (run ("edit.paste"));
    EXPECT_EQ (pastedSince (before).size(), 2u) << "the earlier copy";
}

// With no clip selected the clip the editors show is copied, and the state's
// clipboard takes that same clip, so the paste places it.
TEST_F (StoredProjectClipboard, TheShownClipIsCopiedWhenNoneIsSelected)
{
    select ({});
    // Shown without a selection (deselecting in the arrangement hides it, so
    // the shell's pointer is set as the editors would set it).
    auto* shown = shell->findEngineClip (onTrack5);
    ASSERT_NE (shown, nullptr);
    *controller().selectedContent = shown;
    // The state has no selection here, so the copy takes the clip behind selectedContent and makes
    // one record of it.
    ASSERT_TRUE (copySelectedTrackContent (controller(), false));
    ASSERT_EQ (controller().copiedContent.size(), 1u);
    EXPECT_EQ (controller().copiedContent[0].clipId, onTrack5);
    EXPECT_EQ (controller().copiedContent[0].trackIndex, 5);

    shell->selectTrack (1);
    const auto before = ids();
    ASSERT_TRUE (run ("edit.paste"));
    // The play position was never moved, so the clip goes from track 5, beat 3 to track 1, beat 0:
    // a paste can also move clips up and to the left.
    EXPECT_EQ (pastedSince (before), (std::vector<std::tuple<int, double, bool>>{{1, 0.0, false}}));
}

TEST_F (StoredProjectClipboard, CuttingTheShownClipClearsTheArrangementsActiveClip)
{
    show (onTrack2);
    // Selecting after showing leaves the clip shown, as the next line checks, so the cut meets a
    // clip that is both selected and active.
    select ({onTrack2});
    ASSERT_EQ (shell->getArrangementActiveContentId().value_or (0), onTrack2);
    std::vector<TrackContent*> told;
    // The shell's own handler is kept and called from the replacement. Without that the recording
    // would cut the shell off from the change, and the arrangement would keep its mark.
    auto forward = controller().onActiveContentChanged;
    controller().onActiveContentChanged = [&] (TrackContent* clip)
    {
        told.push_back (clip);
        forward (clip);
    };
    ASSERT_TRUE (run ("edit.cut"));
    EXPECT_EQ (state().findContent (onTrack2), nullptr);
    EXPECT_EQ (shell->getActiveContent(), nullptr);
    // One entry holding null: the cut reports the change exactly once, and never with the removed
    // clip.
    EXPECT_EQ (told, std::vector<TrackContent*> {nullptr});
    EXPECT_FALSE (shell->getArrangementActiveContentId().has_value());
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Cut");
}

// The controller's list and the shared clipboard's kind are separate. Loading a project resets the
// kind to 0 but leaves the two records in the list, so a paste has to go by the kind and not by
// the list being filled.
TEST_F (StoredProjectClipboard, TheLastCopysListOutlivesAProjectLoad)
{
    select ({onTrack2, onTrack5});
    ASSERT_TRUE (run ("edit.copy"));
    const auto other = home.getChildFile ("other.kelv");
    ASSERT_TRUE (other.replaceWithText (juce::JSON::toString (VirodadStore::appStateToVar (VirodadStore::makeDefaultAppState (2)), true)));
    shell->openProjectFile (other);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return state().filePath == other.getFullPathName(); }));
    EXPECT_EQ (appClipboard().kind, 0) << "the loaded project has no copied clips";
    EXPECT_EQ (controller().copiedContent.size(), 2u);
    EXPECT_FALSE (shell->pasteTrackContent (false));
}
} // namespace
