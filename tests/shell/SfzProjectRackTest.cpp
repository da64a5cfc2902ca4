/*
 * Drives the piano, orchestra and synth panels of the Rack tab in a real shell window and checks
 * that a user's change reaches the panel, the store and the engine alike. The sample sets, presets
 * and project are written before the shell is made, because the shell opens that project as it
 * starts. A test then works a control or dispatches an action, pumps messages until the result
 * shows, and compares the undo count and the newest undo label with those from before. Undo is
 * dispatched through the same store, and the panel is expected to follow it.
 */
#include "ProjectWindowFixture.h"
#include "ShellMaker.h"
#include "app/StartupOptions.h"
#include "shell/ShellTabStrip.h"
#include "shell/ops/InputSourceMenus.h"

#include "app/settings/SettingsFile.h"
#include "browser/BrowserPanel.h"
#include "instrumentpanels/orchestra/OrchestraPanel.h"
#include "instrumentpanels/sfz/SfzInstrumentPanel.h"
#include "instrumentpanels/synth/SynthPanel.h"
#include "instruments/SfzInstrumentConfig.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "support/CapturingLogger.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "support/RoutedProjects.h"
#include "widgets/InstrumentEQPopup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// A hand-written project whose second track plays a small SFZ set of its
// own through the built-in piano, opened the way the program opens a project
// named on its command line, and shown in the Rack tab.
namespace
{
using namespace VirodadStore;
using VirodadTest::pumpMessagesUntil;

// Writes 8820 frames at 44100 Hz, which is 0.2 s of a 440 Hz sine at a quarter of full scale. 440
// Hz is the pitch of MIDI note 69, the pitch_keycenter given in the project's own SFZ file. A
// failed assertion leaves this function only, so the caller goes on without the sample.
void writeTone (const juce::File& file)
{
    constexpr double rate = 44100.0;
    juce::AudioBuffer<float> tone (1, 8820);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.25f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));
    juce::WavAudioFormat wav;
    // The released stream now belongs to the writer. Destroying the writer at the end of the
    // function finishes the file, so it is complete when the caller writes the SFZ text that
    // refers to it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
}

// A left-button drag up a knob in four moves, as a hand turns it.
void dragUp (juce::Slider& knob, float pixels)
{
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> from (knob.getWidth() / 2.0f, knob.getHeight() / 2.0f);
    // The slider's handlers are called directly with made-up events, so neither the real pointer
    // nor the window's focus plays a part. For 30 pixels the moves end 7.5, 15, 22.5 and 30 pixels
    // above the press; y grows downwards, hence the minus sign.
    knob.mouseDown (VirodadTest::mouseEventOn (knob, from, left));
    for (int step = 1; step <= 4; ++step)
        knob.mouseDrag (
            VirodadTest::dragEventOn (knob, from, from.translated (0.0f, -pixels * (float)step / 4.0f), left));
    // Released where the last move ended, so letting go adds no further travel.
    knob.mouseUp (VirodadTest::mouseEventOn (knob, from.translated (0.0f, -pixels), left));
}

// Holds a full shell whose second track, at index 1, carries the instrument under test. The
// helpers below address that track and slot 0 of the rack, so they suit this project layout only.
class SfzProjectRack : public VirodadTest::ShellHomeFixture
{
protected:
    // SetUp installs a file for the first name and none for the second, which makes "Dry" the
    // variant that loads and "Damped" the one that cannot be found.
    static constexpr const char* dryVariant = "SalamanderGrandPianoV3_Dry_44k.sfz";
    static constexpr const char* dampedVariant = "SalamanderGrandPianoV3_Damped_44k.sfz";

    // The engine and the device manager are handed to the shell, so they are declared ahead of the
    // window that owns it: members are destroyed in reverse order, and these two go last.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    juce::DocumentWindow window{"Virodad", juce::Colours::black, 0, true};
    // Not owned here. The window takes the shell over in SetUp and deletes it in TearDown, after
    // which this pointer must not be used.
    AppShell* shell = nullptr;

    void SetUp() override
    {
        // The base class comes first because everything below builds on its home folder.
        ShellHomeFixture::SetUp();
        ThemePalette::resetToDefaultsForTesting();
        // Two groups the piano knows ("Notes", "Pedal") and one it does not.
        const auto kit = home.getChildFile ("My Kit");
        kit.createDirectory();
        // The regions name the sample without a folder, which SFZ resolves from the place of the
        // .sfz file, so the tone has to lie beside it.
        writeTone (kit.getChildFile ("tone.wav"));
        const auto sfz = kit.getChildFile ("soft keys.sfz");
        // The "Notes" region spans keys 21 to 108, the 88 keys of a piano. The other two groups
        // sit just below it on keys 20 and 19, so no key belongs to two regions.
        sfz.replaceWithText (
            "<group> group_label=Notes\n<region> sample=tone.wav lokey=21 hikey=108 pitch_keycenter=69\n"
            "<group> group_label=Pedal\n<region> sample=tone.wav key=20\n"
            "<group> group_label=Other\n<region> sample=tone.wav key=19\n");

        // The piano's "Dry" variant is installed where the user's sample sets go;
        // its other variants are not. A user preset of the piano names "Damped".
        const auto documents =
            juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad");
        const auto pianoSets = documents.getChildFile ("Samples").getChildFile ("piano");
        pianoSets.createDirectory();
        writeTone (pianoSets.getChildFile ("tone.wav"));
        // This variant needs its own copy of the tone in the same folder, or its one region would
        // have no sample to play.
        pianoSets.getChildFile (dryVariant).replaceWithText ("<group> group_label=Notes\n<region> sample=tone.wav\n");
        const auto presets = documents.getChildFile ("Presets").getChildFile ("internal-piano");
        presets.createDirectory();
        // The values differ from the project's, for example reverb 0.81 against 0.42, so a test
        // can tell a loaded preset from an untouched sound.
        presets.getChildFile ("Late Hall.json")
            .replaceWithText (R"({"reverb": 0.81, "exciter": 0.25, "numVoices": 32, "sfzFile": ")" +
                              juce::String (dampedVariant) + R"(", "eq1Gain": 3.5})");
        // A user preset saved with modulators beside the sound.
        presets.getChildFile ("Pulse Hall.json")
            .replaceWithText (
                R"({"device": {"reverb": 0.66, "exciter": 0.1}, "modulators": [{"slot": 1, "type": 2}]})");

        using VirodadTest::RoutedProjects::TrackFile;
        // The audio track takes index 0 and pushes the piano to index 1. The track ids, 70071 and
        // 5003, are unlike the indices, so code that mixes up the two would not find its track.
        TrackFile audio{70071, 1};
        audio.plays = false;
        TrackFile keys{5003, 0};
        keys.plays = false;
        // JSON::toString puts the quotes round the path and escapes it, so backslashes and the
        // spaces in "My Kit" and "soft keys.sfz" need no further care. The leading comma joins
        // these fields to those already in the track's object.
        keys.extra = R"(, "name": "Keys", "internalInstrumentId": "piano", "internalInstrumentState": {"sfzFile": )" +
                     juce::JSON::toString (sfz.getFullPathName()) + R"(, "reverb": 0.42, "numVoices": 32})";
        const auto project = home.getChildFile ("keys.kelv");
        project.replaceWithText (VirodadTest::RoutedProjects::projectJson ({audio, keys}));

        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        // The project's path is passed as the start-up argument, so the shell opens it by itself.
        // release() gives up the pointer because the window becomes the owner a few lines on.
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        project.getFullPathName())
                    .release();
        window.setContentOwned (shell, false);
        window.setBounds (0, 0, 1600, 1000);
        window.setVisible (true);
        // The project is there only once messages have run. Selecting a track earlier would
        // address a state without the two tracks.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getState().filePath == project.getFullPathName(); }));
        ASSERT_EQ (store().getState().tracks.size(), 2u);
        selectTrack (1);
    }

    void TearDown() override
    {
        // A test that stopped half-way may have left a menu open, so menus go before the
        // components they were opened from.
        juce::PopupMenu::dismissAllActiveMenus();
        // Deletes the shell while the engine and the device manager still exist. The messages
        // pumped next let what was posted during the deletion run before the base class tears down
        // the home.
        window.clearContentComponent();
        VirodadTest::pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    StateStore& store() { return shell->getStore(); }

    void selectTrack (int index)
    {
        // Selecting the track makes the rack show its instrument. The tab is brought to the front
        // as well, because shown() accepts only a panel that is on screen.
        store().dispatch (SelectTracksAction{index, {index}, makeActionUndoInfo ("Select track", false, false)});
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    }

    Virodad::Rack::RackSlotHost* instrumentHost()
    {
        return shell->getRackTab().findSlotHost (Virodad::Rack::RackSlotKind::Instrument, 0);
    }

    // Null when the slot has no host, when its panel is of another type, or when the panel or one
    // of its parents is hidden. A wait for a non-null result therefore covers both the change of
    // instrument and the panel's appearance.
    template <typename Panel> Panel* shown()
    {
        auto* host = instrumentHost();
        auto* panel = host != nullptr ? dynamic_cast<Panel*> (host->getInstrumentPanel()) : nullptr;
        return panel != nullptr && panel->isShowing() ? panel : nullptr;
    }

    // Dispatches straight to the store with an empty instrument state, without a menu or the
    // browser. The callers wait for shown() afterwards, as the panel follows the store.
    void loadInstrument (const juce::String& id)
    {
        store().dispatch (LoadInternalInstrumentAction{1, id, {}, makeActionUndoInfo ("Load instrument", true, false)});
    }
};

// The project's own sample set plays: the panel counts its voices, shows the
// stored values and the piano's four group knobs, and offers the piano's
// presets. A knob turned is one "Update internal instrument" step that undo
// takes back on the panel.
TEST_F (SfzProjectRack, TheProjectsSampleSetLoadsIntoThePanelAndAnEditIsOneUndoStep)
{
    // The text carries two facts at once: no voice is sounding, and the limit of 32 stored in the
    // project has reached the engine. Other tests use the same text as the sign that the set is
    // ready.
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* p = shown<SfzInstrumentPanel>();
            return p != nullptr && p->statusLabel.getText() == "0/32 voices";
        }))
        << "status: "
        << (shown<SfzInstrumentPanel>() != nullptr ? shown<SfzInstrumentPanel>()->statusLabel.getText() : "no panel");
    auto* panel = shown<SfzInstrumentPanel>();
    ASSERT_NE (panel->liveEngine(), nullptr);
    EXPECT_TRUE (panel->liveEngine()->isSoundInstalled());
    EXPECT_TRUE (panel->liveEngine()->getFailedSfzName().isEmpty());
    EXPECT_EQ (panel->getInstrumentId(), "piano");
    EXPECT_EQ (panel->getGroupKnobs().size(), 4u);
    EXPECT_NEAR (panel->reverbKnob.getValue(), 0.42, 1.0e-6);
    EXPECT_EQ (panel->polyBox.getSelectedId(), 32);
    ASSERT_NE (panel->getOwnPresetBar(), nullptr);
    EXPECT_TRUE (panel->getOwnPresetBar()->isShowing());
    EXPECT_TRUE (panel->getOwnPresetBar()->getBounds().intersects (panel->getLocalBounds()));
    EXPECT_TRUE (store().getState().tracks[1].internalInstrumentState["sfzFile"].toString().endsWith ("soft keys.sfz"));
    // Taken only when the environment variable names a folder, so an ordinary run writes no
    // picture.
    if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
    {
        VirodadTest::pumpMessages (50);
        auto image = window.createComponentSnapshot (window.getLocalBounds());
        juce::FileOutputStream out (juce::File (dir).getChildFile ("rack_sfz_instrument.png"));
        // FileOutputStream opens an existing file at its end. Without going back to the start and
        // truncating, a second run would append its image after the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // Taken after loading has settled, so that the count measures the knob alone and not the steps
    // before it.
    const auto undoBefore = store().getUndoCount();
    // The synchronous notification runs the slider's listeners inside this call. The store may
    // still follow later, hence the wait for its undo count.
    panel->reverbKnob.setValue (0.7, juce::sendNotificationSync);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
    // Index 0 holds the newest label, the one the next undo would take back.
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");
    EXPECT_NEAR ((double)store().getState().tracks[1].internalInstrumentState["reverb"], 0.7, 1.0e-6);
    // The set stays the project's, not the piano's default variant.
    EXPECT_TRUE (store().getState().tracks[1].internalInstrumentState["sfzFile"].toString().endsWith ("soft keys.sfz"));

    store().dispatch (UndoAction{});
    // The panel is looked up again on every pass, since the undo might put another one in its
    // place. The knob has to return to the project's 0.42.
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* p = shown<SfzInstrumentPanel>();
            return p != nullptr && std::abs (p->reverbKnob.getValue() - 0.42) < 1.0e-6;
        }));
}

// A hand turns the piano's reverb knob: every step of the drag reaches the
// track's stored instrument state and the steps fold into one "Update
// internal instrument" entry. Muting the track dims the same panel, whose
// clock then leaves its meters and status alone.
TEST_F (SfzProjectRack, AKnobDraggedOnTheSfzPanelIsOneUndoStepAndAMutedTrackStillsItsMeters)
{
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown<SfzInstrumentPanel>() != nullptr; }));
    auto* panel = shown<SfzInstrumentPanel>();
    // Counted before the drag. Its press, four moves and release may raise the count by one in
    // total.
    const auto undoBefore = store().getUndoCount();
    dragUp (panel->reverbKnob, 30.0f);
    // The knob starts at the project's 0.42, so this asks for a rise of more than 0.05 and rules
    // out a drag that the slider ignored.
    EXPECT_GT (panel->reverbKnob.getValue(), 0.47);
    const auto stored = [&] { return (double)store().getState().tracks[1].internalInstrumentState["reverb"]; };
    // Compares with the knob's value after the release, so an intermediate step of the drag that
    // is already stored does not end the wait too early.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (stored() - panel->reverbKnob.getValue()) < 1.0e-6; }))
        << stored() << " stored, " << panel->reverbKnob.getValue() << " shown";
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");
    // The engine plays what the store holds: the sync hands it over.
    auto* engine = panel->getBoundProcessor();
    ASSERT_NE (engine, nullptr);
    EXPECT_NEAR ((double)engine->getState()["reverb"], stored(), 1.0e-6);

    EXPECT_FALSE (panel->areVisualizersMuted());
    store().dispatch (SetTrackMuteAction{1, true, makeActionUndoInfo ("Toggle mute", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->areVisualizersMuted(); }));
    ASSERT_EQ (shown<SfzInstrumentPanel>(), panel) << "the same panel, dimmed";
    // Read after the mute has taken hold, so repaints caused by the dimming itself are already in
    // the number.
    const auto repaints = panel->getTickRepaints();
    const auto status = panel->statusLabel.getText();
    // The ticks are run by hand and not awaited. Were the meters still live, the five calls would
    // raise the repaint count or rewrite the status.
    for (int t = 0; t < 5; ++t)
        panel->tickNow();
    EXPECT_EQ (panel->getTickRepaints(), repaints);
    EXPECT_EQ (panel->statusLabel.getText(), status);
}

// The orchestra's layer knob turned by hand writes the layer into the engine
// and is one "Update internal instrument" step for the track; undo brings
// the knob back.
TEST_F (SfzProjectRack, AnOrchestraLayerKnobIsOneUndoStepThatUndoTakesBack)
{
    loadInstrument ("orchestra");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown<OrchestraPanel>() != nullptr; }));
    auto* panel = shown<OrchestraPanel>();
    // Lets the work that follows loading the instrument finish, so that none of it lands in the
    // undo count taken next.
    VirodadTest::pumpMessages (20);
    const auto undoBefore = store().getUndoCount();
    // The row's number is also the position in the stored "channels" array: row 2 writes
    // channels[2]. Another row's knob would leave the value read below unchanged.
    auto& knob = panel->getRow (2).volume;
    dragUp (knob, 24.0f);
    const auto moved = knob.getValue();
    // The layer starts at 1.0, the value undo has to restore at the end, so an upward drag must
    // leave the knob above it.
    ASSERT_GT (moved, 1.0);
    // Turning a row's knob selects that row too, without a separate click.
    EXPECT_EQ (panel->getSelectedRow(), 2);
    const auto stored = [&]
    { return (double)store().getState().tracks[1].internalInstrumentState["channels"][2]["volume"]; };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (stored() - moved) < 1.0e-6; })) << stored();
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");

    store().dispatch (UndoAction{});
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* p = shown<OrchestraPanel>();
            return p != nullptr && std::abs (p->getRow (2).volume.getValue() - 1.0) < 1.0e-6;
        }));
}

// "Reset to defaults" from the slot's menu: the piano's own defaults as one
// undo step, still playing the project's sample set.
TEST_F (SfzProjectRack, ResetToDefaultsKeepsTheProjectsSampleSetAndIsOneUndoStep)
{
    // Waits for the set to be loaded and not just for the panel, because the reset is expected to
    // keep exactly this set.
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* p = shown<SfzInstrumentPanel>();
            return p != nullptr && p->statusLabel.getText() == "0/32 voices";
        }));
    const auto undoBefore = store().getUndoCount();
    // The whole menu is compared as one string, separators left out, so an added, missing or
    // reordered entry fails here before the fixed id below could pick the wrong one.
    ASSERT_TRUE (juce::StringArray ({"Replace instrument...", "Reset to defaults"}).joinIntoString ("|") ==
                 [&]
                 {
                     juce::StringArray texts;
                     const auto menu = instrumentHost()->getInstrumentPane()->buildContextMenu();
                     for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                         if (!it.getItem().isSeparator)
                             texts.add (it.getItem().text);
                     return texts.joinIntoString ("|");
                 }());
    // Hands over the id of the second entry, as if it had been chosen; no menu is opened.
    instrumentHost()->getInstrumentPane()->applyContextMenuResult (2, {});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");
    // A reference into the store's state, taken after the wait and read before messages are pumped
    // again.
    const auto& stored = store().getState().tracks[1].internalInstrumentState;
    // The defaults, 0.3 and 64 voices, both differ from the project's 0.42 and 32, so a reset that
    // did nothing would be noticed.
    EXPECT_NEAR ((double)stored["reverb"], 0.3, 1.0e-6);
    EXPECT_EQ ((int)stored["numVoices"], 64);
    EXPECT_TRUE (stored["sfzFile"].toString().endsWith ("soft keys.sfz"));
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* p = shown<SfzInstrumentPanel>();
            return p != nullptr && std::abs (p->reverbKnob.getValue() - 0.3) < 1.0e-6 &&
                   p->polyBox.getSelectedId() == 64;
        }));
    // The stored path alone does not show that the engine still has the set after the reset, so
    // the engine is asked as well.
    EXPECT_TRUE (shown<SfzInstrumentPanel>()->liveEngine()->isSoundInstalled());
}

// The instrument slot's controller in the running program has every one of
// its callbacks that something calls, so none of its requests is dropped.
TEST_F (SfzProjectRack, EveryCallbackOfTheInstrumentSlotsControllerIsAnswered)
{
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown<SfzInstrumentPanel>() != nullptr; }));
    // The entries are std::function members, which convert to true once a target has been set. The
    // table pairs each with its name so that a failure says which one is empty.
    const auto& d = instrumentHost()->getInstrumentPanelController().getDependencies();
    const std::pair<const char*, bool> callbacks[] = {
        {"togglePluginWindow", (bool)d.togglePluginWindow},
        {"stepPreset", (bool)d.stepPreset},
        {"removeInstrument", (bool)d.removeInstrument},
        {"chooseInstrumentAt", (bool)d.chooseInstrumentAt},
        {"chooseInstrument", (bool)d.chooseInstrument},
        {"showInstrumentOutputsMenu", (bool)d.showInstrumentOutputsMenu},
        {"showModulatorSourceMenu", (bool)d.showModulatorSourceMenu},
        {"showStatusMessage", (bool)d.showStatusMessage},
        {"listModulatorSources", (bool)d.listModulatorSources},
        {"setModulatorSource", (bool)d.setModulatorSource},
        {"commitSfzPanelState", (bool)d.commitSfzPanelState},
        {"showInstrumentEqPopup", (bool)d.showInstrumentEqPopup},
        {"showInstrumentElementEqPopup", (bool)d.showInstrumentElementEqPopup},
        {"refreshRack", (bool)d.refreshRack},
        {"selectedTrackIndex", (bool)d.selectedTrackIndex},
        {"ensureCloudSampleCached", (bool)d.ensureCloudSampleCached},
        {"toggleAutomationLane", (bool)d.toggleAutomationLane},
        {"addClipAutomation", (bool)d.addClipAutomation},
        {"canAddClipAutomation", (bool)d.canAddClipAutomation},
        {"hasAutomationLane", (bool)d.hasAutomationLane},
        {"recordParameterAutomation", (bool)d.recordParameterAutomation},
        {"starredSfzKeys", (bool)d.starredSfzKeys},
        {"toggleSfzStar", (bool)d.toggleSfzStar},
        {"showStarredSfzOnly", (bool)d.showStarredSfzOnly},
        {"setShowStarredSfzOnly", (bool)d.setShowStarredSfzOnly},
        {"sendIntent", (bool)d.sendIntent},
    };
    for (const auto& [name, set] : callbacks)
        EXPECT_TRUE (set) << name;
    // The pane's two "Open in" menu entries are never offered: these stay unset.
    EXPECT_FALSE ((bool)d.openInWindow);
    EXPECT_FALSE ((bool)d.openInSynthTab);

    // Two of them through the program: the status line and the SFZ commit.
    d.showStatusMessage ("Reverb 70 %");
    // Read without pumping messages, so the callback has to set the label before it returns.
    EXPECT_EQ (shell->getStatusLabel().getText(), "Reverb 70 %");
    auto* panel = shown<SfzInstrumentPanel>();
    const auto undoBefore = store().getUndoCount();
    {
        // Blanks the panel's change callback until the closing brace and then restores it. The
        // knob's move thus stays out of the store, and the commit below is the one thing that can
        // bring 0.3 there.
        const juce::ScopedValueSetter<std::function<void()>> quiet (panel->onParametersChanged, nullptr);
        panel->exciterKnob.setValue (0.3, juce::sendNotificationSync); // the engine hears it, the store not yet
    }
    d.commitSfzPanelState();
    // Exactly one step more: the silenced knob must have added none, and the commit adds its own.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");
    EXPECT_NEAR ((double)store().getState().tracks[1].internalInstrumentState["exciter"], 0.3, 1.0e-6);
    // The controller keeps a record of callbacks that were wanted while unset. It has to be empty
    // after the calls made in this test.
    EXPECT_TRUE (instrumentHost()->getInstrumentPanelController().getUnsetCallbacksSeen().empty());
}

// The panel's "Master EQ" button opens the instrument's EQ pop-up, and a band
// moved there is one "Update internal instrument" step with the EQ keys. The
// rack's requests are the forty intents; the pop-up is the shell's own.
TEST_F (SfzProjectRack, TheMasterEqButtonOpensTheInstrumentsEqPopUpWhoseEditIsStored)
{
    // Checked while compiling: adding or removing a kind of intent stops the build here until the
    // number is looked at again.
    static_assert (std::variant_size_v<Virodad::Rack::RackIntent> == 40);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown<SfzInstrumentPanel>() != nullptr; }));
    // Walks the desktop's components from the last to the first and tests the first child of each
    // call-out box, where the pop-up sits as its content. Returns null if none holds an EQ pop-up.
    auto findPopup = []() -> InstrumentEQPopup*
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                if (auto* popup = dynamic_cast<InstrumentEQPopup*> (box->getChildComponent (0)))
                    return popup;
        return nullptr;
    };
    // No pop-up may be open beforehand, or the wait after the click would succeed without the
    // button having done anything.
    ASSERT_EQ (findPopup(), nullptr);
    // triggerClick posts the click as a message, so the pop-up cannot be there yet when the call
    // returns.
    shown<SfzInstrumentPanel>()->masterEqButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return findPopup() != nullptr; }));
    auto* popup = findPopup();

    const auto undoBefore = store().getUndoCount();
    const auto graph = popup->getGraphArea();
    // Moves band 2 to the middle of the graph's width and 8 pixels below its top edge. Height
    // stands for gain, so the band ends near the maximum and "eq2Gain" must exceed 6.
    popup->moveBandTo (2, {graph.getCentreX(), graph.getY() + 8.0f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");
    const auto stored = store().getState().tracks[1].internalInstrumentState;
    EXPECT_GT ((double)stored["eq2Gain"], 6.0) << juce::JSON::toString (stored);
    EXPECT_NEAR ((double)stored["reverb"], 0.42, 1.0e-6) << "the sound stays";
    // The call-out is a desktop window of its own and not part of the shell's window, so it is
    // closed here before TearDown removes the shell.
    if (auto* box = dynamic_cast<juce::CallOutBox*> (popup->getParentComponent()))
        box->dismiss();
}

// The open pop-up menus of the window, chosen from as a user chooses.
struct OpenMenus : VirodadTest::ProjectWindowFixture
{
    using ProjectWindowFixture::chooseOpenMenuItem;
    using ProjectWindowFixture::openMenuTexts;
};

// A variant picked from the panel's "Type" menu, installed or not, and a
// preset picked from its preset bar are each one "Update internal instrument"
// step that names what was chosen; the engine is given it, and undo takes
// the variant back.
TEST_F (SfzProjectRack, AVariantOrAPresetPickedOnTheSfzPanelIsOneUndoStepTheEngineHears)
{
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* p = shown<SfzInstrumentPanel>();
            return p != nullptr && p->statusLabel.getText() == "0/32 voices";
        }));
    const auto stored = [&] { return store().getState().tracks[1].internalInstrumentState; };
    // Opens the box and waits until the entry is listed, because the menu appears only as messages
    // run. Choosing at once could find no menu.
    const auto pickFromMenu = [&] (juce::ComboBox& box, const juce::String& item)
    {
        box.showPopup();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return OpenMenus::openMenuTexts().contains (item); }))
            << OpenMenus::openMenuTexts().joinIntoString ("|");
        EXPECT_TRUE (OpenMenus::chooseOpenMenuItem (item)) << item;
    };

    // "item" is the text in the menu and "file" the name that must be stored for it. "installed"
    // decides which of the engine's two names is compared: the set it plays or the one it could
    // not load.
    struct Pick
    {
        const char* item;
        const char* file;
        bool installed;
    };
    // Each pass ends with an undo, so both start from the project's "soft keys.sfz". "Damped"
    // comes first and shows that a choice is stored even when its set cannot be loaded.
    for (const auto& pick : {Pick{"Damped", dampedVariant, false}, Pick{"Dry", dryVariant, true}})
    {
        SCOPED_TRACE (pick.item);
        auto* panel = shown<SfzInstrumentPanel>();
        ASSERT_NE (panel, nullptr);
        ASSERT_TRUE (panel->variantBox.isShowing());
        const auto undoBefore = store().getUndoCount();
        const auto before = stored()["sfzFile"].toString();
        pickFromMenu (panel->variantBox, pick.item);
        // A picked variant is stored as its bare file name, whereas the project stores a full path
        // for its own set.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return stored()["sfzFile"].toString() == pick.file; }))
            << stored()["sfzFile"].toString();
        // More messages are run after the value has arrived, to give a late refresh from the
        // engine the chance to overwrite it. The next check would catch that.
        VirodadTest::pumpMessages (10);
        EXPECT_EQ (stored()["sfzFile"].toString(), pick.file) << "nothing writes the old set back";
        EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
        EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");
        EXPECT_NEAR ((double)stored()["reverb"], 0.42, 1.0e-6) << "the other values stay";
        auto* engine = shown<SfzInstrumentPanel>()->liveEngine();
        ASSERT_NE (engine, nullptr);
        if (pick.installed)
            EXPECT_EQ (engine->getCurrentSfzName(), pick.file);
        else
            EXPECT_EQ (engine->getFailedSfzName(), pick.file) << "the engine tried the chosen set";

        store().dispatch (UndoAction{});
        ASSERT_TRUE (pumpMessagesUntil ([&] { return stored()["sfzFile"].toString() == before; }));
        // Undo brings the count back to where the pass began, so the second pass again measures
        // one step of its own.
        EXPECT_EQ (store().getUndoCount(), undoBefore);
    }

    // The preset: its values, its EQ and its (missing) variant, one step.
    auto* panel = shown<SfzInstrumentPanel>();
    ASSERT_NE (panel, nullptr);
    auto* bar = panel->getOwnPresetBar();
    ASSERT_NE (bar, nullptr);
    // Counted anew for the preset. It changes the reverb, the exciter, an EQ gain and the set
    // together, and all of this must fit into a single step.
    const auto undoBefore = store().getUndoCount();
    pickFromMenu (bar->getCombo(), "Late Hall");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stored()["sfzFile"].toString() == dampedVariant; }))
        << stored()["sfzFile"].toString();
    // A second step, for instance one written when the set fails to load, would come late. Pumping
    // on before the count is read lets it show up.
    VirodadTest::pumpMessages (10);
    const auto state = stored();
    EXPECT_EQ (state["sfzFile"].toString(), dampedVariant);
    EXPECT_NEAR ((double)state["reverb"], 0.81, 1.0e-6);
    EXPECT_NEAR ((double)state["exciter"], 0.25, 1.0e-6);
    EXPECT_NEAR ((double)state["eq1Gain"], 3.5, 1.0e-6);
    EXPECT_EQ (state["presetName"].toString(), "Late Hall");
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1) << store().getUndoLabels().joinIntoString ("|");
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");
    // The preset's set is missing, yet its other values must reach the engine: reverb and EQ gain
    // are read back from it, and the file name appears as the failed one.
    auto* engine = shown<SfzInstrumentPanel>()->liveEngine();
    ASSERT_NE (engine, nullptr);
    EXPECT_NEAR ((double)engine->getState()["reverb"], 0.81, 1.0e-6);
    EXPECT_NEAR ((double)engine->getState()["eq1Gain"], 3.5, 1.0e-6);
    EXPECT_EQ (engine->getFailedSfzName(), dampedVariant);
    // The box shows the user's choice and not the set the engine was able to load.
    EXPECT_EQ (shown<SfzInstrumentPanel>()->variantBox.getText(), "Damped");
}

// A set that is not installed stays the track's choice when a knob is turned
// afterwards, whether it was picked in the "Type" menu over another
// installed variant or came with a preset.
TEST_F (SfzProjectRack, AKnobTurnedAfterChoosingASetThatIsNotInstalledKeepsTheChoice)
{
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* p = shown<SfzInstrumentPanel>();
            return p != nullptr && p->statusLabel.getText() == "0/32 voices";
        }));
    const auto stored = [&] { return store().getState().tracks[1].internalInstrumentState; };
    const auto pickFromMenu = [&] (juce::ComboBox& box, const juce::String& item)
    {
        box.showPopup();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return OpenMenus::openMenuTexts().contains (item); }))
            << OpenMenus::openMenuTexts().joinIntoString ("|");
        EXPECT_TRUE (OpenMenus::chooseOpenMenuItem (item)) << item;
    };

    // "Dry" is installed and plays; "Damped" is chosen over it.
    pickFromMenu (shown<SfzInstrumentPanel>()->variantBox, "Dry");
    // Waits on the engine and not on the store, because the test needs a set that is really
    // playing when the missing one is chosen over it.
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* p = shown<SfzInstrumentPanel>();
            return p != nullptr && p->liveEngine() != nullptr && p->liveEngine()->getCurrentSfzName() == dryVariant;
        }));

    struct Choice
    {
        const char* what;
        std::function<void()> choose;
    };
    // Both ways end with the same stored file name, so one loop body can check them. They differ
    // in the rest: the variant leaves the reverb at 0.42, the preset brings 0.81.
    const Choice choices[] = {
        {"variant", [&] { pickFromMenu (shown<SfzInstrumentPanel>()->variantBox, "Damped"); }},
        {"preset", [&] { pickFromMenu (shown<SfzInstrumentPanel>()->getOwnPresetBar()->getCombo(), "Late Hall"); }},
    };
    for (const auto& choice : choices)
    {
        SCOPED_TRACE (choice.what);
        // Edits with the same label that follow each other within the store's merge window fold
        // into one undo entry. Sleeping 50 ms longer than the window keeps this choice apart from
        // the step before it.
        juce::Thread::sleep ((int)store().getMergeWindowMs() + 50); // a step of its own
        choice.choose();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return stored()["sfzFile"].toString() == dampedVariant; }))
            << stored()["sfzFile"].toString();
        VirodadTest::pumpMessages (20);                             // the rack refreshes the panel from its engine
        // Without this second pause the knob's turn could fold into the choice, the count would
        // not rise, and the two undos below would take back too much.
        juce::Thread::sleep ((int)store().getMergeWindowMs() + 50); // the turn too
        auto* panel = shown<SfzInstrumentPanel>();
        ASSERT_NE (panel, nullptr);
        // Read after the panel has been refreshed from an engine that still plays "Dry". A refresh
        // that copied the playing set would show the wrong name here.
        EXPECT_EQ (panel->variantBox.getText(), "Damped");
        const auto undoBefore = store().getUndoCount();
        // Taken anew in each pass, since the knob starts from 0.42 after the variant and from 0.81
        // after the preset. The wait below therefore asks for a change of more than 0.05 and not
        // for a fixed value.
        const auto reverbBefore = (double)stored()["reverb"];
        dragUp (panel->reverbKnob, 20.0f);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs ((double)stored()["reverb"] - reverbBefore) > 0.05; }));
        VirodadTest::pumpMessages (20);
        EXPECT_EQ (stored()["sfzFile"].toString(), dampedVariant) << "the knob keeps the chosen set";
        EXPECT_EQ (shown<SfzInstrumentPanel>()->variantBox.getText(), "Damped");
        EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
        // A set that fails to load does not displace the one in the engine, so the track stays
        // audible while the stored choice names the missing file.
        EXPECT_EQ (shown<SfzInstrumentPanel>()->liveEngine()->getCurrentSfzName(), dryVariant)
            << "the installed set plays on";

        // Back to the installed set for the next way of choosing.
        store().dispatch (UndoAction{});
        // Two undos for two entries: the first takes back the knob's turn, the second the choice,
        // which leaves "Dry" stored again.
        store().dispatch (UndoAction{});
        ASSERT_TRUE (pumpMessagesUntil ([&] { return stored()["sfzFile"].toString() == dryVariant; }))
            << stored()["sfzFile"].toString();
        VirodadTest::pumpMessages (20);
        EXPECT_EQ (shown<SfzInstrumentPanel>()->variantBox.getText(), "Dry");
    }
}

// A variant whose set is not installed says in the log where it was looked for.
TEST_F (SfzProjectRack, AVariantThatIsNotInstalledIsLoggedWithEveryFolderTried)
{
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* p = shown<SfzInstrumentPanel>();
            return p != nullptr && p->statusLabel.getText() == "0/32 voices";
        }));
    // Starts capturing only when the project's own set is ready, so the messages of loading it are
    // not in the log that is searched.
    const VirodadTest::CapturingLogger log;
    auto& box = shown<SfzInstrumentPanel>()->variantBox;
    box.showPopup();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return OpenMenus::openMenuTexts().contains ("Damped"); }));
    ASSERT_TRUE (OpenMenus::chooseOpenMenuItem ("Damped"));
    // The whole report is one log entry with line breaks inside it. This is its beginning up to
    // the first folder, so finding it proves that at least the heading is in the expected form.
    const juce::String head = "[Piano] SFZ not found: '" + juce::String (dampedVariant) + "'\n  Tried:\n  ";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !log.linesContaining (head).isEmpty(); }))
        << log.allLines().joinIntoString ("\n");
    const auto line = log.linesContaining (head)[0];
    // The first place expected is the folder where SetUp installs the "Dry" variant. Its path must
    // stand at the start of an indented line of the entry and not merely somewhere in it.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                               .getChildFile ("Virodad/Samples/piano")
                               .getChildFile (dampedVariant);
    EXPECT_TRUE (line.contains ("\n  " + documents.getFullPathName())) << line;
    // The second place is a Resources folder beside the running executable, which here is the test
    // program.
    const auto besideProgram = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                   .getParentDirectory()
                                   .getChildFile ("Resources/piano")
                                   .getChildFile (dampedVariant);
    EXPECT_TRUE (line.contains ("\n  " + besideProgram.getFullPathName())) << line;
}

// A preset saved with modulators sets the sound and the slot's modulators in
// one undo step, which undo takes back whole.
TEST_F (SfzProjectRack, APresetWithModulatorsIsOneUndoStep)
{
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* p = shown<SfzInstrumentPanel>();
            return p != nullptr && p->statusLabel.getText() == "0/32 voices";
        }));
    const auto track = [&] { return store().getState().tracks[1]; };
    // The slot starts without modulators, so the one found later must have come from the preset.
    ASSERT_EQ (track().instrumentModulatorSlots.size(), 0);
    auto* bar = shown<SfzInstrumentPanel>()->getOwnPresetBar();
    ASSERT_NE (bar, nullptr);
    const auto undoBefore = store().getUndoCount();
    bar->getCombo().showPopup();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return OpenMenus::openMenuTexts().contains ("Pulse Hall"); }))
        << OpenMenus::openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (OpenMenus::chooseOpenMenuItem ("Pulse Hall"));
    // Waits for the modulators and then pumps on, so that the sound and the modulators, if they
    // were written as two steps, would both be counted by the check below.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return track().instrumentModulatorSlots.size() == 1; }));
    VirodadTest::pumpMessages (20);
    EXPECT_NEAR ((double)track().internalInstrumentState["reverb"], 0.66, 1.0e-6);
    EXPECT_EQ ((int)track().instrumentModulatorSlots[0]["type"], 2);
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1) << store().getUndoLabels().joinIntoString ("|");

    store().dispatch (UndoAction{});
    // A single undo has to empty the modulator list and also bring the reverb from 0.66 back to
    // 0.42. Two separate entries would restore just one of them.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return track().instrumentModulatorSlots.size() == 0; }));
    EXPECT_NEAR ((double)track().internalInstrumentState["reverb"], 0.42, 1.0e-6) << "the sound comes back with them";
}

// The orchestra's SFZ chooser stars what the browser stars, and its "starred
// only" filter is the setting, saved in the settings file.
TEST_F (SfzProjectRack, TheOrchestrasStarsAreTheBrowsersAndItsFilterIsASavedSetting)
{
    loadInstrument ("orchestra");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown<OrchestraPanel>() != nullptr; }));
    auto* panel = shown<OrchestraPanel>();
    // These are std::function members, and calling an empty one throws. Asserting first turns a
    // missing connection into a plain failure.
    ASSERT_TRUE (panel->getStarredKeys && panel->onStarToggled && panel->getStarFilter && panel->onStarFilterChanged);

    // The test writes no such file: a star is kept by its key alone, whether or not the set
    // exists.
    const juce::String key = "star:sfz:Strings/Violins/legato.sfz";
    panel->onStarToggled (key);
    // The same star is read back in three places: the browser's set, the panel's view of it and
    // the settings. A copy kept by the panel alone would fail the first or the last.
    EXPECT_EQ (shell->getBrowserPanel().getStarredKeys().count (key), 1u);
    EXPECT_EQ (panel->getStarredKeys().count (key), 1u);
    EXPECT_TRUE (shell->settingsValues().browserStars.contains (key));
    // A second toggle with the same key takes the star away again.
    panel->onStarToggled (key);
    EXPECT_EQ (panel->getStarredKeys().count (key), 0u);
    panel->onStarToggled ({}); // an empty key stars nothing
    EXPECT_TRUE (panel->getStarredKeys().empty());

    EXPECT_FALSE (panel->getStarFilter());
    panel->onStarFilterChanged (true);
    EXPECT_TRUE (panel->getStarFilter());
    EXPECT_TRUE (shell->settingsValues().sfzMenuShowStarredOnly);
    // The value in memory changes at once, but the file follows later, so it is read again on each
    // pass. While the file cannot be parsed the document is null and the wait goes on.
    ASSERT_TRUE (pumpMessagesUntil (
        []
        {
            const auto saved = juce::parseXML (Virodad::settingsFile());
            return saved != nullptr && saved->getStringAttribute ("sfzMenuShowStarredOnly") == "1";
        }))
        << Virodad::settingsFile().loadFileAsString();
}

// The synth panel's read-outs reach the status line.
TEST_F (SfzProjectRack, TheSynthPanelsReadOutsReachTheStatusLine)
{
    loadInstrument ("synth");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown<SynthPanel>() != nullptr; }));
    auto* panel = shown<SynthPanel>();
    // Asserted before the call, since an unset std::function would throw. The label is then read
    // without pumping, so the text has to arrive directly.
    ASSERT_TRUE (panel->onHintText);
    panel->onHintText ("Env 1 > Cutoff: 40 %");
    EXPECT_EQ (shell->getStatusLabel().getText(), "Env 1 > Cutoff: 40 %");
}
} // namespace

// The synth panel's clock leaves its controls alone while the engine's
// settings stand, and a setting that changes under it (an undo writing the
// engine) shows on the same panel within a few ticks.
TEST_F (SfzProjectRack, AnIdleSynthPanelReadsNothingAndAnUndoneEditShowsAtOnce)
{
    loadInstrument ("synth");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown<SynthPanel>() != nullptr; }));
    auto* panel = shown<SynthPanel>();
    const auto before = panel->cutoff.getValue();
    // Gives the refreshes caused by loading time to finish, so that the count taken next belongs
    // to an idle panel.
    VirodadTest::pumpMessages (200);
    const auto refreshes = panel->getEngineRefreshCount();
    VirodadTest::pumpMessages (600); // about 15 ticks of its clock
    // Equality is demanded over many ticks: a panel that read the engine on every tick would have
    // raised the count by about 15.
    EXPECT_EQ (panel->getEngineRefreshCount(), refreshes);

    const auto undoBefore = store().getUndoCount();
    dragUp (panel->cutoff, 40.0f);
    const auto moved = panel->cutoff.getValue();
    // Makes sure that the drag changed the cutoff visibly. Otherwise the comparison after the undo
    // would hold without any refresh.
    ASSERT_GT (std::abs (moved - before), 1.0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
    // Lets the panel's clock take in the edit first, so that the undo is a fresh change of the
    // engine's settings and not one merged with it.
    VirodadTest::pumpMessages (100);

    store().dispatch (UndoAction{});
    // The limit of 500 ms leaves room for a few ticks only. It would run out if the panel followed
    // the engine much more slowly.
    EXPECT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* p = shown<SynthPanel>();
            return p != nullptr && std::abs (p->cutoff.getValue() - before) < 1.0e-3;
        },
        500))
        << moved << " after the edit, " << before << " before it";
    // The same pointer proves that the value was refreshed in place and that the panel was not
    // rebuilt to show it.
    EXPECT_EQ (shown<SynthPanel>(), panel) << "the same panel shows the undone value";
}

namespace
{
// The newest desktop call-out's SFZ chooser, or none.
SfzSelectorComponent* openSfzChooser()
{
    auto& desktop = juce::Desktop::getInstance();
    // Goes from the last component to the first, so with several call-outs open the topmost one is
    // found.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* chooser = dynamic_cast<SfzSelectorComponent*> (child))
                    return chooser;
    return nullptr;
}

// The rows form one flat list in which a header (kind 1) is followed by its items (kind 2). The
// inner loop stops at the first row that is no item: with BRASS, trumpet 20, STRINGS, violin 0 in
// that order, "violin 0" is found under STRINGS but not under BRASS. If a header occurs twice,
// both of its groups are searched.
bool chooserListsItem (const SfzSelectorComponent& chooser, const juce::String& header, const juce::String& item)
{
    const auto& rows = chooser.getEntries();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == 1 && rows[i].label == header)
            for (size_t j = i + 1; j < rows.size() && rows[j].kind == 2; ++j)
                if (rows[j].label == item)
                    return true;
    return false;
}
} // namespace

// A file copied into the orchestra's SFZ folder shows in the chooser opened
// next, under its folder's header; the chooser keeps the columns of its first
// layout while the user types a search.
TEST_F (SfzProjectRack, AnSfzFileJustCopiedShowsInTheChooserOpenedNextWhoseColumnsStayWhileTyping)
{
    const auto library =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Samples/orchestra");
    // Creates the folder on demand and returns false if either the folder or the file could not be
    // written. The region's sample is not written, as the test lists the sets without playing
    // them.
    const auto writeSfz = [&] (const juce::String& path)
    {
        const auto file = library.getChildFile (path);
        return file.getParentDirectory().createDirectory() && file.replaceWithText ("<region> sample=tone.wav\n");
    };
    // Numbers 0 to 19 become violins under Strings and 20 to 39 trumpets under Brass, so "violin
    // 3" exists and "trumpet 3" does not.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE (writeSfz ((i < 20 ? "Strings/violin-" : "Brass/trumpet-") + juce::String (i) + ".sfz"));
    // The program finds the folder once per process (ctest runs each test in its own).
    if (locateOrchestraSfzFolder() != library)
        GTEST_SKIP() << "an earlier test of this process fixed the orchestra folder";
    loadInstrument ("orchestra");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown<OrchestraPanel>() != nullptr; }));
    auto* panel = shown<OrchestraPanel>();
    VirodadTest::pumpMessages (20);

    // Written after the orchestra panel is up, so a list of the folder gathered at that time would
    // lack it. The chooser opened next has to show it all the same.
    ASSERT_TRUE (writeSfz ("MyLib/new-horn.sfz"));
    panel->getRow (2).choose.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([] { return openSfzChooser() != nullptr; }));
    // The call-out can close and delete the chooser while messages are pumped. A SafePointer then
    // turns null, which the waits below test before they use it.
    juce::Component::SafePointer<SfzSelectorComponent> chooser (openSfzChooser());
    EXPECT_TRUE (
        pumpMessagesUntil ([&] { return chooser != nullptr && chooserListsItem (*chooser, "MYLIB", "new horn"); }))
        << "the file copied before this opening is missing from it";
    ASSERT_NE (chooser, nullptr);
    // File names are shown without the extension and with the hyphen as a space, and folders in
    // capitals: Strings/violin-3.sfz is listed as "violin 3" under STRINGS.
    EXPECT_TRUE (chooserListsItem (*chooser, "STRINGS", "violin 3"));

    if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
    {
        VirodadTest::pumpMessages (20);
        auto* box = chooser->findParentComponentOfClass<juce::CallOutBox>();
        juce::PNGImageFormat().writeImageToStream (
            box->createComponentSnapshot (box->getLocalBounds()),
            *juce::File (dir).getChildFile ("orchestra_sfz_chooser.png").createOutputStream());
    }

    // Kept from the full list. The search shortens it to two rows, which on their own would fit
    // into one column, so a layout worked out afresh would be narrower.
    const int columns = chooser->getColumnsUsed(), width = chooser->getWidth();
    ASSERT_EQ (columns, 2) << "43 rows and three headers need two columns";
    chooser->getSearchBox().grabKeyboardFocus();
    chooser->getSearchBox().insertTextAtCaret ("horn");
    // "horn" matches the copied file alone, which leaves two entries: the MYLIB header and "new
    // horn".
    ASSERT_TRUE (pumpMessagesUntil ([&] { return chooser != nullptr && chooser->getEntries().size() == 2; }))
        << "the search leaves the header and its item";
    EXPECT_EQ (chooser->getColumnsUsed(), columns);
    EXPECT_EQ (chooser->getWidth(), width);

    // The search text is emptied before closing, so the chooser does not go away in the middle of
    // a search.
    chooser->getSearchBox().setText ("", true);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    // Cancelling the modal components may already have deleted the chooser, so the pointer is
    // tested again before its call-out is looked up.
    if (auto* box = chooser != nullptr ? chooser->findParentComponentOfClass<juce::CallOutBox>() : nullptr)
        box->dismiss();
    VirodadTest::pumpMessages (20);
}

// "Reset to defaults" of the synth loads its "Init" preset, which the user may
// have shaped, through the panel's preset bar: the bar shows "Init" again,
// the sound is that preset's, and it is one undo step.
TEST_F (SfzProjectRack, ResetToDefaultsOfTheSynthLoadsItsInitPresetAndShowsIt)
{
    // The presets are written before the synth is loaded, because loading it already applies
    // "Init".
    const auto presets = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                             .getChildFile ("Virodad/Presets/internal-synth");
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (presets.getChildFile ("Init.json").replaceWithText (R"({"filterCutoff": 777.0, "sustain": 0.5})"));
    ASSERT_TRUE (presets.getChildFile ("Bright.json").replaceWithText (R"({"filterCutoff": 3210.0, "sustain": 0.9})"));
    loadInstrument ("synth");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shown<SynthPanel>() != nullptr; }));
    const auto cutoff = [&] { return (double)store().getState().tracks[1].internalInstrumentState["filterCutoff"]; };
    // 777 is the value from the file above, so reaching it shows that the user's "Init" was
    // applied and not the engine's own default.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (cutoff() - 777.0) < 1.0e-3; })) << cutoff();
    auto* bar = shown<SynthPanel>()->getPresetBar();
    ASSERT_NE (bar, nullptr);

    auto& combo = bar->getCombo();
    // A combo box uses id 0 for "nothing selected", so no item has it and 0 can mean "not found".
    int bright = 0;
    for (int i = 0; i < combo.getNumItems(); ++i)
        if (combo.getItemText (i).contains ("Bright"))
            bright = combo.getItemId (i);
    ASSERT_NE (bright, 0);
    // Moves the sound and the bar away from "Init" first. A reset straight after loading would
    // change nothing that could be seen.
    combo.setSelectedId (bright, juce::sendNotificationSync);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (cutoff() - 3210.0) < 1.0e-3; })) << cutoff();
    EXPECT_EQ (bar->getSelectedPresetName(), "Bright");
    VirodadTest::pumpMessages (20);

    const auto undoBefore = store().getUndoCount();
    auto* pane = instrumentHost()->getInstrumentPane();
    int reset = 0;
    const auto menu = pane->buildContextMenu();
    // Finds the entry by its text, so the test does not depend on its id or its place in the
    // synth's menu. Menu ids are non-zero too, which lets 0 again mark a missing entry.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "Reset to defaults")
            reset = it.getItem().itemID;
    ASSERT_NE (reset, 0);
    pane->applyContextMenuResult (reset, {});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
    // Loading a preset touches the sound and the bar. Running further messages before the count is
    // checked a second time would expose a step that arrives late.
    VirodadTest::pumpMessages (20);
    EXPECT_NEAR (cutoff(), 777.0, 1.0e-3) << "the Init preset's sound, not a new engine's";
    EXPECT_NEAR ((double)store().getState().tracks[1].internalInstrumentState["sustain"], 0.5, 1.0e-6);
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
    ASSERT_NE (shown<SynthPanel>(), nullptr);
    // The sound alone could have been reset without the bar, which would then still name "Bright",
    // so the name is checked as well.
    EXPECT_EQ (shown<SynthPanel>()->getPresetBar()->getSelectedPresetName(), "Init");
    if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
        juce::PNGImageFormat().writeImageToStream (
            window.createComponentSnapshot (window.getLocalBounds()),
            *juce::File (dir).getChildFile ("synth_reset.png").createOutputStream());
}
