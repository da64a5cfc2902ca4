/*
 * Drives a project lifecycle controller against an engine, a state store and a recent-projects
 * list, and checks what loading, saving, shutting down and starting anew leave behind. The fixture
 * gives the controller callbacks that append short words to a shared log, so a test can compare
 * the order of phases as one string. Dialogs are swapped for functions that record their text or
 * answer at once. A load advances through messages, so a test starts one, pumps until a condition
 * holds, and then reads the store, engine and log.
 */
#include "shell/ProjectLifecycleController.h"
#include "Common/RenderPathGuard.h"
#include "editors/AppClipboard.h"
#include "store/json/ProjectJson.h"
#include "support/MessagePump.h"
#include "sync/StateMockFormat.h"

#include <gtest/gtest.h>

using Virodad::ProjectLifecycleController;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

namespace
{
// Outputs 1.0 while any note is held; all notes off silences it.
struct HeldNoteInstrument : InternalInstrumentProcessor
{
    void prepare (double, int) override {}
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override
    {
        // The block's events are all counted before any audio is written, so a note-on anywhere in
        // the block sounds from its first sample.
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            // Only all-notes-off, all-sound-off and reset() bring the count back to 0.
            if (m.isNoteOn())
                ++held;
            else if (m.isAllNotesOff() || m.isAllSoundOff())
                held = 0;
        }
        // With nothing held the buffer is left as it came in; the caller clears it.
        if (held > 0)
            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill (output.getWritePointer (ch), 1.0f, output.getNumSamples());
    }
    void reset() override { held = 0; }
    juce::String getName() override { return "Held"; }
    void setState (const juce::var&) override {}
    juce::var getState() override { return {}; }
    int held = 0;
};

// What the controller told the shell, in order.
struct ShellLog
{
    // One word per callback, in call order; overwrite questions are added as "confirm " and the
    // file name.
    juce::StringArray events;
    // Load issues go here and not into events, so the order strings do not show them.
    std::vector<ProjectPersistence::LoadIssueList> shownIssues;
    juce::StringArray messages;
};

struct ControllerFixture : ::testing::Test
{
    // createTempFile only picks an unused name, so the directory has to be made before a test
    // writes into it. The format manager owns the mock from addFormat on; the fixture keeps a
    // plain pointer for reading its counters.
    ControllerFixture()
    {
        folder.createDirectory();
        formats.addFormat (mock);
        shell.setSize (800, 600);
        makeController();
    }

    // The controller goes first, while everything it was built with is alive and the project
    // folder still exists.
    ~ControllerFixture() override
    {
        controller.reset();
        folder.deleteRecursively();
    }

    // Separate from the constructor because the shutdown test needs a new controller for each
    // stage.
    void makeController()
    {
        ProjectLifecycleController::Callbacks c;
        // The log is looked up through this on every call, so replacing events redirects the
        // callbacks to the new log.
        auto note = [this] (const juce::String& e) { events->events.add (e); };
        c.onStopTransport = [note] { note ("stop"); };
        c.onSetViewsSuspended = [note] (bool on) { note (on ? "suspend" : "resume"); };
        c.onProjectLoadingChanged = [note] (bool on) { note (on ? "loading" : "loaded"); };
        c.onBeforeStateRebuild = [note] { note ("rebuild"); };
        c.onRestoreBeatsEditorSettings = [note] (int, int, int) { note ("beats"); };
        c.onRewatchPluginGestures = [note] { note ("gestures"); };
        c.onSavedBaselineChanged = [note] (const VirodadStore::AppState&) { note ("baseline"); };
        c.onProjectOpened = [note] (const juce::String&) { note ("opened"); };
        c.onShowLoadIssues = [this] (const ProjectPersistence::LoadIssueList& issues)
        { events->shownIssues.push_back (issues); };
        c.onProjectSaved = [note] (const juce::String&) { note ("saved"); };
        // Sends an action to the store while a new project is being filled, so the new-project
        // test can show that filling leaves neither an undo step nor a dirty mark.
        c.onPopulateNewProject = [this]
        {
            VirodadStore::SetProjectPathAction touch;
            store.dispatch (touch);
        };
        // The opposite of the true that writeProject stores, so a test can tell whether the
        // preference or the file decided the loop switch.
        c.getLoopEnabledDefault = [] { return false; };
        controller =
            std::make_unique<ProjectLifecycleController> (shell, engine, formats, store, sync, recent, std::move (c));
        // Recorded as "title: text", the form the tests compare against; no window opens that
        // would wait for a click.
        controller->dialogs.showMessage = [this] (const juce::String& title, const juce::String& text, juce::Component*)
        { events->messages.add (title + ": " + text); };
        // The continuation runs inside this call, so whatever depends on the answer has happened
        // by the time it returns.
        controller->dialogs.confirmOverwrite = [this] (const juce::File& f, std::function<void (bool)> k)
        {
            events->events.add ("confirm " + f.getFileName());
            k (answerOverwrite);
        };
    }

    // Writes a default project with a loop range of 8 to 16 and the loop switch on. With
    // withPlugin, track 0 both names a plug-in path and has a saved entry under "plugins", so
    // tracks must be at least 1.
    juce::File writeProject (const juce::String& name, int tracks, bool withPlugin = false)
    {
        auto state = VirodadStore::makeDefaultAppState (tracks);
        state.project.isLoopingEnabled = true;
        state.project.loopStartBeat = 8.0;
        state.project.loopEndBeat = 16.0;
        if (withPlugin)
            state.tracks[0].instrumentPluginPath = "/plugins/Synth.x";
        auto document = VirodadStore::appStateToVar (state);
        if (withPlugin)
        {
            // Each DynamicObject is reference counted and is owned by the juce::var it is wrapped
            // in, so nothing here is deleted by hand.
            auto* plugins = new juce::DynamicObject();
            auto* t0 = new juce::DynamicObject();
            t0->setProperty ("instrument", SyncTest::stateMockEntry ("Synth", "/plugins/Synth.x", "saved"));
            // The key is the track's index as text; the entry's "saved" is the state the plug-in
            // is later expected to hold.
            plugins->setProperty ("0", juce::var (t0));
            document.getDynamicObject()->setProperty ("plugins", juce::var (plugins));
        }
        auto file = folder.getChildFile (name);
        file.replaceWithText (juce::JSON::toString (document, true));
        return file;
    }

    // Every kind of preview at once: a MIDI file preview, a looping sample
    // on track 0 with track 1 in the mask, and (optionally) a track preset.
    void startPreviews (bool withTrackPreset)
    {
        // Preparing comes before any preview starts; 128 is also the block size renderedPeak uses.
        engine.prepareToPlay (48000.0, 128);
        engine.startPreviewPlayback ({{0.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100)}}, 4.0);
        engine.setPreviewTrackMask ({1});
        // One second of a constant 0.5 at 48 kHz, so a sounding preview has a steady level well
        // above the 0.3 the tests ask for.
        juce::AudioBuffer<float> sample (1, 48000);
        juce::FloatVectorOperations::fill (sample.getWritePointer (0), 0.5f, 48000);
        engine.setAuditionTrack (0);
        engine.previewLooping.store (true);
        engine.loopState.startSamplePreview (0.0, -1.0, sample, 48000.0, 1.0f, 7);
        if (withTrackPreset)
        {
            auto track = std::make_unique<Track>();
            track->builtInInstrument = new HeldNoteInstrument(); // the track owns it
            engine.startTrackPresetPreview (std::move (track), 10.0);
        }
        // Lives to the end of the function, so it covers both transport writes below.
        const Virodad::TransportMutationScope sanctioned;
        engine.positionSamples.store (0);
        engine.playing.store (true);
    }

    // Gives the loudest sample on either channel over the rendered blocks; the default 8 blocks of
    // 128 are 1024 samples, about 21 ms at 48 kHz.
    float renderedPeak (int blocks = 8)
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            // Cleared each time, so the peak is what this block produced and not left over from
            // the one before.
            buffer.clear();
            engine.processBlock (buffer, midi);
            peak = std::max (peak, buffer.getMagnitude (0, 128));
        }
        return peak;
    }

    // Uses EXPECT throughout, so one run reports every kind of preview that survived. Both callers
    // use it straight after the action that should end the previews, before another block is
    // rendered.
    void expectNoPreviewLeft()
    {
        EXPECT_EQ (engine.loopState.active.load(), 0);
        EXPECT_EQ (engine.loopState.kind.load(), LoopStateManager::noPreview);
        EXPECT_EQ (engine.loopState.samplePayload.readForMessageThread(), nullptr);
        EXPECT_DOUBLE_EQ (engine.getMidiPreviewPosition(), -1.0);
        TrackSet mask;
        // The mask counts as gone either when none is pending or when the pending one is empty,
        // since an empty mask keeps no track.
        const bool pending = engine.readPreviewTrackMask (mask);
        EXPECT_TRUE (!pending || !mask.any()) << "no track is kept by a mask";
        EXPECT_TRUE (engine.previewVoiceReset.load());
    }

    // The counter is held by pointer and must outlive the load. It counts rather than flags, so a
    // second report of the same request would show as 2.
    ProjectLoadRequest request (const juce::File& file, int* finished = nullptr)
    {
        auto r = ProjectLifecycleController::openRequestFor (file);
        if (finished != nullptr)
            r.onFinished = [finished] { ++*finished; };
        return r;
    }

    // Pumps while it waits, because the load needs the message thread to finish; gives false if it
    // is still loading at the timeout.
    bool waitIdle (int timeoutMs = 5000)
    {
        return pumpMessagesUntil ([this] { return !controller->isLoading(); }, timeoutMs);
    }

    // Declared before recent, whose initialiser already asks for a path inside it.
    juce::File folder = juce::File::createTempFile ("lifecycle");
    SyncTest::StateMockFormat* mock = new SyncTest::StateMockFormat();
    juce::AudioPluginFormatManager formats;
    juce::Component shell;
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    std::unique_ptr<VirodadStore::StateStoreSync> sync;
    RecentProjectsList recent{folder.getChildFile ("recent.json")};
    std::shared_ptr<ShellLog> events = std::make_shared<ShellLog>();
    bool answerOverwrite = true;
    // Declared last, so the members it is built with exist before it and outlast it.
    std::unique_ptr<ProjectLifecycleController> controller;
};
} // namespace

// The overlay is up as soon as startProjectLoad returns, before any message is pumped, and shows
// the file's name. After the load the test reads the log, store, recent list and engine in turn.
TEST_F (ControllerFixture, ALoadEndsInOrderedPhasesWithTheStateInstalled)
{
    const auto file = writeProject ("song.kelv", 3, true);
    int finished = 0;
    controller->startProjectLoad (request (file, &finished));
    EXPECT_TRUE (controller->isLoading());
    EXPECT_TRUE (controller->isLoadingOverlayVisible());
    EXPECT_EQ (controller->getLoadingOverlay()->getStatusText(), "song.kelv");
    ASSERT_TRUE (waitIdle());

    // Comparing the joined string catches a missing, repeated or misplaced phase at once. "loaded"
    // comes before "rebuild": the loading notice ends first, and the views resume only after the
    // state has been rebuilt.
    EXPECT_EQ (events->events.joinIntoString (" "),
               "loading stop suspend loaded rebuild beats resume gestures baseline opened");
    EXPECT_EQ (finished, 1);
    EXPECT_FALSE (controller->isLoadingOverlayVisible());
    EXPECT_FALSE (engine.projectLoadInProgress.load());

    const auto& state = store.getState();
    EXPECT_EQ (state.tracks.size(), 3u);
    EXPECT_EQ (state.filePath, file.getFullPathName());
    EXPECT_FALSE (state.project.isLoopingEnabled); // the preference, not the file
    EXPECT_EQ (state.project.loopStartBeat, 8.0);  // the file's range
    EXPECT_EQ (state.project.loopEndBeat, 16.0);
    EXPECT_FALSE (store.canUndo());
    EXPECT_EQ (controller->getCurrentProjectFile(), file);
    ASSERT_EQ (recent.getEntries().size(), 1u);
    EXPECT_EQ (recent.getEntries()[0].path, file.getFullPathName());

    // The saved state reached the plug-in on the message thread.
    auto* synth = dynamic_cast<SyncTest::StatePlugin*> (engine.getTrack (0)->hostedInstrument);
    // The cast gives null both for no plug-in and for one of another type, so this guards the
    // reads below.
    ASSERT_NE (synth, nullptr);
    EXPECT_EQ (synth->state, "saved");
    EXPECT_TRUE (synth->stateSetOnMessageThread);
    EXPECT_TRUE (events->shownIssues.empty());
}

// A is loading when B is queued, then C takes B's place. B's finish callback still runs exactly
// once although B is never loaded, so whoever asked for it is not left waiting.
TEST_F (ControllerFixture, OneRequestWaitsAndANewerOneReplacesIt)
{
    const auto a = writeProject ("a.kelv", 1);
    const auto b = writeProject ("b.kelv", 2);
    const auto c = writeProject ("c.kelv", 3);
    int doneA = 0, doneB = 0, doneC = 0;
    controller->startProjectLoad (request (a, &doneA));
    controller->startProjectLoad (request (b, &doneB));
    EXPECT_TRUE (controller->hasQueuedRequest());
    controller->startProjectLoad (request (c, &doneC));
    EXPECT_EQ (doneB, 1); // replaced: told at once
    EXPECT_EQ (doneC, 0);

    // Waits for C's own count, since isLoading() turning false would not tell the end of A from
    // the end of C.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return doneC == 1; }, 8000));
    EXPECT_EQ (doneA, 1);
    EXPECT_EQ (doneB, 1);
    EXPECT_EQ (store.getState().tracks.size(), 3u);
    EXPECT_EQ (controller->getCurrentProjectFile(), c);
    // Newest first, and with A directly behind C there is no entry for the replaced B between
    // them.
    EXPECT_EQ (recent.getEntries()[0].path, c.getFullPathName());
    EXPECT_EQ (recent.getEntries()[1].path, a.getFullPathName());
}

// The track counts tell the projects apart: 5 is the one already open, 2 is the queued file.
// Seeing 5 when the broken load reports means the failure replaced nothing.
TEST_F (ControllerFixture, AFailedLoadLeavesTheProjectAndStartsTheQueuedOne)
{
    const auto good = writeProject ("good.kelv", 2);
    auto before = VirodadStore::makeDefaultAppState (5);
    store.replaceState (before, true);
    const auto broken = folder.getChildFile ("broken.kelv");
    broken.replaceWithText ("{\"version\": 9}");

    int doneBroken = 0, doneGood = 0;
    // Read when the failed load reports: the queued one may finish in the same pump.
    size_t tracksAfterFailure = 0;
    auto first = request (broken, &doneBroken);
    // Takes the place of the plain counter from request(), because the store has to be read inside
    // the callback.
    first.onFinished = [&]
    {
        ++doneBroken;
        tracksAfterFailure = store.getState().tracks.size();
    };
    controller->startProjectLoad (first);
    controller->startProjectLoad (request (good, &doneGood));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return doneBroken == 1; }));
    ASSERT_EQ (events->messages.size(), 1);
    EXPECT_TRUE (events->messages[0].startsWith ("Load Error: This project uses file format version 9"));
    EXPECT_EQ (tracksAfterFailure, 5u);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return doneGood == 1; }, 5000));
    EXPECT_EQ (store.getState().tracks.size(), 2u);
}

// With adoptAsProjectFile off the tracks and clips load, but the store's path stays empty and the
// recent list gains nothing. The controller still names the file as its current one.
TEST_F (ControllerFixture, ALoadNotAdoptedLeavesThePathEmptyAndIssuesComeLast)
{
    auto state = VirodadStore::makeDefaultAppState (1);
    VirodadStore::ContentState clip;
    clip.id = 3;
    clip.type = VirodadStore::ContentState::Type::Sample;
    clip.sampleFilePath = "/nowhere/a.wav";
    // The map key, the clip's own id and the track's contentIds must all be 3, and nextContentId
    // lies beyond it.
    state.contents[3] = clip;
    state.tracks[0].contentIds = {3};
    state.nextContentId = 4;
    const auto file = folder.getChildFile ("x.kelv");
    file.replaceWithText (juce::JSON::toString (VirodadStore::appStateToVar (state), true));

    auto r = request (file);
    r.adoptAsProjectFile = false;
    controller->startProjectLoad (r);
    ASSERT_TRUE (waitIdle());
    EXPECT_TRUE (store.getState().filePath.isEmpty());
    EXPECT_TRUE (recent.getEntries().empty());
    EXPECT_EQ (controller->getCurrentProjectFile(), file);
    ASSERT_EQ (events->shownIssues.size(), 1u);
    // The title carries only the file's name, not the /nowhere path it was looked for under.
    EXPECT_EQ (events->shownIssues[0][0].title, "Sample file not found or failed to load: a.wav");
}

TEST_F (ControllerFixture, ResetClipboardKeepsCopiedSlotsOnlyWhenTheProjectHasCopiedClips)
{
    // appClipboard() gives the same object on each call, so values set here are seen by the load.
    // Each field gets something other than its empty value, so one that was not reset would show
    // below.
    appClipboard().kind = 1;
    appClipboard().effectSlots.resize (1);
    appClipboard().notesReference = 3.0;
    appClipboard().audio.setSize (1, 16);
    appClipboard().audioSampleRate = 44100.0;
    controller->startProjectLoad (request (writeProject ("a.kelv", 1)));
    ASSERT_TRUE (waitIdle());
    EXPECT_EQ (appClipboard().kind, 0);
    EXPECT_TRUE (appClipboard().effectSlots.empty());
    EXPECT_EQ (appClipboard().notesReference, 0.0);
    EXPECT_EQ (appClipboard().audio.getNumSamples(), 0);
    EXPECT_EQ (appClipboard().audioSampleRate, 0.0);
}

// Dispatches one message at a time, so a condition is seen as soon as it holds.
static bool pumpOneByOneUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    // The condition is tried before the first dispatch, so one that already holds runs no
    // messages.
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }
    return true;
}

// Shutdown while a load is at each of its stages: nothing posted runs
// afterwards, the loader thread is gone and the engine is not left silenced.
TEST_F (ControllerFixture, ALoadCancelledByShutdownAtEveryPhase)
{
    // "plugin": the loader has reported the plug-in it restores and waits for
    // the message thread to make it.
    const juce::StringArray stopAt{"posted start", "loader running", "plugin",  "loaded",
                                   "rebuild",      "beats",          "gestures"};
    for (const auto& stage : stopAt)
    {
        // Stages are found by name in the log, so words left from the previous round would make
        // the wait end too early.
        events = std::make_shared<ShellLog>();
        makeController();
        const auto file = writeProject ("song.kelv", 4, true);
        int finished = 0;
        controller->startProjectLoad (request (file, &finished));

        // Fetched while the load is starting and used only before the controller is destroyed. For
        // "posted start" nothing is pumped at all, so the load is cancelled before its first
        // message runs.
        auto* overlay = controller->getLoadingOverlay();
        if (stage == "loader running")
        {
            ASSERT_TRUE (pumpOneByOneUntil ([&] { return overlay->isProgressBarShown(); })) << stage;
        }
        else if (stage == "plugin")
        {
            // The loader thread runs on unpumped until it waits for the message thread.
            ASSERT_TRUE (pumpOneByOneUntil ([&] { return engine.projectLoadInProgress.load(); })) << stage;
            // Nothing is pumped during the sleep, so a count of 0 shows that the loader did not
            // make the plug-in on its own thread. The count is not reset between rounds, so this
            // stage has to stay ahead of those that let the load go further.
            juce::Thread::sleep (300);
            EXPECT_EQ (mock->created.load(), 0);
        }
        else if (stage != "posted start")
        {
            ASSERT_TRUE (pumpOneByOneUntil ([&] { return events->events.contains (stage); })) << stage;
        }

        // Counted before the shutdown; pumping after the controller is gone gives late messages
        // their chance to run, and the count must not move.
        const auto seen = events->events.size();
        controller->stopLoaderForShutdown();
        controller.reset();
        pumpMessages (150);
        EXPECT_EQ (events->events.size(), seen) << stage << ": " << events->events.joinIntoString (" ");
        EXPECT_FALSE (engine.projectLoadInProgress.load()) << stage;
    }
}

TEST_F (ControllerFixture, SavingAddsOneRecentEntryAtTheFrontAndFailuresSayWhy)
{
    std::unique_ptr<juce::FileChooser> chooser;
    store.replaceState (VirodadStore::makeDefaultAppState (2), true);
    const auto file = folder.getChildFile ("mine.kelv");
    // Saved twice to the same path, which must move the one entry rather than add a second.
    controller->saveProjectToFile (file);
    controller->saveProjectToFile (file);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (recent.getEntries().size(), 1u);
    EXPECT_EQ (store.getState().filePath, file.getFullPathName());

    // A titled project saves at once, without a chooser.
    controller->saveProject (false, chooser);
    EXPECT_EQ (chooser, nullptr);

    // With mine.kelv this makes 17 different paths, so the list is full as long as maxEntries is
    // not above 17. The last one saved, f15, must be in front.
    for (int i = 0; i < 16; ++i)
        controller->saveProjectToFile (folder.getChildFile ("f" + juce::String (i) + ".kelv"));
    EXPECT_EQ ((int)recent.getEntries().size(), RecentProjectsList::maxEntries);
    EXPECT_EQ (recent.getEntries()[0].path, folder.getChildFile ("f15.kelv").getFullPathName());

    // The parent directory is never created, so the write has to fail.
    const auto bad = folder.getChildFile ("missing").getChildFile ("x.kelv");
    controller->saveProjectToFile (bad);
    ASSERT_EQ (events->messages.size(), 1);
    EXPECT_EQ (events->messages[0], "Save Error: Failed to write to file: " + bad.getFullPathName());
    // The two paths part after a failed write: the controller already points at the file that was
    // tried, while the store keeps f15, the last one written.
    EXPECT_EQ (controller->getCurrentProjectFile(), bad);
    EXPECT_EQ (store.getState().filePath, folder.getChildFile ("f15.kelv").getFullPathName());
}

// The extension is added when there is none, takes the place of a different one, and is not
// doubled when already right.
TEST_F (ControllerFixture, ChosenNamesEndInTheProjectExtension)
{
    EXPECT_EQ (ProjectLifecycleController::withProjectExtension (juce::File ("/a/song")).getFileName(), "song.kelv");
    EXPECT_EQ (ProjectLifecycleController::withProjectExtension (juce::File ("/a/song.txt")).getFileName(),
               "song.kelv");
    EXPECT_EQ (ProjectLifecycleController::withProjectExtension (juce::File ("/a/song.kelv")).getFileName(),
               "song.kelv");
}

// Starts from 4 tracks so that an empty track list proves the old project went.
TEST_F (ControllerFixture, ANewProjectIsCleanAndUndoFree)
{
    store.replaceState (VirodadStore::makeDefaultAppState (4), true);
    controller->newProject();
    EXPECT_TRUE (store.getState().tracks.empty());
    EXPECT_FALSE (store.canUndo());
    EXPECT_FALSE (store.getState().isDirty);
    EXPECT_FALSE (store.getState().project.isLoopingEnabled);
    EXPECT_TRUE (store.getState().filePath.isEmpty());
    EXPECT_EQ (controller->getCurrentProjectFile(), juce::File());
}

// Without saved plug-in entries the named plug-ins are made before the sync;
// one that cannot be made fails without holding up the load or a shutdown.
TEST_F (ControllerFixture, ANamedPluginThatCannotBeMadeFailsWithoutBlocking)
{
    auto state = VirodadStore::makeDefaultAppState (2);
    // Only track 1 names a plug-in, and its file does not exist in the test folder.
    state.tracks[1].instrumentPluginPath = folder.getChildFile ("Missing.vst3").getFullPathName();
    const auto file = folder.getChildFile ("named.kelv");
    file.replaceWithText (juce::JSON::toString (VirodadStore::appStateToVar (state), true));

    controller->startProjectLoad (request (file));
    ASSERT_TRUE (waitIdle());
    EXPECT_EQ (store.getState().tracks.size(), 2u);
    EXPECT_EQ (engine.getTrack (1)->hostedInstrument, nullptr);
    // A null instrument alone would look the same as a track without a plug-in; the flag tells the
    // failure apart.
    EXPECT_TRUE (engine.getTrack (1)->instrumentLoadFailed);
}

TEST_F (ControllerFixture, ANewProjectEndsEveryPreviewAndLeavesTheEngineSilent)
{
    startPreviews (true);
    // Without this check the silence at the end would prove nothing, as the previews might never
    // have sounded.
    ASSERT_GT (renderedPeak(), 0.3f) << "the previews sound";

    controller->newProject();
    expectNoPreviewLeft();
    EXPECT_FALSE (engine.previewTrack.active.load());
    EXPECT_EQ (engine.previewTrack.track, nullptr) << "the preview track is released";
    // The transport was set playing by startPreviews, so blocks are rendered again here to show
    // that nothing is still feeding them.
    EXPECT_LT (renderedPeak(), 1e-9f);
}

TEST_F (ControllerFixture, ALoadDuringAPreviewEndsItAndTheEngineIsSilent)
{
    const auto file = writeProject ("song.kelv", 2);
    startPreviews (false);
    ASSERT_GT (renderedPeak(), 0.3f);

    controller->startProjectLoad (request (file));
    // Checked with no message pumped since the call, so the previews must end inside
    // startProjectLoad itself and not in a later phase.
    expectNoPreviewLeft();
    ASSERT_TRUE (waitIdle());
    EXPECT_LT (renderedPeak(), 1e-9f);
}
