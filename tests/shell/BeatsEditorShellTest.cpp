/*
 * Follows the beats editor's edits through the whole program: from a click, drop or menu result in
 * the editor, through its store binding, to undo steps in the store and on to the clip and drum
 * engine that play them. Most tests share a shell with one beats clip already open and an empty
 * undo history, so they can compare the list of labels as a whole; a derived fixture adds a test
 * sound card with four outputs and a bus track. Store changes reach the engine and the components
 * with a delay, so the tests drain commands or pump messages before they read the far side. Two
 * tests leave the shell out and join an editor, a store and an engine through the binding alone.
 */
#include "Common/TrackColourThemes.h"
#include "app/audio/TestAudioDevice.h"
#include "app/settings/SettingsFile.h"
#include "arrangement/presenter/ArrangementIntent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "engine/HostAudioProcessor.h"
#include "engine/Track.h"
#include "engine/beats/DrumkitLibrary.h"
#include "engine/beats/KitBeatsEngine.h"
#include "rack/RackTabComponent.h"
#include "shell/AppShell.h"
#include "shell/BeatsEditorStoreBinding.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ShellStateListener.h"
#include "shell/ShellTabStrip.h"
#include "store/StateStore.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/TemporaryHome.h"
#include "sync/SyncTestSupport.h"
#include "widgets/SongwritingPartnerPanel.h"

#include <gtest/gtest.h>

using VirodadTest::pumpMessages;

namespace
{
// A shell whose second track is a drums track with one beats clip, shown
// in the content tab as a user's click on the clip shows it.
class BeatsEditorShell : public VirodadTest::ShellHomeFixture
{
protected:
    // Both are handed to the shell by reference to work on, so they are declared before it and
    // outlive it; TearDown also resets the shell by hand before the home folder goes.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    juce::int64 clipId = 0;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        shell = VirodadTest::makeShell (engine, devices, false);
        shell->setSize (1200, 800);
        auto state = VirodadStore::makeDefaultAppState (3);
        state.tracks[1].type = VirodadStore::TrackState::Type::Drums;
        store().replaceState (state, true);
        VirodadStore::CreateContentAction create;
        create.trackIndex = 1;
        create.type = 3;
        create.lengthBeats = 4.0;
        create.name = "Beat";
        // Kept in the fixture because the tests look up the clip by id in the store, the engine
        // and the editor alike.
        create.contentId = clipId = store().nextEntityId();
        store().dispatch (create);
        SyncTest::drainCommands (engine);
        // Putting the store's own state back in drops the step left by creating the clip. Tests
        // that expect exactly one label, or none, depend on it.
        store().replaceState (store().getState(), true); // no history to start from
        VirodadStore::SelectContentAction select;
        select.contentId = clipId;
        store().dispatch (select);
        pumpMessages (50);
    }

    void TearDown() override
    {
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    VirodadStore::StateStore& store() { return shell->getStore(); }

    BeatsEditorContainer* editor()
    {
        // The active editor is absent when nothing is selected and of another class for other
        // clips; both give null.
        auto* active = shell->getContentEditorContainer()->getActiveEditor();
        return active != nullptr ? dynamic_cast<BeatsEditorContainer*> (active->getComponent()) : nullptr;
    }
};
} // namespace

TEST_F (BeatsEditorShell, ABeatsClipOpensInTheEditorAndItsEditsAreUndoable)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr) << "the beats clip opens the beats editor";
    EXPECT_EQ (beats->getContent(), clipId);
    ASSERT_NE (beats->getBoundEngine(), nullptr);
    EXPECT_EQ (beats->getBoundEngine(), engine.getTrack (1)->beatsEngine);
    ASSERT_GE (beats->getNumRowControls(), 1);

    // A click on a cell: one "Toggle drum step" step in the store.
    auto& grid = beats->getGrid();
    const juce::Point<float> cell (10.0f, 10.0f);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // Press and release go straight to the grid at the same point, which is inside row 0, step 0.
    // The first character of the stored grid text is that cell.
    grid.mouseDown (VirodadTest::mouseEventOn (grid, cell, left));
    grid.mouseUp (VirodadTest::mouseEventOn (grid, cell, left));
    const auto* content = store().getState().findContent (clipId);
    ASSERT_NE (content, nullptr);
    EXPECT_TRUE (content->beatsGridData.startsWith ("1"));
    EXPECT_EQ (store().getUndoLabels().joinIntoString (";"), "Toggle drum step");
    if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); shots.isNotEmpty())
    {
        const auto file = juce::File (shots).getChildFile ("beatsEditorInShell.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (shell->createComponentSnapshot (shell->getLocalBounds()), out);
    }

    // "+4": the pattern with its new length, an undo step of its own.
    const int before = content->beatsNumSteps;
    beats->changeStepCount (4);
    // The clip is looked up again after each edit, because the earlier pointer leads into the
    // state as it was before the dispatch.
    content = store().getState().findContent (clipId);
    // The step count stops at 64: 16 becomes 20, while 62 would become 64.
    EXPECT_EQ (content->beatsNumSteps, std::min (before + 4, 64));
    EXPECT_EQ (store().getUndoLabels().size(), 2);

    // A row knob records the engine state as "Update drums engine".
    beats->getRowControl (0)->volumeKnob.setValue (0.3, juce::sendNotificationSync);
    EXPECT_TRUE (store().getUndoLabels().contains ("Update drums engine"));
    // The knob's value travels as part of the drum engine's whole state, stored on the track and
    // not on the clip; the tolerance covers its way through a float.
    const auto stored = store().getState().tracks[1].beatsEngineState;
    EXPECT_NEAR ((double)stored["drumTracks"][0]["volume"], 0.3, 1e-4);

    // Undo restores the step in the store and in the engine clip the grid edits.
    for (int i = 0; i < 3; ++i)
        store().dispatch (VirodadStore::UndoAction{});
    // The three undos take back the knob, the new length and the toggled cell, in that order. The
    // store is right at once, but the engine's clip follows only when messages have run.
    pumpMessages (30);
    content = store().getState().findContent (clipId);
    EXPECT_FALSE (content->beatsGridData.startsWith ("1"));
    auto* track = engine.getTrack (1);
    ASSERT_NE (track, nullptr);
    ASSERT_EQ (track->contents.size(), 1);
    EXPECT_FALSE (track->contents[0]->beatsStepData->steps[0][0]) << "the engine clip follows the undo";
    EXPECT_EQ (track->contents[0]->beatsStepData->numSteps, before);
}

// The clear button without a selection empties every cell: off, and back at
// velocity 1 and the centre; the step count stays.
TEST_F (BeatsEditorShell, TheClearButtonWithoutASelectionEmptiesEveryCell)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    // Velocity and pan are set away from their defaults, so that clearing has something to reset
    // besides the cell itself. 0.5 and -0.25 are exact as floats, which allows the plain
    // comparison below.
    VirodadStore::SetBeatsStepAction step;
    step.contentId = clipId;
    step.drumTrack = 0;
    step.step = 0;
    step.active = true;
    step.velocity = 0.5f;
    step.pan = -0.25f;
    step.undo = VirodadStore::makeActionUndoInfo ("Toggle drum step", true, false);
    store().dispatch (step);
    // The grid works on the engine's clip, so the step has to arrive there before the button is
    // pressed; otherwise the editor would clear a pattern that never held it.
    SyncTest::drainCommands (engine);
    pumpMessages (20);
    const int steps = store().getState().findContent (clipId)->beatsNumSteps;
    // Reads the text up to the first comma as a number, which is the value of row 0, step 0.
    const auto firstValue = [] (const juce::String& rows)
    { return rows.upToFirstOccurrenceOf (",", false, false).getDoubleValue(); };
    ASSERT_EQ (firstValue (store().getState().findContent (clipId)->beatsVelocityData), 0.5);

    beats->getGrid().clearSelection();
    beats->getClearButton().triggerClick();
    pumpMessages (20);
    const auto* content = store().getState().findContent (clipId);
    ASSERT_NE (content, nullptr);
    // With no "1" anywhere in the text, no cell of any row is on.
    EXPECT_FALSE (content->beatsGridData.contains ("1"));
    EXPECT_EQ (firstValue (content->beatsVelocityData), 1.0) << content->beatsVelocityData;
    EXPECT_EQ (firstValue (content->beatsPanData), 0.0) << content->beatsPanData;
    EXPECT_EQ (content->beatsNumSteps, steps);
}

TEST_F (BeatsEditorShell, ARowAddedIsOneUndoStepHoldingTheRowsAndTheGrid)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    auto* kit = dynamic_cast<KitBeatsEngine*> (beats->getBoundEngine());
    ASSERT_NE (kit, nullptr);
    const int rowsBefore = kit->getNumRows();

    // A generated one-shot: a click in a short 16-bit WAV file.
    juce::TemporaryFile wav (".wav");
    {
        juce::AudioBuffer<float> audio (1, 64);
        audio.clear();
        audio.setSample (0, 0, 1.0f);
        auto stream = wav.getFile().createOutputStream();
        ASSERT_NE (stream, nullptr);
        // The writer takes over the stream only if it could be created, so the stream stays with
        // its own pointer until the null check has passed and is released after it. Releasing
        // earlier would leak it on failure; not releasing would delete it twice.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        // The writer is destroyed at the end of this block, which completes the WAV header and
        // closes the file before the editor reads it.
        writer->writeFromAudioSampleBuffer (audio, 0, 64);
    }
    // -1 names no row to replace, so the file becomes a new row at the end.
    beats->addOrReplaceDrumFromFile (wav.getFile(), -1);
    EXPECT_EQ (kit->getNumRows(), rowsBefore + 1);
    // A single label shows that the longer engine state and the grid that grows with it were
    // stored together; as two steps, one undo would leave them with different row counts.
    EXPECT_EQ (store().getUndoLabels().joinIntoString (";"), "Add drum row");
    EXPECT_EQ ((int)store().getState().tracks[1].beatsEngineState["numTracks"], rowsBefore + 1);

    store().dispatch (VirodadStore::UndoAction{});
    pumpMessages (30);
    // After the undo the track may hold no stored engine state at all; the fallback counts that as
    // the old number of rows.
    EXPECT_EQ ((int)store().getState().tracks[1].beatsEngineState.getProperty ("numTracks", rowsBefore), rowsBefore);
    EXPECT_TRUE (store().getUndoLabels().isEmpty());
}

TEST_F (BeatsEditorShell, ATrackThatStopsBeingDrumsUnbindsTheEngineFirst)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    ASSERT_NE (beats->getBoundEngine(), nullptr);
    auto state = store().getState();
    state.tracks[1].type = VirodadStore::TrackState::Type::Instrument;
    // Replacing the whole state changes the track's type without any editor action, so the
    // unbinding has to come from the shell noticing the new state.
    store().replaceState (state, true);
    pumpMessages (30);
    // The editor component is still used after its track has changed, so it must outlive the
    // binding and cope with having no engine.
    EXPECT_EQ (beats->getBoundEngine(), nullptr);
    beats->tick(); // no engine: nothing is touched
}

TEST (BeatsEditorStoreBinding, AnArchivedKitIsListedAndLoadedAtTheFirstScan)
{
    // Made first, so that the user's kit folder asked for on the next line lies inside the
    // temporary home.
    VirodadTest::TemporaryHome home;
    const auto archive = DrumkitLibrary::userKitsFolder().getChildFile ("Zipped.drumkit");
    archive.getParentDirectory().createDirectory();
    {
        juce::ZipFile::Builder builder;
        const juce::String json (R"({"kitName": "Zipped", "instruments": [{"name": "Kick"}, {"name": "Snare"}]})");
        // The builder takes ownership of the memory stream, and the stream keeps a copy of the
        // text, so neither depends on the string lasting until the archive is written.
        builder.addEntry (new juce::MemoryInputStream (json.toRawUTF8(), json.getNumBytesAsUTF8(), true), 0,
                          "drumkit.json", juce::Time::getCurrentTime());
        juce::FileOutputStream out (archive);
        // The file is closed at the end of this block, so the scan below finds a complete archive.
        builder.writeToStream (out, nullptr);
    }

    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    auto state = VirodadStore::makeDefaultAppState (2);
    state.tracks[1].type = VirodadStore::TrackState::Type::Drums;
    state.tracks[1].beatsKitName = "Zipped";
    store.replaceState (state, true);
    auto* kit = new KitBeatsEngine(); // the track owns it
    // The list has to be set before a kit is loaded by name, since the name is looked up in it.
    kit->setKitList (DrumkitLibrary::listKits());
    ASSERT_TRUE (kit->hasKitNamed ("Zipped")) << "the listing unpacks the archive";
    ASSERT_TRUE (kit->loadKitByName ("Zipped"));
    engine.getTrack (1)->beatsEngine = kit;

    BeatsEditorContainer editor;
    Virodad::BeatsEditorStoreBinding binding (editor, store, engine);
    // Binding must keep the kit that is already loaded. Its two instruments, Kick and Snare, show
    // up as two rows in the engine and two row controls in the editor, although neither names a
    // sample.
    binding.setEngine (kit);
    ASSERT_NE (kit->getActiveKitEntry(), nullptr);
    EXPECT_EQ (kit->getActiveKitEntry()->name, "Zipped");
    EXPECT_EQ (kit->getNumRows(), 2);
    EXPECT_EQ (editor.getNumRowControls(), 2);
    EXPECT_EQ (editor.getKitList().getText(), "Zipped");
}

// A pattern the editor reports for a clip the engine does not hold (it went
// meanwhile) changes nothing; the same pattern for a held clip is one undo step.
TEST (BeatsEditorStoreBinding, APatternForAClipTheEngineDoesNotHoldIsDropped)
{
    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    auto state = VirodadStore::makeDefaultAppState (1);
    state.tracks[0].type = VirodadStore::TrackState::Type::Drums;
    VirodadStore::ContentState clip;
    clip.id = 77;
    clip.trackIndex = 0;
    clip.type = VirodadStore::ContentState::Type::Beats;
    state.contents[clip.id] = clip;
    // The store knows the clip, but nothing in this test carries it to the engine, which is the
    // very gap being tested.
    store.replaceState (state, true);
    BeatsEditorContainer editor;
    Virodad::BeatsEditorStoreBinding binding (editor, store, engine);
    // The binding's constructor hooks itself into the editor, so the test can call the hook as the
    // editor would.
    ASSERT_TRUE (editor.onPatternChanged);

    editor.onPatternChanged (77, 16, "[]", "[]", "[]");
    EXPECT_FALSE (store.canUndo());

    // Puts a clip with the same id into the engine by hand; the identical call then goes through,
    // so the engine's clip is what decides.
    auto* held = new TrackContent();
    held->uniqueId = 77;
    engine.getTrack (0)->contents.add (held);
    editor.onPatternChanged (77, 16, "[]", "[]", "[]");
    EXPECT_TRUE (store.canUndo());
}

TEST_F (BeatsEditorShell, BeforeACaptureTheEditorShowsItsDefaultViewOfTheSameClip)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    // Copies from before the view is disturbed. Comparing them at the end shows that the reset
    // touched neither the pattern nor the history.
    const auto grid = store().getState().findContent (clipId)->beatsGridData;
    const auto edits = store().getUndoLabels();

    beats->chooseTool (2);
    // The item with id 5 sets a repeat period of 4. The tool, the period, the scroll position and
    // the selection are all moved off their defaults first, so that each reset can be seen.
    beats->getRepeatList().setSelectedId (5, juce::sendNotificationSync);
    ASSERT_EQ (beats->getGrid().getRepeatPeriod(), 4);
    beats->getGridViewport().setViewPosition (40, 0);
    beats->getGrid().selectAll();
    ASSERT_TRUE (beats->getGrid().hasSelectionOrRectangle());

    // The reply is checked before the view, and is printed on failure since it may carry the
    // reason.
    const auto reply = shell->executeControlCommand ("ui.beats.prepare", {});
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (beats->getGrid().getTool(), 0);
    for (int tool = 0; tool < 4; ++tool)
        EXPECT_EQ (beats->getToolButton (tool).getToggleState(), tool == 0) << tool;
    EXPECT_EQ (beats->getGrid().getRepeatPeriod(), 0);
    EXPECT_EQ (beats->getGridViewport().getViewPosition(), juce::Point<int>());
    EXPECT_FALSE (beats->getGrid().hasSelectionOrRectangle()) << "a scripted run starts with nothing selected";
    EXPECT_EQ (store().getState().findContent (clipId)->beatsGridData, grid);
    EXPECT_EQ (store().getUndoLabels(), edits);
}

namespace
{
juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    // Looks at the top level only and skips separators, but keeps section headings, so the
    // expected lists contain entries such as "Tracks" that cannot be chosen.
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        if (!it.getItem().isSeparator)
            texts.add (it.getItem().text);
    return texts;
}

// The test sound card with four outputs, opened on the shell's device manager.
class BeatsEditorShellWithOutputs : public BeatsEditorShell
{
protected:
    // Shared with the device type made from it, so the fixture and the device see the same test
    // card.
    std::shared_ptr<Virodad::TestHostIo::AudioBus> bus = std::make_shared<Virodad::TestHostIo::AudioBus>();
    juce::int64 busTrackId = 0;

    void SetUp() override
    {
        // The base fixture comes first: the lines below need the shell's store and its open beats
        // editor.
        BeatsEditorShell::SetUp();
        bus->configure (48000.0, 128, 0, 4);
        devices.addAudioDeviceType (std::make_unique<Virodad::TestHostIo::AudioIODeviceType> (bus));
        devices.setCurrentAudioDeviceType (Virodad::TestHostIo::testTypeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = Virodad::TestHostIo::testDeviceName;
        // With the defaults left on, the device would run just two of its four outputs, and the
        // second pair would be missing from the menus.
        setup.useDefaultOutputChannels = false;
        setup.outputChannels.setRange (0, 4, true);
        // The call returns an error text, so comparing it with a blank string makes a failure
        // print its reason.
        ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());

        VirodadStore::AddTrackAction add;
        add.trackType = (int)VirodadStore::TrackState::Type::Bus;
        add.insertIndex = -1;
        add.name = "Verb";
        add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
        store().dispatch (add);
        // The index -1 puts the new track at the end, so its id can be read from the last track.
        busTrackId = store().getState().tracks.back().trackId;
        pumpMessages (30);
        // The list of MIDI devices is replaced before the refresh below, so the choices offered do
        // not depend on the machine that runs the test.
        shell->midiOutputDevices = []
        { return juce::Array<juce::MidiDeviceInfo>{juce::MidiDeviceInfo ("Test Synth", "test-synth-id")}; };
        shell->refreshBeatsEditorTrackChoices();
    }

    void TearDown() override
    {
        // The device is closed while the shell still exists, so that no audio callback can run
        // into one being taken down.
        devices.closeAudioDevice();
        BeatsEditorShell::TearDown();
    }
};
} // namespace

TEST_F (BeatsEditorShellWithOutputs, ARowSendsToTheBussesAndInterfaceOutputsItsMenuLists)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    ASSERT_GE (beats->getNumRowControls(), 1);
    auto* row = beats->getRowControl (0);
    // The four outputs are offered as two stereo pairs, and the bus track under its own name with
    // "Bus" added.
    EXPECT_EQ (menuTexts (row->buildOutputMenu()),
               juce::StringArray ({"Default", "Master", "Send to Bus Track", "Verb Bus", "Send to Audio Interface",
                                   "Out 1/2 (Out 1 / Out 2)", "Out 3/4 (Out 3 / Out 4)"}));

    // A track renamed later is offered under its new name; a row built later has the lists too.
    VirodadStore::SetTrackNameAction rename;
    rename.trackIndex = (int)store().getState().tracks.size() - 1;
    rename.name = "Room";
    rename.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
    store().dispatch (rename);
    pumpMessages (30);
    // No refresh is asked for here: the rename alone has to bring the lists up to date. The row is
    // fetched again, so the check also holds if the rows were rebuilt.
    EXPECT_TRUE (menuTexts (beats->getRowControl (0)->buildOutputMenu()).contains ("Room Bus"));

    // The bus and the second pair: the engine row sends to both, stored as one engine state.
    beats->getRowControl (0)->handleOutputResult (200);
    // Choices add up instead of replacing each other: after the bus (200) and the second pair
    // (401) the row's targets are -1, the bus track's id and -1000002, in this order.
    beats->getRowControl (0)->handleOutputResult (401);
    const auto targets = store().getState().tracks[1].beatsEngineState["drumOutputTargets"][0];
    ASSERT_TRUE (targets.isArray()) << juce::JSON::toString (store().getState().tracks[1].beatsEngineState);
    juce::StringArray ids;
    // The ids are compared as text, so it does not matter which integer type each one has in the
    // stored state.
    for (const auto& id : *targets.getArray())
        ids.add (id.toString());
    EXPECT_EQ (ids, juce::StringArray (juce::String ("-1"), juce::String (busTrackId), juce::String (-1000002)));
    EXPECT_EQ (store().getUndoLabels()[0], "Update drums engine") << store().getUndoLabels().joinIntoString (";");
}

TEST_F (BeatsEditorShellWithOutputs, ChoosingAMidiDeviceForTheKitEnablesItAndSavesTheSettings)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    // The drums track itself, the second one, is not offered as a target for its own notes, and
    // neither is the bus track.
    EXPECT_EQ (menuTexts (beats->buildMidiOutputMenu()),
               juce::StringArray ({"None", "Tracks", "Track 1", "Track 3", "MIDI devices",
                                   "Test Synth  (will be enabled)", "Channel: 10"}))
        << menuTexts (beats->buildMidiOutputMenu()).joinIntoString (";");
    const auto& destinations = beats->getMidiDestinations();
    // The choice is made by position in this list, so the device is searched by its kind instead
    // of assuming how many tracks stand before it.
    const auto device =
        std::find_if (destinations.begin(), destinations.end(), [] (const auto& d) { return d.kind == 1; });
    ASSERT_NE (device, destinations.end());
    const auto settingsBefore = Virodad::settingsFile().loadFileAsString();

    // One choice has three effects, checked in turn: the device joins the shell's configured
    // outputs as enabled, the settings file is written, and the kit stores its target as an undo
    // step.
    beats->selectMidiOutputTarget ((int)(device - destinations.begin()));
    const auto& outputs = shell->getConfiguredMidiOutputs();
    ASSERT_EQ (outputs.size(), 1u);
    EXPECT_EQ (outputs[0].id, "test-synth-id");
    EXPECT_TRUE (outputs[0].enabled);
    const auto saved = Virodad::settingsFile().loadFileAsString();
    // The id must be in the file itself; a change in memory alone would be lost at the next start.
    EXPECT_TRUE (saved.contains ("test-synth-id")) << saved;
    EXPECT_NE (saved, settingsBefore);
    EXPECT_TRUE (menuTexts (beats->buildMidiOutputMenu()).contains ("Test Synth")) << "no longer waiting to be enabled";
    auto* kit = dynamic_cast<KitBeatsEngine*> (beats->getBoundEngine());
    ASSERT_NE (kit, nullptr);
    EXPECT_EQ (kit->getMidiOutSettings().kind, 1);
    EXPECT_EQ (kit->getMidiOutSettings().id, "test-synth-id");
    EXPECT_EQ (store().getUndoLabels()[0], "Update drums engine");

    // A device already enabled is left as it is.
    beats->handleSettingsMenuResult (300);
    beats->selectMidiOutputTarget ((int)(device - destinations.begin()));
    EXPECT_EQ (shell->getConfiguredMidiOutputs().size(), 1u);
}

TEST_F (BeatsEditorShell, ThePlayButtonLoopsTheClipSoloAndAPatternEditReArmsTheLoop)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    ASSERT_TRUE (beats->getPlayButton().onClick != nullptr);
    // Calling the handler directly runs it at once, unlike triggerClick, which posts a message.
    // The pump is for what the handler sets off.
    beats->getPlayButton().onClick();
    pumpMessages (10);
    EXPECT_TRUE (shell->isBeatsClipPlayingSolo (clipId));
    EXPECT_TRUE (beats->isPlayingSolo());
    EXPECT_EQ (store().getState().transport.previewMode, 4);

    // 16 steps and 4 more: five beats at 120 BPM.
    store().dispatch (VirodadStore::SetBpmAction{120.0, VirodadStore::makeActionUndoInfo ("Set tempo", false, false)});
    const int steps = store().getState().findContent (clipId)->beatsNumSteps;
    beats->changeStepCount (4);
    // The loop's range is in seconds: a step is a quarter beat and a beat is 0.5 s at 120 BPM, so
    // 20 steps give 20 * 0.25 * 0.5 = 2.5 s. The clamp to 4..64 steps is the editor's own limit.
    EXPECT_NEAR (engine.loopState.rangeEnd.load() - engine.loopState.rangeStart.load(),
                 juce::jlimit (4, 64, steps + 4) * 0.25 * 0.5, 1e-9);

    // The same button stops the solo loop when it is already running.
    beats->getPlayButton().onClick();
    pumpMessages (10);
    EXPECT_FALSE (shell->isBeatsClipPlayingSolo (clipId));
    EXPECT_FALSE (beats->isPlayingSolo());
}

TEST_F (BeatsEditorShell, TheRowsTakeTheirColoursFromTheTrackColourTheme)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    ASSERT_GE (beats->getNumRowControls(), 1);
    beats->setColorScheme (1); // a row's palette entry by its position
    // The row is fetched and painted on each call, so a row rebuilt by a theme change is still the
    // one sampled. The pixel lies in the colour strip at the row's left edge.
    auto stripOfFirstRow = [&]
    {
        auto* row = beats->getRowControl (0);
        return row->createComponentSnapshot ({0, 0, 8, row->getHeight()}, false).getPixelAt (3, row->getHeight() / 2);
    };
    const auto& names = Virodad::trackColorThemeNames();
    ASSERT_GE (names.size(), 2);
    // Two different themes in turn mean that the second round is a real change, whichever theme
    // was on before the test.
    for (const auto& theme : {names[1], names[0]})
    {
        shell->setTrackMixerColorTheme (theme, true);
        EXPECT_EQ (stripOfFirstRow(), Virodad::trackColorThemeColours (theme)[0]) << theme;
    }
}

// A click on the clip in its lane selects it and opens its editor; a click
// on the empty lane clears the selection and the bottom editor.
TEST_F (BeatsEditorShell, AClickOnTheClipInItsLaneOpensItAndAClickBesideItClearsTheEditor)
{
    // The fixture leaves the clip selected, so it is deselected first; otherwise the editor would
    // be open without the click having done anything.
    store().dispatch (VirodadStore::DeselectAllAction{VirodadStore::makeActionUndoInfo ("Deselect all", false, false)});
    pumpMessages (30);
    ASSERT_EQ (editor(), nullptr);

    auto& arrangement = shell->getArrangementPanel();
    auto* lane = arrangement.getLane (1);
    ASSERT_NE (lane, nullptr);
    ASSERT_NE (lane->findClip (clipId), nullptr);
    const auto ppb = (float)arrangement.getPixelsPerBeat();
    // The clip covers beats 0 to 4, so beat 1.5 is well inside it and beat 20, used below, is well
    // past it. Working in beats keeps both points right at any zoom.
    const auto onClip = juce::Point<float> (1.5f * ppb, (float)lane->getHeight() / 2.0f);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    lane->mouseDown (VirodadTest::mouseEventOn (*lane, onClip, left));
    lane->mouseUp (VirodadTest::mouseEventOn (*lane, onClip, left));
    pumpMessages (30);
    EXPECT_EQ (store().getState().editorView.selectedContentIds, std::vector<juce::int64>{clipId});
    EXPECT_EQ (store().getState().editorView.selectedTrackIndices, std::vector<int>{1});
    ASSERT_NE (editor(), nullptr) << "the beats editor shows the clicked clip";
    EXPECT_EQ (editor()->getContent(), clipId);
    EXPECT_EQ (shell->getBottomTabs().getCurrentTabName(), "Content");
    EXPECT_TRUE (store().getUndoLabels().isEmpty()) << "selecting is no edit";

    const auto beside = juce::Point<float> (20.0f * ppb, (float)lane->getHeight() / 2.0f);
    lane->mouseDown (VirodadTest::mouseEventOn (*lane, beside, left));
    lane->mouseUp (VirodadTest::mouseEventOn (*lane, beside, left));
    pumpMessages (30);
    EXPECT_TRUE (store().getState().editorView.selectedContentIds.empty());
    EXPECT_EQ (editor(), nullptr);
}

TEST_F (BeatsEditorShell, TheLitStepFollowsTheSongAndTheClipsSoloPreview)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    auto* clip = shell->getActiveContent();
    ASSERT_NE (clip, nullptr);
    ASSERT_EQ (clip->uniqueId, clipId);
    ASSERT_GE (clip->beatsStepData->numSteps, 8);
    store().dispatch (VirodadStore::SetBpmAction{120.0, VirodadStore::makeActionUndoInfo ("Set tempo", false, false)});
    // An engine that has not been prepared may report a rate of zero; at least 1 keeps the
    // positions usable.
    const double rate = juce::jmax (1.0, engine.getEngineSampleRate());
    const auto at = [&] (double seconds) { engine.positionSamples.store ((int64_t)std::llround (seconds * rate)); };
    // Moves the engine's position by hand and asks the shell to update the playheads, so no audio
    // has to run and each position is exact.
    const auto litAt = [&] (double seconds)
    {
        at (seconds);
        shell->updateContentEditorPlayheads();
        return beats->getPlayingStep();
    };

    // The song: a beat and a quarter into the clip is the sixth sixteenth.
    ASSERT_FALSE (engine.loopState.isPreviewMode());
    engine.playing.store (true);
    // 1.3 beats are 5.2 sixteenths, so step 5 is lit, counting from 0.
    EXPECT_EQ (litAt (engine.getTempoMap().beatToSeconds (clip->startBeat + 1.3)), 5);
    // Half a beat past the end of the clip no step is lit, although the song is still playing.
    EXPECT_EQ (litAt (engine.getTempoMap().beatToSeconds (clip->startBeat + clip->lengthBeats + 0.5)), -1)
        << "past the clip";
    engine.playing.store (false);
    EXPECT_EQ (litAt (engine.getTempoMap().beatToSeconds (clip->startBeat + 1.3)), -1) << "stopped";

    // The play button's solo loop counts from its own start at the project's tempo.
    beats->getPlayButton().onClick();
    pumpMessages (10);
    ASSERT_TRUE (shell->isBeatsClipPlayingSolo (clipId));
    // 0.8 s at 120 BPM are 1.6 beats or 6.4 sixteenths, which lights step 6.
    EXPECT_EQ (litAt (0.8), 6);
    beats->getPlayButton().onClick();
    pumpMessages (10);
    // The position is unchanged; with the solo loop stopped and the song not playing, that alone
    // lights nothing.
    EXPECT_EQ (litAt (0.8), -1);
}

TEST_F (BeatsEditorShell, AClipHandedToTheSongwritingPartnerWaitsInItsWindowAsAChip)
{
    EXPECT_EQ (shell->getSongwritingPartnerWindow(), nullptr) << "made on first use";
    // A notes clip with two notes on the first track.
    VirodadStore::CreateContentAction create;
    create.trackIndex = 0;
    create.type = 0;
    create.lengthBeats = 2.0;
    create.name = "Hook";
    create.contentId = store().nextEntityId();
    const auto notesId = create.contentId;
    store().dispatch (create);
    juce::Array<juce::var> notes;
    // Two notes half a beat long, on beats 0 and 1 of a clip of two beats; the chip's detail text
    // below is made up from these numbers.
    for (const double start : {0.0, 1.0})
    {
        auto* note = new juce::DynamicObject();
        note->setProperty ("note", 60);
        note->setProperty ("velocity", 100);
        note->setProperty ("start", start);
        note->setProperty ("duration", 0.5);
        notes.add (juce::var (note));
    }
    store().dispatch (VirodadStore::SetContentNotesAction{
        notesId, notes, VirodadStore::makeActionUndoInfo ("Edit notes", true, false)});
    SyncTest::drainCommands (engine);
    pumpMessages (20);

    auto& tracks = shell->getArrangementPanel();
    // The intent is sent as the panel would send it, with the track's index and the clip's id. The
    // first one also makes the window.
    tracks.sendIntent (Virodad::Arrangement::AttachClipToSongwritingPartnerIntent{1, clipId});
    auto* window = shell->getSongwritingPartnerWindow();
    ASSERT_NE (window, nullptr);
    ASSERT_NE (window->panel, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getParentComponent(), shell.get());
    // 784 + 400 leaves a margin of 16 to the shell's width of 1200.
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (784, 104, 400, 580)) << "docked at the right";
    ASSERT_EQ (window->panel->getPendingCount(), 1u);
    const auto& beatsChip = window->panel->getChip (0)->getAttachment();
    EXPECT_EQ (beatsChip.kind, 1);
    EXPECT_EQ (beatsChip.label, "Beat");
    EXPECT_EQ (beatsChip.contentId, clipId);

    tracks.sendIntent (Virodad::Arrangement::AttachClipToSongwritingPartnerIntent{0, notesId});
    ASSERT_EQ (window->panel->getPendingCount(), 2u);
    const auto& notesChip = window->panel->getChip (1)->getAttachment();
    EXPECT_EQ (notesChip.kind, 0);
    EXPECT_EQ (notesChip.label, "Hook");
    EXPECT_EQ (notesChip.detail, "2.0 beats, 2 notes");

    // An id that matches no clip leaves the waiting chips as they are.
    tracks.sendIntent (Virodad::Arrangement::AttachClipToSongwritingPartnerIntent{0, 999999});
    EXPECT_EQ (window->panel->getPendingCount(), 2u) << "no such clip";

    // Docked, it follows the window; moved by the user, it stays.
    shell->setSize (1000, 600);
    // The right margin is still 16, since 584 + 400 + 16 = 1000, and the top stays at 104; the
    // height gives way, from 580 to 468, to fit the lower shell.
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (584, 104, 400, 468));
    // Moving the window ends the docking, so the next resize must leave its position alone.
    window->setTopLeftPosition (40, 150);
    shell->setSize (1100, 700);
    EXPECT_EQ (window->getPosition(), juce::Point<int> (40, 150));
}

namespace
{
// A WAV file of a single click, named as asked.
juce::File writeClick (const juce::File& file)
{
    juce::AudioBuffer<float> audio (1, 64);
    audio.clear();
    audio.setSample (0, 0, 1.0f);
    // An output stream on an existing file appends to it, so a file left by an earlier run is
    // removed first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    // On failure an empty File is returned, which the caller can tell by asking whether it exists.
    if (stream == nullptr)
        return {};
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
    if (writer == nullptr)
        return {};
    // The writer owns the stream from here on. It is destroyed when the function returns, so the
    // caller gets a finished file.
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, 64);
    return file;
}
} // namespace

// Files dropped from the desktop: the first audio file (whatever its
// extension's case) replaces the row it lands on, or adds a row below the last.
TEST_F (BeatsEditorShell, AFileDroppedOnARowReplacesItAndBelowTheRowsAddsOne)
{
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    auto* kit = dynamic_cast<KitBeatsEngine*> (beats->getBoundEngine());
    ASSERT_NE (kit, nullptr);
    const int rows = kit->getNumRows();
    ASSERT_GE (rows, 1);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("beatsDrops");
    folder.createDirectory();
    const auto notes = folder.getChildFile ("notes.txt");
    notes.replaceWithText ("not audio");
    // The capital extension is deliberate: it must pass as audio just like the lower-case one.
    const auto kick = writeClick (folder.getChildFile ("KICK.WAV"));
    const auto snare = writeClick (folder.getChildFile ("snare.wav"));
    ASSERT_TRUE (kick.existsAsFile());
    ASSERT_TRUE (beats->isInterestedInFileDrag ({notes.getFullPathName(), kick.getFullPathName()}));

    auto* first = beats->getRowControl (0);
    ASSERT_NE (first, nullptr);
    // Drops arrive in the editor's coordinates, so the middle of the row is converted from the
    // row's own.
    const auto onFirst = beats->getLocalPoint (first, first->getLocalBounds().getCentre());
    // The text file comes first and is passed over, KICK.WAV is taken, and snare.wav is ignored,
    // so one drop changes one row.
    beats->filesDropped ({notes.getFullPathName(), kick.getFullPathName(), snare.getFullPathName()}, onFirst.x,
                         onFirst.y);
    pumpMessages (10);
    EXPECT_EQ (kit->getNumRows(), rows) << "a row's sample replaced, no row added";
    EXPECT_EQ (store().getUndoLabels().joinIntoString (";"), "Replace drum sample");
    const auto kitText = juce::JSON::toString (store().getState().tracks[1].beatsEngineState);
    EXPECT_TRUE (kitText.contains ("KICK")) << "the second file, the first audio one: " << kitText;
    EXPECT_FALSE (kitText.contains ("snare")) << "later files are ignored";

    auto* last = beats->getRowControl (rows - 1);
    // A point 40 pixels under the bottom of the last row hits no row, which turns the drop into an
    // added one.
    const auto below = beats->getLocalPoint (last, juce::Point<int> (last->getWidth() / 2, last->getHeight() + 40));
    beats->filesDropped ({snare.getFullPathName()}, below.x, below.y);
    pumpMessages (10);
    EXPECT_EQ (kit->getNumRows(), rows + 1);
    EXPECT_EQ (store().getUndoLabels()[0], "Add drum row");
    folder.deleteRecursively();
}

// A device left on its default outputs runs only the first two of its four:
// only those are offered.
TEST_F (BeatsEditorShellWithOutputs, OnlyTheOutputsTheDeviceRunsAreOffered)
{
    // Two channels asked for (as the program starts its device), then the defaults.
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    devices.getAudioDeviceSetup (setup);
    // setRange only adds channels, so without clearing, the four set by the fixture would stay on.
    setup.outputChannels.clear();
    setup.outputChannels.setRange (0, 2, true);
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    setup.useDefaultOutputChannels = true;
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    devices.getAudioDeviceSetup (setup);
    // Confirms that the device manager really went back to its defaults; otherwise the short menu
    // below could simply be due to the two channels asked for.
    ASSERT_TRUE (setup.useDefaultOutputChannels);
    pumpMessages (30);
    shell->refreshBeatsEditorTrackChoices();
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    ASSERT_GE (beats->getNumRowControls(), 1);
    EXPECT_EQ (menuTexts (beats->getRowControl (0)->buildOutputMenu()),
               juce::StringArray ({"Default", "Master", "Send to Bus Track", "Verb Bus", "Send to Audio Interface",
                                   "Out 1/2 (Out 1 / Out 2)"}));
}

// A drum clip later in the song, played on its own from the editor, runs from
// where it stands in the song (its steps play on the song's beats), and a
// pattern change while it plays keeps that start.
TEST_F (BeatsEditorShell, PlayingTheClipOnItsOwnRunsFromWhereItStandsAlsoAfterAPatternChange)
{
    // Moved away from the start, because a clip at beat 0 could not tell the song's position from
    // a loop that begins at zero.
    store().dispatch (
        VirodadStore::MoveContentAction{clipId, 8.0, VirodadStore::makeActionUndoInfo ("Move clip", true, false)});
    SyncTest::drainCommands (engine);
    pumpMessages (20);
    auto* beats = editor();
    ASSERT_NE (beats, nullptr);
    // This is the engine's own clip, so its start beat shows that the move has arrived there
    // before playing begins.
    const auto* clip = shell->getStateListener().getSyncHolder()->findEngineContent (clipId);
    ASSERT_NE (clip, nullptr);
    ASSERT_DOUBLE_EQ (clip->startBeat, 8.0);
    engine.prepareToPlay (44100.0, 256);
    beats->getPlayButton().triggerClick();
    // The click is posted and the transport starts on its own time, so the test waits for both
    // signs before it reads the loop's range.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return engine.playing.load() && shell->isBeatsClipPlayingSolo (clipId); }, 3000));
    const double secondsPerBeat = 60.0 / store().getState().project.bpm;
    // The range is in seconds from the start of the song. At 120 BPM, for example, the clip at
    // beats 8 to 12 would run from 4.0 to 6.0 s.
    EXPECT_NEAR (engine.loopState.rangeStart.load(), 8.0 * secondsPerBeat, 1.0e-9)
        << "the audition starts at the song's start";
    EXPECT_NEAR (engine.loopState.rangeEnd.load(), 12.0 * secondsPerBeat, 1.0e-9);

    // Read before the change, since the pointer leads to live data that the edit alters.
    const int steps = clip->beatsStepData->numSteps;
    beats->changeStepCount (4);
    pumpMessages (10);
    const int longer = juce::jlimit (4, 64, steps + 4);
    EXPECT_NEAR (engine.loopState.rangeStart.load(), 8.0 * secondsPerBeat, 1.0e-9) << "the re-armed audition moved";
    // Only the end moves: 16 steps and 4 more are 20, or five beats, so the range ends at beat 13.
    EXPECT_NEAR (engine.loopState.rangeEnd.load(), (8.0 + longer * 0.25) * secondsPerBeat, 1.0e-9);
    // Playback is stopped, and its messages run, before the fixture takes the shell down.
    shell->stopPlayback();
    pumpMessages (10);
}
