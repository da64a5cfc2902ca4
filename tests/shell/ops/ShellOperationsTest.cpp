/*
 * Builds a whole shell on an engine and a device manager and checks what its operations leave
 * behind in the store, the undo labels, the log and the files on disk. Each test makes its own
 * shell, sends it commands or dispatches store actions, and pumps messages where the engine
 * follows later than the store. The fixture points the application log at a file in the test's
 * home, so that log lines can serve as evidence, and moves the shell's frame clock by hand, so
 * that periodic work needs no real waiting. Undo labels are read newest first: index 0 is the
 * latest step.
 */
#include "Common/AppLog.h"
#include "Common/RenderPathGuard.h"
#include "effects/framework/PresetFolders.h"
#include "engine/HostAudioProcessor.h"
#include "realtime/TakeDiskStream.h"
#include "shell/AppShell.h"
#include "shell/MainToolbar.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/UndoHistoryNavigation.h"
#include "shell/ops/PlaySource.h"
#include "shell/ops/ProjectStorage.h"
#include "shell/ops/TakeRecorder.h"
#include "shell/ops/UndoMaintenance.h"
#include "store/StateStore.h"
#include "store/actions/ClipActions.h"
#include "store/actions/TrackActions.h"
#include "store/json/TrackJson.h"
#include "support/MessagePump.h"
#include "widgets/ToastNotification.h"

#include <gtest/gtest.h>

namespace
{
// One more track at the end, as the add-track command makes it.
int addTrack (VirodadStore::StateStore& store)
{
    // The index returned is the last one after the dispatch, so this counts on insertIndex -1
    // appending the track and on dispatch changing the state before it returns.
    VirodadStore::AddTrackAction add;
    add.insertIndex = -1;
    add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
    store.dispatch (add);
    return (int)store.getState().tracks.size() - 1;
}

// A shell as the main window makes it, with its log in the test's home.
class ShellOperations : public VirodadTest::ShellHomeFixture
{
protected:
    // The shells are locals of the test bodies, so each is gone before these two, which it was
    // built on, are destroyed.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    juce::File logFile, previousLog;

    void SetUp() override
    {
        // The base goes first because the log file is placed under its home folder.
        ShellHomeFixture::SetUp();
        previousLog = Virodad::AppLog::getLogFile();
        logFile = home.getChildFile ("log.txt");
        Virodad::AppLog::setLogFile (logFile);
    }
    void TearDown() override
    {
        // The log path is static and outlives the test, so it is put back before the base takes
        // its home down. Otherwise later tests would log into this test's folder.
        Virodad::AppLog::setLogFile (previousLog);
        ShellHomeFixture::TearDown();
    }
    // Reads the whole file anew on each call and matches a substring. A missing file reads as
    // empty text, so the answer is then false.
    bool logHas (const juce::String& text) const { return logFile.loadFileAsString().contains (text); }

    // Starts at real time but is then moved by runClock alone, and it carries over between calls,
    // so a second run goes on from where the first one ended.
    double clockMs = juce::Time::getMillisecondCounterHiRes();

    // Ticks of the shell's clock a period apart: the first only schedules.
    void runClock (AppShell& shell, int ticks)
    {
        // Time moves before each tick: four ticks span 780 ms from the first to the last, and
        // three of them can do work.
        for (int i = 0; i < ticks; ++i)
            shell.getFrameClock().tick (clockMs += 260.0);
    }
};
} // namespace

TEST_F (ShellOperations, TheStorageFolderLivesWithTheShellAndAnEmptyOneGoesWithIt)
{
    // Declared outside the inner block so that the path can still be asked about once the block's
    // end has destroyed the shell.
    juce::File folder;
    {
        auto shell = VirodadTest::makeShell (engine, devices, true);
        folder = shell->getProjectStorage().getProjectFolder();
        EXPECT_TRUE (folder.getFileName().endsWith ("_project")) << folder.getFullPathName();
        EXPECT_TRUE (shell->getSamplesFolder().isDirectory());
        EXPECT_EQ (shell->getBackupsFolder(), folder.getChildFile ("Backups"));
    }
    EXPECT_FALSE (folder.exists()) << "nothing was written into it";
}

// The engine and the recorder effects ask for a take's file by a base name;
// the shell answers with a fresh numbered file in the project's samples.
TEST_F (ShellOperations, ATakeStreamGetsALegalNumberedFileInTheSamplesFolder)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    shell->setRecordingBitDepth (32);
    // The slash cannot stay in a file name. It is dropped, not replaced, so "Lead/Vox" gives a
    // name starting with "LeadVox_r".
    const auto first = Virodad::reserveTakeStreamTarget ("Lead/Vox");
    EXPECT_EQ (first.file.getParentDirectory(), shell->getSamplesFolder());
    EXPECT_TRUE (first.file.getFileName().startsWith ("LeadVox_r")) << first.file.getFileName();
    EXPECT_TRUE (first.file.hasFileExtension ("wav"));
    EXPECT_FALSE (first.file.exists()) << "the stream makes the file";
    EXPECT_EQ (first.bitsPerSample, 32);
    shell->setRecordingBitDepth (16);
    // An empty base name falls back to "Take". The bit depth is the one set at the time of the
    // request: 32 for the first target, 16 for this one.
    const auto unnamed = Virodad::reserveTakeStreamTarget ("");
    EXPECT_TRUE (unnamed.file.getFileName().startsWith ("Take_r")) << unnamed.file.getFileName();
    EXPECT_NE (unnamed.file, first.file);
    EXPECT_EQ (unnamed.bitsPerSample, 16);
    shell.reset();
    // The request can still be made when no shell is left to answer it. It then gives an empty
    // file and 32 bits, which is a default and not the last setting, since that was 16.
    const auto gone = Virodad::reserveTakeStreamTarget ("Lead");
    EXPECT_EQ (gone.file, juce::File());
    EXPECT_EQ (gone.bitsPerSample, 32);
}

TEST_F (ShellOperations, PlayWithNothingFocusedPlaysTheSongAndStopWhileStoppedPanics)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    EXPECT_EQ (shell->resolvePlaySource(), Virodad::PlaySource::song);
    shell->togglePlayback ("space");
    EXPECT_TRUE (logHas ("[Play] source=space owner=1 contentId=0 activePanel=tracks"));
    // The store says it is playing as soon as the call returns. The engine's own flag is polled
    // further down instead, because it may follow later.
    EXPECT_TRUE (shell->getStore().getState().transport.playing);
    shell->stopPlayback();
    // The engine must really have stopped first, since the stop button panics only when the
    // transport is already stopped.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !engine.playing.load(); }, 3000));

    shell->handleStopButton();
    EXPECT_TRUE (logHas ("[TRANSPORT] Panic - silencing all notes"));
}

TEST_F (ShellOperations, AnEmptyTakeFromTheRecordButtonLeavesTheHistoryAsItWas)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    // Without a count-in nothing comes between the click and the take.
    shell->setCountInEnabled (false);
    auto& store = shell->getStore();
    // Works whether or not a new shell already brings a track: the test uses track 0 in either
    // case.
    if (store.getState().tracks.empty())
        addTrack (store);
    // Puts a known step into the history, so that the comparison at the end has something to lose
    // if the discarded take removes too much.
    VirodadStore::SetTrackNameAction rename;
    rename.name = "Lead";
    rename.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
    store.dispatch (rename);
    VirodadStore::SetTrackArmedAction arm;
    arm.armed = true;
    arm.undo = VirodadStore::makeActionUndoInfo ("Arm track", false, false);
    store.dispatch (arm);
    ASSERT_EQ (store.getState().tracks[0].type, VirodadStore::TrackState::Type::Instrument);
    // Taken after all the set-up dispatches, so any later difference comes from the take.
    const auto before = store.getUndoLabels();
    const auto clips = store.getState().contents.size();

    // triggerClick only posts the click, so the recorder becomes active while messages are pumped
    // and not on this line.
    shell->getToolbar().recordButton.triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getTakeRecorder().isActive(); }, 2000));
    // Trimming of the history is held for as long as the take runs, so the clock ticks that follow
    // cannot shorten it. The check after the take makes sure that the hold is released again, even
    // for a discarded take.
    EXPECT_TRUE (shell->getUndoMaintenance().areTrimsHeld());
    runClock (*shell, 4); // the clock's upkeep runs during the take
    shell->getToolbar().recordButton.triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !shell->getTakeRecorder().isActive(); }, 2000));

    // Labels and clip count must both match: the take may leave neither a step nor an empty clip.
    EXPECT_EQ (store.getUndoLabels(), before);
    EXPECT_EQ (store.getState().contents.size(), clips);
    EXPECT_FALSE (shell->getUndoMaintenance().areTrimsHeld());
    EXPECT_EQ (shell->getStatusLabel().getText(), "Recording discarded (nothing recorded)");
}

TEST_F (ShellOperations, TheClockRunsItsTasksAndTheStatusLineNamesTheInstrument)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    // Three ticks, because the first one only schedules and would leave the status line without
    // its text.
    runClock (*shell, 3);
    EXPECT_TRUE (shell->getStatusLabel().getText().startsWith ("Instrument: (none)  |  Stopped"))
        << shell->getStatusLabel().getText();
    std::vector<Virodad::UndoHistoryEntry> shown;
    // The rows are copied out, since the list is handed over for the length of the call only as a
    // reference.
    shell->onUndoHistoryList = [&] (const std::vector<Virodad::UndoHistoryEntry>& rows) { shown = rows; };
    VirodadStore::SetTrackNameAction rename;
    rename.name = "Bass";
    rename.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
    addTrack (shell->getStore());
    shell->getStore().dispatch (rename);
    // The rows are read after two more ticks, which give the clock's tasks one period in which to
    // run.
    runClock (*shell, 2);
    ASSERT_FALSE (shown.empty());
    // The rows run from oldest to newest, the opposite of getUndoLabels: the initial state comes
    // first and the latest step, which is also the current one, comes last.
    EXPECT_TRUE (shown.front().isInitialState);
    EXPECT_EQ (shown.back().label, "Rename track");
    EXPECT_TRUE (shown.back().isCurrent);
}

TEST_F (ShellOperations, ARemovedInstrumentComesBackWithOneUndo)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    const int track = addTrack (store);
    shell->loadInternalInstrument (track, "synth");
    // The store has the instrument's id before the engine has its instance. Waiting here makes
    // sure that there is a live instrument to remove.
    ASSERT_TRUE (
        VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (track)->builtInInstrument != nullptr; }, 3000));

    shell->removeInstrumentFromTrack (track);
    // The store's side of the removal is complete when the call returns, while the engine lets go
    // of its instance later and is polled for it.
    EXPECT_EQ (store.getUndoLabels()[0], "Remove instrument");
    EXPECT_TRUE (store.getState().tracks[(size_t)track].internalInstrumentId.isEmpty());
    ASSERT_TRUE (
        VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (track)->builtInInstrument == nullptr; }, 3000));

    // One undo has to do both: put the id back into the store and have the engine make the
    // instrument again.
    ASSERT_TRUE (shell->performUndo());
    EXPECT_EQ (store.getState().tracks[(size_t)track].internalInstrumentId, "synth");
    EXPECT_TRUE (
        VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (track)->builtInInstrument != nullptr; }, 3000));
}

TEST_F (ShellOperations, AGeneralMidiProgramPicksTheOneBestMatchingPreset)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    const int track = addTrack (store);
    shell->loadInternalInstrument (track, "synth");

    // The presets of a built-in instrument are looked up in a folder named "internal-" plus its
    // preset id, here "internal-synth".
    const auto folder = Virodad::getUserPresetsRootFolder().getChildFile ("internal-synth");
    ASSERT_TRUE (folder.createDirectory());
    // The three markers tell which file was picked. This one also wraps its state in "device", so
    // finding marker 7 at the top level later shows that the wrapper was taken off.
    folder.getChildFile ("Grand Keys.json").replaceWithText (R"({"device": {"marker": 7}, "modulators": []})");
    folder.getChildFile ("Soft Pad.json").replaceWithText (R"({"marker": 8})");
    folder.getChildFile ("Init.json").replaceWithText (R"({"marker": 9})");
    const auto labelsBefore = store.getUndoLabels();

    // Programs run from 0 to 127, so 128 is the first value past the end. It must leave no undo
    // step.
    shell->applyGmProgramPresetToTrack (track, "synth", 128); // no such program
    EXPECT_EQ (store.getUndoLabels(), labelsBefore);
    shell->applyGmProgramPresetToTrack (track, "synth", 0); // "Acoustic Grand Piano"
    EXPECT_EQ (store.getUndoLabels()[0], "Update internal instrument");
    // A state without a marker would read as 0, and the other files would give 8 or 9. Only "Grand
    // Keys", which shares the word "Grand" with the program's name, gives 7.
    EXPECT_EQ ((int)store.getState().tracks[(size_t)track].internalInstrumentState.getProperty ("marker", 0), 7);
}

TEST_F (ShellOperations, OneUndoRestoresAReplacedInstrumentWithItsLanesAndArmState)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    const int track = addTrack (store);
    shell->loadInternalInstrument (track, "synth");
    ASSERT_TRUE (
        VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (track)->builtInInstrument != nullptr; }, 3000));
    // Armed is left at its default here, which the assertion below confirms to be off. The track
    // must start disarmed, because replacing the instrument arms it and the undo has to show a
    // difference.
    VirodadStore::SetTrackArmedAction disarm;
    disarm.trackIndex = track;
    disarm.undo = VirodadStore::makeActionUndoInfo ("Arm track", true, false);
    store.dispatch (disarm);
    // A copy and not a reference, as the dispatches that follow change the state it is compared
    // with.
    const auto before = store.getState().tracks[(size_t)track];
    ASSERT_FALSE (before.armed);

    // No plug-in lane to lose: no prompt. The plug-in itself need not load for the step to hold.
    shell->replaceInstrumentOnTrack (track, "/nonexistent/Other.vst3", 0);
    // The step is in the store at once, with the old built-in id cleared, although the path names
    // no existing plug-in.
    EXPECT_EQ (store.getUndoLabels()[0], "Replace instrument");
    EXPECT_TRUE (store.getState().tracks[(size_t)track].armed);
    EXPECT_TRUE (store.getState().tracks[(size_t)track].internalInstrumentId.isEmpty());

    ASSERT_TRUE (shell->performUndo());
    const auto& after = store.getState().tracks[(size_t)track];
    EXPECT_EQ (after.internalInstrumentId, "synth");
    EXPECT_EQ (after.armed, before.armed);
    EXPECT_EQ (after.instrumentPluginPath, before.instrumentPluginPath);
    EXPECT_EQ (after.automationLanes.size(), before.automationLanes.size());

    const auto labels = store.getUndoLabels();
    // Only the engine's track is changed, not the type in the store, so it is the engine's kind
    // that makes the call do nothing.
    engine.getTrack (track)->kind = 1;
    shell->replaceInstrumentOnTrack (track, "/nonexistent/Other.vst3", 0);
    EXPECT_EQ (store.getUndoLabels(), labels) << "not an instrument track: nothing";
}

TEST_F (ShellOperations, ATrackPresetKeepsTheTracksIdClipsSwitchesAndColour)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    const int track = addTrack (store);
    // Gives the track a clip of its own, so that keeping the clip ids is more than keeping an
    // empty list.
    VirodadStore::CreateContentAction clip;
    clip.trackIndex = track;
    clip.lengthBeats = 4.0;
    clip.contentId = store.nextEntityId();
    clip.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    store.dispatch (clip);
    VirodadStore::SetTrackMuteAction mute;
    mute.trackIndex = track;
    mute.mute = true;
    mute.undo = VirodadStore::makeActionUndoInfo ("Mute track", true, false);
    store.dispatch (mute);
    const auto before = store.getState().tracks[(size_t)track];

    // A preset set apart from the track on both sides of the rule: name, instrument and volume are
    // to come from the file, while id, clips, mute and colour are to stay as the track has them.
    auto sound = before;
    sound.trackId = 999;
    sound.name = "Warm Pad";
    sound.internalInstrumentId = "synth";
    sound.mute = false;
    sound.colorIndex = before.colorIndex + 3;
    sound.contentIds.clear();
    sound.volume = 0.25f;
    // The file holds a format tag beside the track itself, which is written by the same JSON code
    // that serves the store's tracks.
    juce::DynamicObject::Ptr file = new juce::DynamicObject();
    file->setProperty ("format", "virodad-track-preset");
    file->setProperty ("track", VirodadStore::trackStateToVar (sound));
    const auto presetFile = home.getChildFile ("pad.json");
    presetFile.replaceWithText (juce::JSON::toString (juce::var (file.get())));

    shell->loadTrackPreset (track, presetFile);
    const auto& after = store.getState().tracks[(size_t)track];
    EXPECT_EQ (store.getUndoLabels()[0], "Load track preset");
    EXPECT_EQ (after.name, "Warm Pad");
    EXPECT_EQ (after.internalInstrumentId, "synth");
    EXPECT_FLOAT_EQ (after.volume, 0.25f);
    // From here on the track wins over the file: the 999, the empty clip list, the mute switched
    // off and the shifted colour must all be ignored.
    EXPECT_EQ (after.trackId, before.trackId);
    EXPECT_EQ (after.trackUid, before.trackUid);
    EXPECT_EQ (after.contentIds, before.contentIds);
    EXPECT_TRUE (after.mute);
    EXPECT_EQ (after.colorIndex, before.colorIndex);

    const auto labels = store.getUndoLabels();
    // A file that cannot be read leaves the track and the history alone, and only the log tells of
    // it.
    shell->loadTrackPreset (track, home.getChildFile ("missing.json"));
    EXPECT_EQ (store.getUndoLabels(), labels);
    EXPECT_TRUE (logHas ("[TrackPreset] Failed to load: " + home.getChildFile ("missing.json").getFullPathName()));
}

TEST_F (ShellOperations, SelectingATrackReachesTheStoreAndTheEngineAndCommandsActOnIt)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    addTrack (store);
    const int second = addTrack (store);
    // One call has to reach three places: the engine's current track, the selection in the editor
    // view, and the target that later commands resolve to.
    shell->selectTrack (second);
    EXPECT_EQ (engine.currentTrackIndex.load(), second);
    EXPECT_EQ (store.getState().editorView.selectedTrackIndices, std::vector<int>{second});
    EXPECT_EQ (shell->resolveTargetTrackIndex(), second);
    const auto labels = store.getUndoLabels();
    // Far beyond the tracks that exist, so the earlier selection has to stay in place.
    shell->selectTrack (200);
    EXPECT_EQ (engine.currentTrackIndex.load(), second) << "out of range: nothing";
    EXPECT_EQ (store.getUndoLabels(), labels) << "selection makes no undo step";
    // No clip belongs to no track, and the answer for that is -1 and not track 0.
    EXPECT_EQ (shell->findTrackIndexForContent (nullptr), -1);
}

TEST_F (ShellOperations, TheClockReportsACrashedInstrumentOnceAndNonFiniteAudioInAToast)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    addTrack (shell->getStore());
    // Crash flag and counter are set by hand in place of a failing instrument. The clock's tasks
    // find them by polling.
    engine.getTrack (0)->instrumentCrashed = true;
    engine.trackNonFiniteCount[0] = 2;
    runClock (*shell, 4);
    // A second round of ticks gives the clock time to report the crash again, which the count of
    // one below rules out.
    runClock (*shell, 4);
    const auto crashes = juce::StringArray::fromLines (logFile.loadFileAsString());
    int told = 0;
    // Counts lines instead of using logHas, which could not tell one report from two.
    for (const auto& line : crashes)
        told += line.contains ("[HostAudioProcessor] VST instrument processBlock crashed track=0") ? 1 : 0;
    EXPECT_EQ (told, 1);
    EXPECT_TRUE (logHas ("[NonFiniteAudio] "));
    ASSERT_NE (shell->getToast(), nullptr);
    // Closes whatever was opened modally, so that nothing is left waiting when the shell goes.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}

TEST_F (ShellOperations, NonFiniteNoticesNameTheMasterAndUnnamedTracksInTheUserLanguage)
{
    {
        // The shell lives in an inner block, so it is destroyed while the test's language is still
        // installed. The mappings are removed only after that.
        auto shell = VirodadTest::makeShell (engine, devices, true);
        // After the shell's start-up, which installs the settings' language.
        juce::LocalisedStrings::setCurrentMappings (
            new juce::LocalisedStrings ("language: Test\n\"Master\" = \"Summe\"\n\"Track\" = \"Spur\"\n", false));
        addTrack (shell->getStore());
        engine.masterNonFiniteCount = 1;
        // Counters are indexed from 0 but the notice counts from 1, so index 3 is expected as
        // "Spur 4".
        engine.trackNonFiniteCount[3] = 1; // past the project's tracks: no name of its own
        runClock (*shell, 4);
        runClock (*shell, 4);
        EXPECT_TRUE (logHas ("[NonFiniteAudio] Summe")) << logFile.loadFileAsString();
        EXPECT_TRUE (logHas ("[NonFiniteAudio] Spur 4")) << logFile.loadFileAsString();
        // The untranslated word must not appear beside the translated one.
        EXPECT_FALSE (logHas ("[NonFiniteAudio] Master"));
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    }
    // The mappings are global to the process. Null removes and deletes the test's language, so
    // later tests read plain texts again.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

TEST_F (ShellOperations, TheShellMakesTheTransportCoordinatorTheSanctionedWayToMoveTheTransport)
{
    // Switched off first, so that the true below can only come from making the shell and not from
    // an earlier test.
    Virodad::setTransportMutationStrict (false);
    auto shell = VirodadTest::makeShell (engine, devices, true);
    EXPECT_TRUE (Virodad::isTransportMutationStrict());
}

// Stopping the transport puts out the piano roll's lit keys, the toolbar's
// stop, the shell's own stop and a stop that comes with the state (as a
// collaborator's does) alike.
TEST_F (ShellOperations, StoppingPutsOutThePianoRollsLitKeys)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& roll = shell->getPianoRoll().getRoll();
    for (const juce::String way : {"stopPlayback", "stop button", "state"})
    {
        SCOPED_TRACE (way);
        shell->togglePlayback ("space");
        ASSERT_TRUE (shell->getStore().getState().transport.playing);
        // Each way needs an engine that really plays, or the wait for it to stop would be met at
        // once and prove nothing.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
        roll.setKeyActive (60, true);
        ASSERT_EQ (roll.getActiveKeys(), std::vector<int>{60});
        if (way == "stop button")
            shell->handleStopButton();
        else if (way == "stopPlayback")
            shell->stopPlayback();
        else
        {
            // Goes straight to the store and past both of the shell's stop methods, so the shell
            // has to notice the change of state by itself.
            VirodadStore::StopAction stop;
            stop.positionBeats = -1.0;
            stop.undo = VirodadStore::makeActionUndoInfo ("Stop", false, false);
            shell->getStore().dispatch (stop);
        }
        // The keys are looked at only after the engine has stopped, since a stop that comes
        // through the state may reach it later.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !engine.playing.load(); }, 3000));
        EXPECT_TRUE (roll.getActiveKeys().empty());
    }
}

// The shell's own stop stops the engine alone and then dispatches the store's
// stop; the stop button's stop has the coordinator do both.
TEST_F (ShellOperations, TheShellsStopStopsTheEngineAloneAndTheStopButtonThroughTheCoordinator)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    for (const bool toolbar : {false, true})
    {
        SCOPED_TRACE (toolbar ? "stop button" : "stopPlayback");
        // Each pass starts with an empty log. Otherwise the first pass's line would still be there
        // when the second checks that it is absent.
        logFile.deleteFile();
        shell->togglePlayback ("space");
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
        if (toolbar)
            shell->handleStopButton();
        else
            shell->stopPlayback();
        // Checked without pumping messages: both ways have stopped the engine and the store by the
        // time they return.
        EXPECT_FALSE (engine.playing.load());
        EXPECT_FALSE (shell->getStore().getState().transport.playing);
        // Exactly one of the two lines is expected in each pass: stopEngineOnly for the shell's
        // own stop, stopEngineAndSyncStore for the button.
        EXPECT_EQ (logHas ("[Transport] stopEngineOnly (wasPlaying=1)"), !toolbar);
        EXPECT_EQ (logHas ("[Transport] stopEngineAndSyncStore (wasPlaying=1)"), toolbar);
    }
    // Stopped already: the store is told, the engine is left alone.
    logFile.deleteFile();
    shell->stopPlayback();
    EXPECT_FALSE (logHas ("stopEngineOnly"));
    EXPECT_FALSE (logHas ("stopEngineAndSyncStore"));
}

// An instrument whose presets live under another id (its alias) is matched
// from that folder.
TEST_F (ShellOperations, AGeneralMidiProgramFindsPresetsUnderTheInstrumentsPresetId)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    const int track = addTrack (store);
    shell->loadInternalInstrument (track, "zezar-ezozo");

    // The folder carries the preset id and not the instrument's own id, which is the one the calls
    // are given.
    const auto folder = Virodad::getUserPresetsRootFolder().getChildFile ("internal-verezureviv");
    ASSERT_TRUE (folder.createDirectory());
    folder.getChildFile ("Grand Keys.json").replaceWithText (R"({"device": {"marker": 11}, "modulators": []})");
    folder.getChildFile ("Soft Pad.json").replaceWithText (R"({"marker": 12})");

    shell->applyGmProgramPresetToTrack (track, "zezar-ezozo", 0); // "Acoustic Grand Piano"
    ASSERT_FALSE (store.getUndoLabels().isEmpty());
    EXPECT_EQ (store.getUndoLabels()[0], "Update internal instrument");
    // 11 is the marker of "Grand Keys" in the alias folder. 12 would mean the wrong preset, and 0
    // that no state with a marker was applied.
    EXPECT_EQ ((int)store.getState().tracks[(size_t)track].internalInstrumentState.getProperty ("marker", 0), 11);
}
