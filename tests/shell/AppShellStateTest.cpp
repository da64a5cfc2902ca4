/*
 * Drives a complete shell with its store and engine and checks that a change made at one end
 * arrives at the other. Tests dispatch actions or replace the state; the shell's listener carries
 * the change to the engine and to the editors. Engine changes are queued, so a test drains them
 * before looking at tracks or clips there. What is posted, or done by the loader, needs the
 * message loop pumped first. The fixtures build on one another, adding clips and a bound piano
 * roll, or four tracks of different kinds, to the same shell.
 */
#include "app/audio/TestAudioDevice.h"
#include "shell/ShellStateListener.h"
#include "Common/TrackColourThemes.h"
#include "shell/AppShell.h"
#include "shell/ops/ShellKeyRouting.h"
#include "shell/state/CommandsState.h"
#include "shell/ShellTabStrip.h"
#include "app/StartupOptions.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "widgets/ColorPickerButton.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/ops/TypingPianoKeys.h"
#include "editors/PianoRollComponent.h"
#include "editors/PianoRollContainer.h"
#include "shell/MainToolbar.h"
#include "shell/ShellMaker.h"
#include "shell/ShellFakes.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/recorder/ActionRecorder.h"
#include "store/json/ProjectJson.h"
#include "theme/SharedColours.h"
#include "theme/ThemePalette.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "sync/SyncTestSupport.h"
#include "shell/ClipMoveController.h"
#include "shell/ContentStateApplier.h"
#include "rack/RackTabComponent.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <tuple>


using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

namespace
{
using VirodadTest::notesJson;
using VirodadTest::volumeAction;

// A shell with its store, over a home folder of the test's own.
class ShellStateFixture : public VirodadTest::ShellHomeFixture
{
protected:
    // The shell is built on the engine and the device manager, so they are declared before it and
    // destroyed after it.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void SetUp() override
    {
        // The home folder comes first, so the shell already finds the test's own folder when it
        // starts.
        ShellHomeFixture::SetUp();
        // Not test mode: the save and open commands then go through their choosers.
        shell = VirodadTest::makeShell (engine, devices, false);
        shell->setSize (800, 600);
    }

    void TearDown() override
    {
        // The shell goes first. The pumping then lets messages it had posted run out while the
        // home folder still exists.
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    VirodadStore::StateStore& store() { return shell->getStore(); }

    // The audio thread's part: the engine takes the commands the syncs queued.
    void drainEngineCommands() { SyncTest::drainCommands (engine); }

    // Writes a default project with the given number of tracks into the home folder. With a
    // plug-in file, track 0 names it twice, as the instrument path in its state and in the
    // "plugins" section under "0", so at least one track is needed then.
    juce::File writeProject (const juce::String& name, int tracks, const juce::File& pluginFile = {})
    {
        auto state = VirodadStore::makeDefaultAppState (tracks);
        if (pluginFile != juce::File())
            state.tracks[0].instrumentPluginPath = pluginFile.getFullPathName();
        auto document = VirodadStore::appStateToVar (state);
        if (pluginFile != juce::File())
        {
            // These objects are counted by reference: each one is owned once it is wrapped in a
            // var below, so none is deleted by hand.
            auto* plugins = new juce::DynamicObject();
            auto* t0 = new juce::DynamicObject();
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("name", "Synth");
            entry->setProperty ("identifier", pluginFile.getFullPathName());
            entry->setProperty ("format", "CLAP");
            t0->setProperty ("instrument", juce::var (entry));
            plugins->setProperty ("0", juce::var (t0));
            document.getDynamicObject()->setProperty ("plugins", juce::var (plugins));
        }
        auto file = home.getChildFile (name);
        file.replaceWithText (juce::JSON::toString (document, true));
        return file;
    }

    // Both conditions are needed: "not loading" is also true for a load that failed, and the path
    // shows that it is this file that arrived. Gives false when the pumping runs out of time.
    bool waitForLoad (const juce::File& file)
    {
        return pumpMessagesUntil (
            [&]
            {
                return !shell->getProjectController().isLoading()
                       && store().getState().filePath == file.getFullPathName();
            });
    }
};

TEST_F (ShellStateFixture, AStoreChangeReachesTheEngineThroughTheListener)
{
    // Building the shell may already have run the listener, so the test counts from here.
    const auto runsBefore = shell->getStateListener().runs;
    store().replaceState (VirodadStore::makeDefaultAppState (3), true);
    drainEngineCommands();
    ASSERT_NE (engine.getTrack (2), nullptr);
    EXPECT_EQ (engine.getTrack (2)->uid, store().getState().tracks[2].trackUid);

    store().dispatch (volumeAction (1, 0.25f));
    drainEngineCommands();
    EXPECT_EQ (engine.getTrack (1)->volume, 0.25f);
    // One run for the replaced state and one for the volume: the listener runs once per change.
    EXPECT_EQ (shell->getStateListener().runs, runsBefore + 2);

    // The UI stage follows the selection into the engine.
    VirodadStore::SelectTracksAction select;
    select.primaryTrackIndex = 2;
    select.selectedTrackIndices = {2};
    store().dispatch (select);
    // Read without draining: the selection goes straight into the engine's atomic index, not
    // through the command queue.
    EXPECT_EQ (engine.currentTrackIndex.load(), 2);
}

TEST_F (ShellStateFixture, AReplayFileGivenAtStartIsPlayedIntoTheStoreAndTheEngine)
{
    const auto trace = home.getChildFile ("actions.json");
    {
        // The trace is recorded from a separate store inside this block, so neither that store nor
        // the recorder is left when the shell plays the file.
        VirodadStore::StateStore recorded;
        recorded.replaceState (VirodadStore::makeDefaultAppState (2), true);
        VirodadStore::ActionRecorder recorder (recorded);
        ASSERT_TRUE (recorder.startRecording (trace));
        // 0.375 is three eighths, exact in binary, so the comparisons below can ask for equality
        // after the value has been written out as text and read back.
        recorded.dispatch (volumeAction (1, 0.375f));
        ASSERT_TRUE (recorder.stopRecording());
    }

    // Assigning alone would build the new shell while the old one still used the same engine and
    // devices, so the old one goes first.
    shell.reset();
    shell = VirodadTest::makeShell (engine, devices, false, Virodad::GpuStartupOverride::none, trace.getFullPathName());
    ASSERT_TRUE (pumpMessagesUntil (
        [&] { return store().getState().tracks.size() == 2 && store().getState().tracks[1].volume == 0.375f; }));
    drainEngineCommands();
    EXPECT_EQ (engine.getTrack (1)->volume, 0.375f);
}

TEST_F (ShellStateFixture, ATrackWhosePluginFailsIsMutedOnceWithAnUndoEntry)
{
    auto state = VirodadStore::makeDefaultAppState (2);
    // The path names a file that does not exist, so loading the instrument is bound to fail.
    state.tracks[1].instrumentPluginPath = home.getChildFile ("missing.clap").getFullPathName();
    store().replaceState (state, true);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getState().tracks[1].mute; }));
    EXPECT_FALSE (store().getState().tracks[0].mute);
    // The automatic mute is an ordinary step in the history, so the user can undo it like one of
    // their own.
    EXPECT_EQ (store().getUndoLabels(), juce::StringArray ({"Toggle mute"}));

    // The user unmutes it: the still failing plug-in does not mute it again.
    VirodadStore::SetTrackMuteAction unmute;
    unmute.trackIndex = 1;
    unmute.mute = false;
    unmute.undo = VirodadStore::makeActionUndoInfo ("Toggle mute", true, false);
    store().dispatch (unmute);
    pumpMessages (100);
    EXPECT_FALSE (store().getState().tracks[1].mute);
    // Two steps: the automatic mute and the user's unmute. A third would mean that the track was
    // muted again.
    EXPECT_EQ (store().getUndoCount(), 2u);
}

TEST_F (ShellStateFixture, SaveThenReopenThroughTheChoosersGivesTheSameProject)
{
    auto& controller = shell->getProjectController();
    // Collects the kind of every chooser asked for, in order, so the test can also tell when none
    // was opened.
    juce::StringArray launched;
    juce::File answer;
    // Replaces the native dialog and answers at once from "answer", which the test changes between
    // commands. The shell must count as having a chooser open while this runs and no longer once
    // the command returns.
    controller.dialogs.runChooser = [&] (juce::FileChooser&, int flags, std::function<void (const juce::File&)> chosen)
    {
        launched.add ((flags & juce::FileBrowserComponent::saveMode) != 0 ? "save" : "open");
        EXPECT_TRUE (shell->isFileChooserActive());
        chosen (answer);
    };

    // A loaded project takes its loop flag from the "loopEnabled" preference (on).
    auto start = VirodadStore::makeDefaultAppState (2);
    // Taking the preference's value now keeps the loop flag the same through the reopen; otherwise
    // the two saved files compared at the end could differ in it.
    start.project.isLoopingEnabled = shell->settingsValues().loopEnabled;
    store().replaceState (start, true);
    store().dispatch (volumeAction (1, 0.25f));
    VirodadStore::SetTrackNameAction rename;
    rename.trackIndex = 0;
    rename.name = "Lead";
    store().dispatch (rename);
    ASSERT_TRUE (store().getState().isDirty);

    // Untitled: "Save" asks for a name; the one given gets the extension.
    answer = home.getChildFile ("song");
    shell->saveProject();
    const auto saved = home.getChildFile ("song.kelv");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (launched, juce::StringArray ({"save"}));
    EXPECT_FALSE (shell->isFileChooserActive());
    EXPECT_FALSE (store().getState().isDirty);
    EXPECT_EQ (store().getState().filePath, saved.getFullPathName());

    // A cancelled chooser changes nothing.
    shell->newProject();
    // A copy, because the state it is compared with later is read again from the store after the
    // cancelled open.
    const auto starterTracks = store().getState().tracks;
    ASSERT_EQ (starterTracks.size(), 2u) << "a new project starts with the starter song";
    // An empty File is how the chooser reports that the user cancelled.
    answer = juce::File();
    shell->loadProject();
    pumpMessages (50);
    EXPECT_EQ (store().getState().tracks, starterTracks);
    EXPECT_FALSE (shell->isFileChooserActive());

    answer = saved;
    shell->loadProject();
    ASSERT_TRUE (waitForLoad (saved));
    // The cancelled chooser counts as well: one save, the cancelled open and the open that loaded
    // the file.
    EXPECT_EQ (launched, juce::StringArray ({"save", "open", "open"}));
    const auto& reopened = store().getState();
    ASSERT_EQ (reopened.tracks.size(), 2u);
    EXPECT_EQ (reopened.tracks[0].name, "Lead");
    EXPECT_EQ (reopened.tracks[1].volume, 0.25f);
    // Opening a project starts a new history, so undo cannot lead back into the project before it.
    EXPECT_FALSE (store().canUndo());
    drainEngineCommands();
    ASSERT_NE (engine.getTrack (1), nullptr);
    EXPECT_EQ (engine.getTrack (1)->volume, 0.25f);

    // Titled now: "Save" writes at once, and the same project gives the same
    // file, but for the track colours the reopen took from the file's "color"
    // as the tracks' own (the legacy colours are on in a plain open).
    const auto first = saved.loadFileAsString();
    shell->saveProject();
    // Still three: the project has a path by now, so this save opened no chooser.
    EXPECT_EQ (launched.size(), 3);
    auto again = juce::JSON::parse (saved.loadFileAsString());
    ASSERT_EQ (again["tracks"].size(), 2);
    for (int i = 0; i < again["tracks"].size(); ++i)
    {
        // The object is shared with the document, so removing the property here changes "again"
        // itself.
        auto* track = again["tracks"][i].getDynamicObject();
        ASSERT_NE (track, nullptr);
        // The reopen must have copied the file's colour and nothing else into "customColor". Once
        // that is shown, the property is removed, and the rest of the file has to match the first
        // save exactly.
        EXPECT_EQ (track->getProperty ("customColor").toString(), track->getProperty ("color").toString());
        EXPECT_EQ (track->getProperty ("color").toString().length(), 6);
        track->removeProperty ("customColor");
    }
    // Both texts pass through the same parser and writer, so differences in layout do not count.
    EXPECT_EQ (juce::JSON::toString (again, true), juce::JSON::toString (juce::JSON::parse (first), true));
}

TEST_F (ShellStateFixture, QuittingAsksOnlyWhenSomethingIsUnsaved)
{
    int quits = 0;
    ASSERT_FALSE (store().getState().isDirty);
    shell->confirmClose ([&] { ++quits; });
    // With nothing unsaved the callback runs inside the call, without a dialog or any pumping.
    EXPECT_EQ (quits, 1);

    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    store().replaceState (VirodadStore::makeDefaultAppState (1), true);
    store().dispatch (volumeAction (0, 0.5f));
    ASSERT_TRUE (store().getState().isDirty);
    shell->confirmClose ([&] { ++quits; });
    auto* modals = juce::ModalComponentManager::getInstance();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return modals->getNumModalComponents() == 1; }));
    // The question is on screen and the callback has not run: closing waits for the answer.
    EXPECT_EQ (quits, 1);
    modals->cancelAllModalComponents(); // the user cancels
    // The dialog's end is delivered through the message loop, so a wrong quit after the cancel
    // would turn up during this pumping.
    pumpMessages (50);
    EXPECT_EQ (quits, 1);
    EXPECT_EQ (modals->getNumModalComponents(), 0);
}

// The shell torn down while a load is at one of its stages: nothing it
// posted runs afterwards, and the loader is stopped before the store and
// the sync go (a loader still running would use them).
TEST_F (ShellStateFixture, ShutdownDuringALoadStopsTheLoaderFirst)
{
    // An existing file where the project names a plug-in: the loader asks the
    // message thread to list its types and waits for it.
    const auto junk = home.getChildFile ("junk.clap");
    junk.replaceWithText ("not a plug-in");

    // Three points at which the shell can go: the start message is still queued; the loader has
    // finished and its result is queued; the loader is blocked, waiting for the message thread to
    // list a plug-in's types.
    enum class Stage
    {
        postedStart,
        resultPosted,
        loaderWaits
    };
    for (const auto stage : {Stage::postedStart, Stage::resultPosted, Stage::loaderWaits})
    {
        SCOPED_TRACE ((int)stage);
        // The first round uses the shell from SetUp; each later round needs a new one, because the
        // round before ended by destroying its shell.
        if (shell == nullptr)
            shell = VirodadTest::makeShell (engine, devices, false);
        const auto file = writeProject ("load.kelv", 6, stage == Stage::loaderWaits ? junk : juce::File());
        shell->openProjectFile (file);
        ASSERT_TRUE (shell->getProjectController().isLoading());

        if (stage != Stage::postedStart)
        {
            // Only the posted start: what the loader posts next finds this thread busy.
            while (!engine.projectLoadInProgress.load())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
            juce::Thread::sleep (200); // unpumped: the loader finishes, or waits for this thread
            // The result may be ready by now, but it needs this thread to deliver it, so the load
            // still counts as running.
            ASSERT_TRUE (shell->getProjectController().isLoading());
        }

        const auto started = juce::Time::getMillisecondCounter();
        shell.reset();
        // A loader that waits for the message thread must be woken by the shutdown. If it were
        // not, the reset would sit here until some time-out.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1500u); // exit requests, not time-outs
        EXPECT_FALSE (engine.projectLoadInProgress.load());
        pumpMessages (100); // the posted phases and results find nothing to run
    }
}

// Two MIDI clips: 101 on track 1 (shown in the roll) and 102 on track 0.
class ShellContentFixture : public ShellStateFixture
{
protected:
    // Belongs to the shell's editor container; the pointer must not be used once the shell is
    // gone.
    Virodad::PianoRollContainer* roll = nullptr;

    void SetUp() override
    {
        ShellStateFixture::SetUp();
        auto state = VirodadStore::makeDefaultAppState (2);
        // A note is given as pitch, start and length in beats, so clip 101 holds pitch 60 for one
        // beat and clip 102 pitch 72 for two.
        for (const auto& [id, track, notes] :
             {std::tuple{101, 1, notesJson ({{60, 0.0, 1.0}})}, std::tuple{102, 0, notesJson ({{72, 0.0, 2.0}})}})
        {
            VirodadStore::ContentState clip;
            clip.id = id;
            clip.trackIndex = track;
            clip.type = VirodadStore::ContentState::Type::Notes;
            clip.lengthBeats = 4.0;
            clip.notesData = notes;
            state.contents[clip.id] = clip;
        }
        store().replaceState (state, true);
        // The engine has to own the clips before the roll is bound to one; the last check of this
        // method needs the shown clip to resolve.
        drainEngineCommands();

        auto* container = shell->getContentEditorContainer();
        ASSERT_NE (container, nullptr);
        for (auto* editor : container->getEditors())
            if (editor->getEditorId() == "pianoroll")
                roll = dynamic_cast<Virodad::PianoRollContainer*> (editor);
        ASSERT_NE (roll, nullptr);
        roll->setContent (101);
        container->setActiveEditor (roll);
        ASSERT_NE (roll->resolveShownContent(), nullptr);
    }
};

TEST_F (ShellContentFixture, ANotesEditInTheStoreReachesTheBoundPianoRoll)
{
    VirodadStore::SetContentNotesAction edit;
    edit.contentId = 101;
    // The store keeps start and length, the roll start and end: 1.0 plus 0.5 ends at 1.5, and 2.0
    // plus 1.0 ends at 3.0.
    edit.notesData = notesJson ({{64, 1.0, 0.5}, {67, 2.0, 1.0}});
    store().dispatch (edit);

    // Nothing is pumped before this: a change dispatched on the message thread reaches the roll
    // within the dispatch.
    const auto& notes = roll->getEditedNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].pitch, 64);
    EXPECT_DOUBLE_EQ (notes[0].start, 1.0);
    EXPECT_DOUBLE_EQ (notes[0].end, 1.5);
    EXPECT_EQ (notes[1].pitch, 67);
    EXPECT_DOUBLE_EQ (notes[1].end, 3.0);

    // An edit of another clip leaves the roll's notes alone.
    edit.contentId = 102;
    edit.notesData = notesJson ({{40, 0.0, 1.0}});
    store().dispatch (edit);
    ASSERT_EQ (roll->getEditedNotes().size(), 2u);
    EXPECT_EQ (roll->getEditedNotes()[0].pitch, 64);
}

TEST_F (ShellContentFixture, ARemovedClipIsForgottenByTheEditorsAndTheGhostNotes)
{
    auto* applier = shell->getContentStateApplier();
    ASSERT_NE (applier, nullptr);
    auto* shown = roll->resolveShownContent();
    roll->setGhostNotesEnabled (true);
    // The applier remembers which engine clip it made the ghost notes for. That pointer has to be
    // dropped when the clip is deleted, or it would outlive the clip.
    applier->refreshPianoRollGhostNotes (shown);
    ASSERT_EQ (applier->getLastGhostNotesClip(), shown);

    VirodadStore::DeleteContentAction remove;
    remove.contentId = 101;
    store().dispatch (remove);
    drainEngineCommands();

    // Content id 0 means that the roll shows no clip.
    EXPECT_EQ (roll->getContent(), 0);
    EXPECT_EQ (shell->getContentEditorContainer()->getActiveEditor(), nullptr);
    EXPECT_EQ (applier->getLastGhostNotesClip(), nullptr);
    EXPECT_EQ (roll->resolveShownContent(), nullptr);
}

TEST_F (ShellContentFixture, TheShellGoesWithAClipStillBoundAndAnApplyPosted)
{
    roll->setGhostNotesEnabled (true);
    shell->getContentStateApplier()->refreshPianoRollGhostNotes (roll->resolveShownContent());

    // An apply posted from another thread finds the shell gone.
    auto state = store().getState();
    state.contents[101].notesData = notesJson ({{50, 0.0, 1.0}});
    std::thread poster ([&] { shell->applyStateToUiStage (state); });
    // The message thread is held in join() and destroys the shell straight afterwards, so the
    // posted apply cannot run before the shell is gone. The pumping then gives it the chance to do
    // harm.
    poster.join();
    shell.reset();
    pumpMessages (50);
}
} // namespace

namespace
{
// Four tracks (instrument, audio, drums, instrument) with a notes clip on
// track 0, an audio clip on track 1 and a beats clip on track 2.
class ClipOperationsFixture : public ShellStateFixture
{
public:
    // Public because a test below forms pointers to these members by naming this class, which C++
    // does not allow a derived test class to do with protected members.
    juce::int64 notesClip = 0, audioClip = 0, beatsClip = 0;

protected:
    void SetUp() override
    {
        ShellStateFixture::SetUp();
        auto state = VirodadStore::makeDefaultAppState (4);
        state.tracks[1].type = VirodadStore::TrackState::Type::Audio;
        state.tracks[2].type = VirodadStore::TrackState::Type::Drums;
        store().replaceState (state, true);
        // The second argument is the content type as a number: 0 for notes, 1 for audio, 3 for
        // beats. Track 3 stays an empty instrument track, a free target for moves and clones.
        notesClip = create (0, 0);
        audioClip = create (1, 1);
        beatsClip = create (2, 3);
        drainEngineCommands();
        store().replaceState (store().getState(), true); // no history to start from
    }

    // The id is drawn from the store before the action is dispatched, so the caller can find the
    // clip later without searching for it.
    juce::int64 create (int track, int type)
    {
        VirodadStore::CreateContentAction a;
        a.trackIndex = track;
        a.type = type;
        a.startBeat = 4.0;
        a.lengthBeats = 4.0;
        a.name = "clip";
        a.contentId = store().nextEntityId();
        store().dispatch (a);
        return a.contentId;
    }

    // The pointers refer to the store's present state; tests call this again after a change
    // instead of keeping the list.
    std::vector<const VirodadStore::ContentState*> clipsOn (int track) { return store().getState().trackContents (track); }
};
} // namespace

TEST_F (ClipOperationsFixture, CloningChecksTheKindOnlyAcrossTracksAndMakesOneUndoStep)
{
    ASSERT_NE (engine.getTrack (3), nullptr);
    ASSERT_EQ (engine.getTrack (1)->kind, 1);

    // A notes clip onto the audio track: nothing, no undo entry.
    shell->getClipMoveController()->cloneClipToTrack (0, notesClip, 1, 8.0, false);
    EXPECT_EQ (store().getUndoCount(), 0u);
    // An audio clip onto an instrument track: nothing.
    shell->getClipMoveController()->cloneClipToTrack (1, audioClip, 3, 8.0, false);
    EXPECT_EQ (store().getUndoCount(), 0u);

    // Onto its own track at a negative beat: beat 0, one step "Clone clip".
    shell->getClipMoveController()->cloneClipToTrack (1, audioClip, 1, -5.0, false);
    ASSERT_EQ (clipsOn (1).size(), 2u);
    // The clone is second although beat 0 lies before the original's beat 4: the list is not
    // sorted by start.
    EXPECT_EQ (clipsOn (1)[1]->startBeat, 0.0);
    EXPECT_EQ (store().getUndoLabels(), juce::StringArray ({"Clone clip"}));

    // A beats clip goes anywhere; a target of -3 is track 0.
    shell->getClipMoveController()->cloneClipToTrack (2, beatsClip, -3, 2.0, false);
    // The notes clip from SetUp and the clone of the beats clip, whose target of -3 was raised to
    // 0.
    EXPECT_EQ (clipsOn (0).size(), 2u);
    EXPECT_EQ (store().getUndoCount(), 2u);

    // A notes clip onto another instrument track; 200 is track 127, which holds none.
    shell->getClipMoveController()->cloneClipToTrack (0, notesClip, 3, 1.0, true);
    EXPECT_EQ (clipsOn (3).size(), 1u);
    shell->getClipMoveController()->cloneClipToTrack (0, notesClip, 200, 1.0, false);
    // The three steps are the audio clone on its own track, the beats clone on track 0 and the
    // notes clone on track 3. The attempt at track 200 adds none.
    EXPECT_EQ (store().getUndoCount(), 3u);

    // One undo takes one clone back.
    store().dispatch (VirodadStore::UndoAction{});
    EXPECT_TRUE (clipsOn (3).empty());
}

TEST_F (ClipOperationsFixture, ClipsBeingRecordedAreNeitherClonedNorDeleted)
{
    drainEngineCommands();
    auto* sync = shell->getStateListener().getSyncHolder().get();
    ASSERT_NE (sync, nullptr);
    auto* clip = sync->findEngineContent (notesClip);
    ASSERT_NE (clip, nullptr);
    // The flag is set on the engine's clip and the store is not told, so both commands have to
    // look at the engine's clip before they act.
    clip->isRecording = true;
    shell->getClipMoveController()->cloneClipToTrack (0, notesClip, 0, 8.0, false);
    shell->getClipMoveController()->deleteClip (0, clip);
    EXPECT_EQ (store().getUndoCount(), 0u);
    clip->isRecording = false;

    // Named with another track: the store finds the clip where it lies.
    shell->getClipMoveController()->deleteClip (5, clip);
    EXPECT_TRUE (clipsOn (0).empty());
    EXPECT_EQ (store().getUndoLabels(), juce::StringArray ({"Delete clip"}));

    // Removed already, or none: nothing more.
    TrackContent gone;
    // A separate object carrying the deleted clip's id, because the engine's own clip may no
    // longer exist after the delete.
    gone.uniqueId = notesClip;
    shell->getClipMoveController()->deleteClip (0, &gone);
    shell->getClipMoveController()->deleteClip (0, nullptr);
    EXPECT_EQ (store().getUndoCount(), 1u);
}

TEST_F (ClipOperationsFixture, MovingToAnotherTrackNeedsAFittingKind)
{
    // A drag: notes onto instrument tracks, audio onto audio tracks, beats anywhere.
    struct Case
    {
        const char* what;
        // Points to the fixture member that holds the id, so a row can name its clip without
        // copying the number.
        juce::int64 ClipOperationsFixture::*clip;
        int target;
        bool moves;
    } cases[] = {
        {"notes to audio", &ClipOperationsFixture::notesClip, 1, false},
        {"audio to drums", &ClipOperationsFixture::audioClip, 2, false},
        {"outside the list", &ClipOperationsFixture::notesClip, 4, false},
        {"beats to instrument", &ClipOperationsFixture::beatsClip, 3, true},
        {"notes to instrument", &ClipOperationsFixture::notesClip, 3, true},
    };
    for (const auto& c : cases)
    {
        const auto before = store().getUndoCount();
        // Track 0 is passed as the source in every case, although the audio and beats clips lie on
        // tracks 1 and 2. The id finds the clip, not the track number.
        shell->getClipMoveController()->moveClipById (0, this->*c.clip, c.target, 12.0);
        EXPECT_EQ (store().getUndoCount(), before + (c.moves ? 1 : 0)) << c.what;
        if (c.moves)
        {
            EXPECT_EQ (store().getUndoLabels()[0], "Move clip to track") << c.what;
        }
    }
    // The beats clip and the notes clip, moved here by the last two cases.
    EXPECT_EQ (clipsOn (3).size(), 2u);

    // A project clip placed from another panel keeps beats on drums tracks.
    shell->getClipMoveController()->moveClipToTrackById (beatsClip, 0, 0.0);
    // Track 0 has been empty since the notes clip left for track 3. A drag may put beats on an
    // instrument track, but this way of placing a clip refuses it.
    EXPECT_TRUE (clipsOn (0).empty()) << "beats placed onto an instrument track";
    shell->getClipMoveController()->moveClipToTrackById (beatsClip, 2, 0.0);
    ASSERT_EQ (clipsOn (2).size(), 1u);
    // The clip comes back from track 3, where the drag had left it, and keeps its id.
    EXPECT_EQ (clipsOn (2)[0]->id, beatsClip);
}

TEST_F (ClipOperationsFixture, MovesClampTheBeatSkipTakesAndRefreshTheViewsOnce)
{
    drainEngineCommands();
    auto* sync = shell->getStateListener().getSyncHolder().get();
    ASSERT_NE (sync, nullptr);
    auto* clip = sync->findEngineContent (notesClip);
    ASSERT_NE (clip, nullptr);
    int refreshes = 0;
    shell->onClipViewsChanged = [&] { ++refreshes; };
    auto& moves = *shell->getClipMoveController();

    // The presenter names the clip's own track: a move on it to beat -3 lands at 0.
    moves.moveClip (0, clip, 0, -3.0);
    // Beat -3 is raised to 0, and since the track stays the same the step is called "Move clip"
    // rather than "Move clip to track".
    EXPECT_EQ (store().getState().findContent (notesClip)->startBeat, 0.0);
    EXPECT_EQ (store().getUndoLabels(), juce::StringArray ({"Move clip"}));
    EXPECT_EQ (refreshes, 1);

    // A take still recording, a null clip and id 0 stay put.
    clip->isRecording = true;
    moves.moveClip (0, clip, 3, 8.0);
    // The way by id has to find the engine's clip and see the recording flag just as the way by
    // pointer does.
    moves.moveClipById (0, notesClip, 3, 8.0);
    clip->isRecording = false;
    moves.moveClip (0, nullptr, 3, 8.0);
    moves.moveClipById (0, 0, 3, 8.0);
    EXPECT_EQ (store().getUndoCount(), 1u);
    EXPECT_EQ (refreshes, 1);

    // Onto another instrument track, a target above 127 counts as 127 (no track there).
    moves.moveClip (0, clip, 200, 8.0);
    EXPECT_EQ (store().getUndoCount(), 1u);
    moves.moveClip (0, clip, 3, 8.0);
    ASSERT_EQ (clipsOn (3).size(), 1u);
    EXPECT_EQ (clipsOn (3)[0]->startBeat, 8.0);
    EXPECT_EQ (store().getUndoLabels()[0], "Move clip to track");
    // One refresh for each move that changed something; the refused ones in between caused none.
    EXPECT_EQ (refreshes, 2);
}

TEST_F (ClipOperationsFixture, DeletingTheShownClipLetsTheEditorsGoBeforeTheEngineClip)
{
    drainEngineCommands();
    auto* clip = shell->getStateListener().getSyncHolder()->findEngineContent (notesClip);
    ASSERT_NE (clip, nullptr);
    shell->openBeatsEditorForTrack (0); // the track's first clip becomes the shown one
    ASSERT_EQ (shell->getActiveContent(), clip);
    // Compares ids rather than the clip's address, which may belong to nothing once the engine has
    // been drained.
    const auto notShown = [&]
    {
        const auto* shown = shell->getActiveContent();
        return shown == nullptr || shown->uniqueId != notesClip;
    };
    shell->getClipMoveController()->deleteClip (0, clip);
    // Checked before the drain: the editors must let go while the engine still has the clip. It is
    // checked again after draining and pumping, in case something binds the clip anew.
    EXPECT_TRUE (notShown());
    EXPECT_TRUE (clipsOn (0).empty());
    drainEngineCommands();
    pumpMessages (20);
    EXPECT_TRUE (notShown());
    store().dispatch (VirodadStore::UndoAction{});
    EXPECT_EQ (clipsOn (0).size(), 1u);
}

TEST_F (ClipOperationsFixture, ANewDrumsTrackShowsItsFirstClipInTheContentTab)
{
    drainEngineCommands();
    // Starts on another tab, so that both staying there and changing to "Content" can be seen.
    shell->getBottomTabs().setCurrentTabIndex (shell->getBottomTabs().indexOfTab ("Mixer"));
    auto& editors = *shell->getContentEditorContainer();
    editors.showPianoRoll();
    const auto* before = shell->getActiveContent();
    for (int track : {-1, 128, 3}) // outside, outside, a track without clips
        shell->openBeatsEditorForTrack (track);
    // The same shown clip and the same tab: a track outside the range or without clips leaves the
    // view alone.
    EXPECT_EQ (shell->getActiveContent(), before);
    EXPECT_EQ (shell->getCurrentBottomTabName(), "Mixer");
    shell->openBeatsEditorForTrack (2);
    ASSERT_NE (shell->getActiveContent(), nullptr);
    EXPECT_EQ (shell->getActiveContent()->uniqueId, beatsClip);
    EXPECT_EQ (shell->getCurrentBottomTabName(), "Content");
    // The arrangement must mark the same clip as active, so the two views do not disagree about
    // what is being edited.
    EXPECT_EQ (shell->getArrangementPanel().getActiveContentId(), beatsClip);
    EXPECT_TRUE (editors.isBeatsEditorActive());
}

TEST_F (ClipOperationsFixture, AMidiFileReplacesAClipsNotesAndNameInOneUndoStep)
{
    const auto dir = juce::File::createTempFile ("midi-replace");
    ASSERT_TRUE (dir.createDirectory());
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    seq.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    seq.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 480.0);
    seq.addEvent (juce::MidiMessage::noteOff (1, 64), 960.0);
    juce::MidiFile midi;
    // At 480 ticks to a quarter note the first note covers beat 0 to 1 and the second beat 1 to 2.
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (seq);
    const auto file = dir.getChildFile ("Riff.mid");
    {
        // The stream lives in a block of its own, so the file is flushed and closed before the
        // shell reads it.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (midi.writeTo (out));
    }
    const auto garbage = dir.getChildFile ("Broken.mid");
    ASSERT_TRUE (garbage.replaceWithText ("not a midi file"));

    shell->replaceClipFromMidiFile (notesClip, garbage);
    EXPECT_EQ (store().getUndoCount(), 0u) << "an unreadable file leaves the clip as it was";

    shell->replaceClipFromMidiFile (notesClip, file);
    const auto* clip = store().getState().findContent (notesClip);
    ASSERT_NE (clip, nullptr);
    // The name comes from the file, "Riff.mid" without its extension, in place of "clip".
    EXPECT_EQ (clip->name, "Riff");
    ASSERT_TRUE (clip->notesData.isArray());
    EXPECT_EQ (clip->notesData.getArray()->size(), 2);
    EXPECT_EQ (store().getUndoLabels(), juce::StringArray ({"Replace clip from MIDI"}));
    dir.deleteRecursively();
}

TEST_F (ShellStateFixture, APresetFileBelowTheRowsAddsATrackOfItsTypeNamedAfterTheFile)
{
    // Shows how the preset's "type" is read: "beats" gives a drums track, "sample" an audio track,
    // and a file without a type an instrument track. Text that is not JSON adds nothing, so the
    // last row's type is not looked at.
    struct Case
    {
        const char* file;
        const char* text;
        bool adds;
        VirodadStore::TrackState::Type type;
    } cases[] = {
        {"Kit Groove.kelvtrack", R"({"type": "beats"})", true, VirodadStore::TrackState::Type::Drums},
        {"Plain.kelvtrack", R"({"name": "x"})", true, VirodadStore::TrackState::Type::Instrument},
        {"Stem.kelvtrack", R"({"type": "sample"})", true, VirodadStore::TrackState::Type::Audio},
        {"Broken.kelvtrack", "not json {", false, {}},
    };
    for (const auto& c : cases)
    {
        const auto file = home.getChildFile (c.file);
        file.replaceWithText (c.text);
        const auto before = store().getState().tracks.size();
        shell->addTrackFromPresetFile (file);
        const auto& tracks = store().getState().tracks;
        ASSERT_EQ (tracks.size(), before + (c.adds ? 1 : 0)) << c.file;
        if (!c.adds)
            continue;
        EXPECT_EQ (tracks.back().type, c.type) << c.file;
        // The file's name wins over the one inside it: Plain.kelvtrack says "x", yet the track is
        // called "Plain".
        EXPECT_EQ (tracks.back().name, file.getFileNameWithoutExtension()) << c.file;
        // The history grows from case to case, so this asks whether the label is there, not for an
        // exact list.
        EXPECT_TRUE (store().getUndoLabels().contains ("Add track")) << c.file;
    }
}

TEST_F (ShellStateFixture, TheColourButtonKeepsAThemeColourAsItsIndexAndAnyOtherAsText)
{
    shell->selectTrack (1);
    const auto theme = Virodad::trackColorThemeColours ("It's Logical");
    auto* button = shell->getTrackColourButton();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getColour(), juce::Colour (0xffd94f4f)); // the palette's first swatch
    ASSERT_TRUE (button->onColourChosen);
    button->onColourChosen (30, theme[4]); // the swatch's index is not what counts
    // The colour is looked up in the theme, so swatch 30 with the theme's fifth colour is stored
    // as index 4. No text is kept beside it, and the track can follow the theme.
    EXPECT_EQ (store().getState().tracks[1].colorIndex, 4);
    EXPECT_EQ (store().getState().tracks[1].customColor, "");
    button->onColourChosen (4, juce::Colour (0xff123456));
    // Index 4 was passed again, but this colour is not in the theme, so it is kept as text: alpha
    // first, in capital hex digits.
    EXPECT_EQ (store().getState().tracks[1].customColor, "FF123456");
    EXPECT_EQ (shell->effectiveTrackColour (1), juce::Colour (0xff123456));
    EXPECT_EQ (store().getUndoLabels(), juce::StringArray ({"Set track color", "Set track color"}));
}

TEST_F (ShellStateFixture, LoopAndMetronomeChangedElsewhereReachTheToolbarButtons)
{
    auto& t = shell->getToolbar();
    const bool loopBefore = t.loopButton.getToggleState();
    // Dispatched from another thread, so the toolbar cannot be updated inside the call; the
    // buttons follow once messages are pumped.
    std::thread remote ([&]
                        {
                            store().dispatch (VirodadStore::SetMetronomeAction{
                                true, 0.5f, VirodadStore::makeActionUndoInfo ("Set metronome", true, false)});
                            store().dispatch (VirodadStore::SetLoopEnabledAction{
                                !loopBefore, VirodadStore::makeActionUndoInfo ("Toggle loop", true, false)});
                        });
    remote.join();
    pumpMessagesUntil ([&] { return t.metronomeButton.getToggleState(); }, 2000);
    EXPECT_TRUE (t.metronomeButton.getToggleState());
    EXPECT_EQ (t.loopButton.getToggleState(), !loopBefore);
    // Undo takes back the newest step, the loop. It is dispatched on the message thread, so the
    // button has followed by the next line, without pumping.
    store().dispatch (VirodadStore::UndoAction{});
    EXPECT_EQ (t.loopButton.getToggleState(), loopBefore);
}

TEST_F (ShellStateFixture, ADroppedProjectFileOpensAndOtherFilesAreNotTaken)
{
    const auto project = writeProject ("dropped.kelv", 3);
    const auto sample = home.getChildFile ("kick.wav");
    sample.replaceWithText ("RIFF");
    EXPECT_FALSE (shell->isInterestedInFileDrag ({sample.getFullPathName()}));
    // One project among the dragged files is enough for the shell to take the drag.
    EXPECT_TRUE (shell->isInterestedInFileDrag ({sample.getFullPathName(), project.getFullPathName()}));

    // A dropped project that no longer exists is not opened.
    shell->filesDropped ({home.getChildFile ("gone.kelv").getFullPathName()}, 10, 10);
    EXPECT_FALSE (shell->getProjectController().isLoading());

    // The sample comes first in the list on purpose: the shell has to look past it to the project.
    shell->filesDropped ({sample.getFullPathName(), project.getFullPathName()}, 10, 10);
    ASSERT_TRUE (waitForLoad (project));
    EXPECT_EQ (store().getState().tracks.size(), 3u);
}

// A window of the shell that is not a popped-out tab (effect detail, lobby)
// gets the bindings meant for every window, not the main window's.
TEST_F (ShellStateFixture, OtherWindowsKeysReachOnlyTheEveryWindowBindings)
{
    // There are two ways in: the KeyListener form also names the component the key came from,
    // while the shell's own keyPressed() takes the key alone and stands for the main window.
    auto& listener = static_cast<juce::KeyListener&> (*shell);
    juce::Component elsewhere;
    const juce::KeyPress insert (juce::KeyPress::insertKey);
    const auto markers = store().getState().project.markers.size();
    EXPECT_FALSE (listener.keyPressed (insert, &elsewhere));
    EXPECT_EQ (store().getState().project.markers.size(), markers) << "the marker key is the main window's";
    EXPECT_TRUE (shell->keyPressed (insert));
    EXPECT_EQ (store().getState().project.markers.size(), markers + 1);
    EXPECT_TRUE (listener.keyPressed (juce::KeyPress ('m', juce::ModifierKeys::commandModifier, 0), &elsewhere))
        << "the metronome key works in every window";
}

TEST_F (ShellStateFixture, TheShellsKeysPlayAndStepTheHistory)
{
    VirodadStore::SetBpmAction bpm;
    bpm.bpm = 133.0;
    bpm.undo = VirodadStore::makeActionUndoInfo ("Set BPM", true, false);
    const double before = store().getState().project.bpm;
    store().dispatch (bpm);

    const auto command = juce::ModifierKeys::commandModifier;
    EXPECT_TRUE (shell->keyPressed (juce::KeyPress ('z', command, 0)));
    EXPECT_EQ (store().getState().project.bpm, before);
    // A capital Y here and a small one below: the binding does not depend on the letter's case.
    EXPECT_TRUE (shell->keyPressed (juce::KeyPress ('Y', command, 0)));
    EXPECT_EQ (store().getState().project.bpm, 133.0);
    // Undone once more, so that the redo sent from the other window has something to do.
    shell->keyPressed (juce::KeyPress ('z', command, 0));
    // From another window of the shell, through the key listener.
    juce::Component elsewhere;
    EXPECT_TRUE (static_cast<juce::KeyListener&> (*shell).keyPressed (juce::KeyPress ('y', command, 0), &elsewhere));
    EXPECT_EQ (store().getState().project.bpm, 133.0);
    EXPECT_FALSE (shell->keyPressed (juce::KeyPress ('k', {}, 0))) << "no binding and no piano key";
    // The computer-keyboard piano is on by default: a key of its two rows plays.
    EXPECT_TRUE (shell->keyPressed (juce::KeyPress ('q', {}, 0)));
    EXPECT_EQ (shell->getLastKeyStage(), Virodad::ShellKeyStage::typingPiano);
    // Q plays note 60. The count shows that the note is held, so it has to be let go again when
    // the window loses its keys.
    EXPECT_EQ (shell->getTypingPiano().heldCount (60), 1);
    shell->handleMainWindowActiveChanged (false); // leaving the window lets go of it
    EXPECT_EQ (shell->getTypingPiano().heldCount (60), 0);
    EXPECT_FALSE (shell->keyPressed (juce::KeyPress ('q', {}, 0))) << "an inactive window takes no keys";
    shell->handleMainWindowActiveChanged (true);

    // Play needs an output: the test sound card stands for one.
    struct TestSoundCard
    {
        // The switch belongs to the whole process, so the destructor turns it off again however
        // the test ends.
        TestSoundCard() { Virodad::TestHostIo::setFakeAudioEnabled (true); }
        ~TestSoundCard() { Virodad::TestHostIo::setFakeAudioEnabled (false); }
    } soundCard;
    EXPECT_TRUE (shell->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (store().getState().transport.playing);
    // A second Space within 120 ms is the same key press bouncing: ignored.
    shell->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (store().getState().transport.playing);
    // Just past the 120 ms, so the next Space counts as a press of its own and stops playback.
    juce::Thread::sleep (130);
    shell->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_FALSE (store().getState().transport.playing);
}

// The shell's command sets start unpublished: the main set's commands reach
// the registry (palette, control server) only once its registration turns
// publishing on; the floating-window set never publishes.
TEST (ShellCommandSets, TheMainSetPublishesOnlyOnceItsRegistrationTurnsItOn)
{
    Virodad::ShellCommandsState commands;
    const auto nothing = [] (const juce::var&) { return juce::var(); };
    commands.mainCommands.add ({"view.early", "Early", "View"}, {}, nothing);
    commands.floatingWindowCommands.add ({"view.floating", "Floating", "View"}, {}, nothing);
    EXPECT_FALSE (commands.commandRegistry.contains ("view.early"));
    EXPECT_FALSE (commands.commandRegistry.contains ("view.floating"));
    // Has to come before the next add(): a command goes to the registry when it is added with
    // publishing already on.
    commands.mainCommands.setPublishToRegistry (true);
    commands.mainCommands.add ({"view.late", "Late", "View"}, {}, nothing);
    EXPECT_TRUE (commands.commandRegistry.contains ("view.late"));
    EXPECT_TRUE (commands.mainCommands.execute ("view.early", {}).succeeded) << "still runs in its own set";
}

// Keys from a window of the shell that is no popped-out tab (an effect detail
// window, the lobby) meet the floating-window bindings only: its Ctrl+K works
// there, the main set's other keys do not.
TEST_F (ShellStateFixture, AnotherWindowsKeysMeetOnlyTheFloatingWindowBindings)
{
    const auto ctrl = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
    auto& listener = static_cast<juce::KeyListener&> (*shell);
    juce::Component elsewhere;

    const bool browser = shell->isBrowserVisible();
    // The return value is false as well, so the key stays free for whatever the other window wants
    // to do with it.
    EXPECT_FALSE (listener.keyPressed (juce::KeyPress ('b', ctrl | shift, 0), &elsewhere));
    EXPECT_EQ (shell->isBrowserVisible(), browser) << "a main-set key from another window";
    EXPECT_TRUE (shell->keyPressed (juce::KeyPress ('b', ctrl | shift, 0)));
    EXPECT_NE (shell->isBrowserVisible(), browser) << "the same key in the main window";

    const bool piano = shell->isKeyboardPianoEnabled();
    EXPECT_TRUE (listener.keyPressed (juce::KeyPress ('k', ctrl, 0), &elsewhere));
    EXPECT_NE (shell->isKeyboardPianoEnabled(), piano) << "Ctrl+K of the floating-window set";
    EXPECT_FALSE (shell->keyPressed (juce::KeyPress ('k', ctrl, 0))) << "the main set has no Ctrl+K";
    // Still the changed value: had the main window taken Ctrl+K too, the piano would have been
    // switched back.
    EXPECT_NE (shell->isKeyboardPianoEnabled(), piano);
}

TEST_F (ShellContentFixture, ARollGestureIsOneNotesEditUnderItsLabelAndUndoesAsOne)
{
    VirodadStore::SetContentNotesAction load;
    load.contentId = 101;
    load.notesData = notesJson ({{60, 0.0, 1.0}});
    store().dispatch (load);
    auto& surface = roll->getRoll();
    ASSERT_EQ (roll->getEditedNotes().size(), 1u);
    surface.gridStep = 0.25;
    surface.setTool (Virodad::PianoRollComponent::multiTool);
    const auto before = store().getUndoCount();
    // Turns pitch and beat into a point inside the cell: half a pixel right of the beat's line and
    // four pixels below the top of the row.
    auto point = [&] (int pitch, double beat)
    { return juce::Point<float> ((float)surface.xForBeat (beat) + 0.5f, (float)surface.rowTop (pitch) + 4.0f); };
    auto event = [&] (juce::Point<float> down, juce::Point<float> at)
    { return VirodadTest::dragEventOn (surface, down, at); };

    // Move the note two beats later.
    surface.mouseDown (event (point (60, 0.5), point (60, 0.5)));
    surface.mouseDrag (event (point (60, 0.5), point (60, 1.5)));
    surface.mouseDrag (event (point (60, 0.5), point (60, 2.5)));
    surface.mouseUp (event (point (60, 0.5), point (60, 2.5)));
    const auto& stored = store().getState().contents.at (101).notesData;
    ASSERT_EQ (stored.size(), 1);
    EXPECT_DOUBLE_EQ ((double)stored[0]["start"], 2.0);
    // Two drag events and a release, but one step: the store gets the result of the gesture, not
    // its stages.
    EXPECT_EQ (store().getUndoCount(), before + 1);
    EXPECT_EQ (store().getUndoLabels()[0], "Move Note");

    // Erase across it and a drawn note: one entry for the whole stroke.
    surface.mouseDown (event (point (72, 6.0), point (72, 6.0)));
    surface.mouseUp (event (point (72, 6.0), point (72, 6.0)));
    ASSERT_EQ (store().getState().contents.at (101).notesData.size(), 2);
    surface.setTool (Virodad::PianoRollComponent::eraseTool);
    surface.mouseDown (event (point (60, 2.5), point (60, 2.5)));
    surface.mouseDrag (event (point (60, 2.5), point (72, 6.5)));
    surface.mouseUp (event (point (60, 2.5), point (72, 6.5)));
    EXPECT_EQ (store().getState().contents.at (101).notesData.size(), 0);
    // Three steps since "before": the move, the drawn note and the erasing stroke. The undo below
    // therefore brings both notes back together.
    EXPECT_EQ (store().getUndoCount(), before + 3);
    EXPECT_EQ (store().getUndoLabels()[0], "Delete Note"); // newest first

    store().dispatch (VirodadStore::UndoAction{});
    pumpMessages (50);
    EXPECT_EQ (store().getState().contents.at (101).notesData.size(), 2);
    EXPECT_EQ (roll->getEditedNotes().size(), 2u) << "the undone state reaches the roll";
}

// A press that jiggles less than the drag threshold edits nothing, even where
// the snap has already nudged an off-grid note on screen.
TEST_F (ShellContentFixture, AJiggleUnderTheDragThresholdRecordsNoEdit)
{
    // With a grid of 0.25, the note loaded below at beat 0.1 is off the grid, so any snapping that
    // reached the store would show as a changed start or length.
    auto& surface = roll->getRoll();
    surface.gridStep = 0.25;
    surface.setTool (Virodad::PianoRollComponent::multiTool);
    struct Case
    {
        const char* what;
        int pitch; // a note of its own, so that each case loads afresh
        float pressX;
    };
    // The note runs from beat 0.1 to 1.1, so 0.6 is its middle, and one pixel left of 1.1 is its
    // right edge, where a drag would change the length.
    for (const auto& c : {Case{"the body", 60, (float) surface.xForBeat (0.6)},
                          Case{"the right edge", 62, (float) surface.xForBeat (1.1) - 1.0f}})
    {
        SCOPED_TRACE (c.what);
        VirodadStore::SetContentNotesAction load;
        load.contentId = 101;
        load.notesData = notesJson ({{(double) c.pitch, 0.1, 1.0}}); // beats 0.1 to 1.1
        store().dispatch (load);
        ASSERT_EQ (roll->getEditedNotes().size(), 1u);
        const auto before = store().getUndoCount();
        const float y = (float) surface.rowTop (c.pitch) + 4.0f;
        // Two pixels across and one down, which is less than a drag needs.
        const juce::Point<float> down (c.pressX, y), jiggled (c.pressX + 2.0f, y + 1.0f);
        surface.mouseDown (VirodadTest::dragEventOn (surface, down, down));
        surface.mouseDrag (VirodadTest::dragEventOn (surface, down, jiggled));
        surface.mouseUp (VirodadTest::dragEventOn (surface, down, jiggled));
        // A press on the body is at most the click that selects the note.
        for (std::size_t i = 0; i < store().getUndoCount() - before; ++i)
            EXPECT_EQ (store().getUndoLabels()[i], "Select notes");
        const auto& stored = store().getState().contents.at (101).notesData;
        ASSERT_EQ (stored.size(), 1);
        EXPECT_DOUBLE_EQ ((double) stored[0]["start"], 0.1);
        EXPECT_DOUBLE_EQ ((double) stored[0]["duration"], 1.0);
    }
}

// The demo project as the program opens it: its bass clip, selected, is drawn
// in the Content tab's piano roll. VIRODAD_SCREENSHOT_DIR keeps the window's picture.
TEST_F (ShellStateFixture, TheDemoBassClipShowsItsNotesInTheContentTab)
{
    const juce::File demo (VIRODAD_DEMO_PROJECT);
    if (!demo.existsAsFile())
        GTEST_SKIP() << "the build writes the demo project";
    shell->setSize (1600, 1000);
    shell->openProjectFile (demo);
    ASSERT_TRUE (waitForLoad (demo));

    // Zero means that no bass clip was found; if several tracks match, the last clip visited is
    // taken.
    juce::int64 bass = 0;
    for (const auto& [id, clip] : store().getState().contents)
        if (clip.type == VirodadStore::ContentState::Type::Notes &&
            store().getState().tracks[(size_t)clip.trackIndex].name.containsIgnoreCase ("bass"))
            bass = id;
    ASSERT_NE (bass, 0);
    VirodadStore::SelectContentAction select;
    select.contentId = bass;
    store().dispatch (select);
    Virodad::PianoRollContainer* roll = nullptr;
    // Waits until the roll both names the clip and has its notes, because front() below needs at
    // least one.
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            for (auto* editor : shell->getContentEditorContainer()->getEditors())
                if (editor->getEditorId() == "pianoroll")
                    roll = dynamic_cast<Virodad::PianoRollContainer*> (editor);
            return roll != nullptr && roll->getContent() == bass && !roll->getEditedNotes().empty();
        }));
    pumpMessages (100);
    ASSERT_TRUE (roll->isVisible());

    // The first note is drawn in the track's colour where the roll puts it.
    const auto& surface = roll->getRoll();
    const auto& first = roll->getEditedNotes().front();
    auto centre = surface.noteBounds (first).getCentre();
    centre.setY (surface.noteBounds (first).getY() + 1);
    // Scrolls until the note is about half-way down the view; max() keeps the position from going
    // above the top for high notes.
    roll->getViewport().setViewPosition (0, std::max (0, centre.y - roll->getHeight() / 2));
    const auto image = shell->createComponentSnapshot (shell->getLocalBounds(), false);
    // Worked out after the scrolling, since that moves the surface inside the shell and with it
    // the point to look at.
    const auto inShell = shell->getLocalPoint (&surface, centre);
    EXPECT_NE (image.getPixelAt (inShell.x, inShell.y), ThemePalette::instance().app.tracks.editorGridBg);

    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("demoBassPianoRoll.png"));
        // A FileOutputStream opens an existing file at its end, so an older picture has to be cut
        // away before the new one is written.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

// A new project leaves no clip editor on a clip of the old one.
TEST_F (ShellStateFixture, ANewProjectEmptiesEveryClipEditor)
{
    const juce::File demo (VIRODAD_DEMO_PROJECT);
    if (!demo.existsAsFile())
        GTEST_SKIP() << "the build writes the demo project";
    shell->openProjectFile (demo);
    ASSERT_TRUE (waitForLoad (demo));
    juce::int64 notes = 0;
    for (const auto& [id, clip] : store().getState().contents)
        if (clip.type == VirodadStore::ContentState::Type::Notes)
            notes = id;
    ASSERT_NE (notes, 0);
    VirodadStore::SelectContentAction select;
    select.contentId = notes;
    store().dispatch (select);
    auto* container = shell->getContentEditorContainer();
    // An editor and a shown clip have to be there first; otherwise the checks for "none" after the
    // new project would prove nothing.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return container->getActiveEditor() != nullptr && shell->getActiveContent() != nullptr; }));

    shell->newProject();
    pumpMessages (10);
    EXPECT_EQ (shell->getActiveContent(), nullptr);
    EXPECT_EQ (container->getActiveEditor(), nullptr);
    EXPECT_TRUE (container->getEmptyOverlay().isVisible());
    // Goes through the hidden editors too, because one that is not active could still hold a clip
    // of the old project.
    for (auto* editor : container->getEditors())
    {
        EXPECT_EQ (editor->getContent(), 0) << editor->getEditorId();
        EXPECT_FALSE (editor->getComponent()->isVisible()) << editor->getEditorId();
    }
}
