/*
 * Drives the mixer views through a complete shell with real desktop windows. Most tests host the
 * shell in a local window, load the demo project, bring a tab to the front and search the
 * component tree for the panel under test. They then act by mouse events, button clicks or control
 * commands, and compare what the view shows with the store, the engine and the status line. Much
 * of the work finishes on the message loop, so a test pumps messages until a condition holds
 * before it goes on. Popups are looked up on the desktop, since they are not children of the
 * shell.
 */
#include "engine/support/EngineBuilder.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/panel/TrackPresetSavePopup.h"
#include "mixer/visual/MasterStrip.h"
#include "mixer/visual/TrackVisibilityPopup.h"
#include "mixer/visual/VisualMixerPanel.h"
#include "arrangement/headers/TrackHeaderMenu.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/AppShell.h"
#include "shell/ShellTabStrip.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "shell/ShellMixer.h"

#include <gtest/gtest.h>

using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

namespace
{
// Leaves making the shell to each test, so a test can skip before anything is built. The shell is
// made with references to the engine and devices, so it is declared after them and goes first. The
// short pump lets messages still queued at that point run before the base fixture cleans up.
class ShellMixerTabFixture : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void TearDown() override
    {
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }
};

// Searches depth first, the root itself included, and gives the first match or null. The caller
// gets a pointer into the shell's tree, valid only while the shell keeps that panel.
MixerPanel* findMixer (juce::Component& root)
{
    if (auto* m = dynamic_cast<MixerPanel*> (&root))
        return m;
    for (auto* child : root.getChildren())
        if (auto* m = findMixer (*child))
            return m;
    return nullptr;
}

// Looks at the content of each call-out box on the desktop and gives null when none holds the
// form. The tests use it both to wait for the form to open and to wait for it to close, so it
// searches afresh on each call.
TrackPresetSavePopup* findTrackPresetForm()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* form = dynamic_cast<TrackPresetSavePopup*> (child))
                    return form;
    return nullptr;
}
} // namespace

// The demo project as the program opens it, with the Mixer tab in front: a
// strip per track and the master. VIRODAD_SCREENSHOT_DIR keeps the picture.
TEST_F (ShellMixerTabFixture, TheDemoProjectShowsItsStripsInTheMixerTab)
{
    const juce::File demo (VIRODAD_DEMO_PROJECT);
    // Skipping here leaves the shell pointer empty, which the teardown accepts.
    if (!demo.existsAsFile())
        GTEST_SKIP() << "the build writes the demo project";
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    shell = VirodadTest::makeShell (engine, devices, false);
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    window.setContentNonOwned (shell.get(), false);
    window.setBounds (0, 0, 1600, 1000);
    window.setVisible (true);
    shell->openProjectFile (demo);
    // The path in the store changes when the load has gone through, so nothing below may read the
    // tracks before this holds.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath == demo.getFullPathName(); }));

    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Mixer"));
    auto* mixer = findMixer (*shell);
    ASSERT_NE (mixer, nullptr);
    // Read after the load, so it counts the demo's tracks and not those the shell started with.
    const auto tracks = shell->getStore().getState().tracks.size();
    // One channel per track and one for the master: 8 tracks would need 9 channels. The master
    // comes last, as the checks below rely on.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return mixer->isShowing() && mixer->channels().size() == tracks + 1; }));
    // Gives the window time to paint, as the repaint count below can only rise once messages run.
    pumpMessages (300);
    EXPECT_GT (mixer->getFullRepaintCount(), 0);
    EXPECT_EQ (mixer->channels().back().name, "Master");
    EXPECT_EQ (mixer->channels().front().name, shell->getStore().getState().tracks.front().name);

    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        const auto image = window.createComponentSnapshot (window.getLocalBounds());
        juce::FileOutputStream out (juce::File (dir).getChildFile ("demoMixerTab.png"));
        // A JUCE file stream opens an existing file at its end. Going back to the start and
        // truncating replaces an earlier picture instead of appending to it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    // The window is local and the shell belongs to the fixture. Detaching it here ends the tie
    // before the window is destroyed, and the shell lives on until the teardown.
    window.setContentNonOwned (nullptr, false);
}

// The channel menu's "Save as preset..." in the program's own shell: the form
// opens on the desktop with the track's name, and a write that fails says so
// in the shell's status line.
TEST_F (ShellMixerTabFixture, SaveAsPresetOpensTheFormAndAFailedWriteReachesTheStatusLine)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    shell = VirodadTest::makeShell (engine, devices, false);
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Mixer"));
    auto* mixer = findMixer (*shell);
    ASSERT_NE (mixer, nullptr);
    ASSERT_FALSE (shell->getStore().getState().tracks.empty());
    // The store has its tracks before the engine is sure to have them, so the test waits for the
    // engine's first track too.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return engine.getTrack (0) != nullptr; }));
    const auto& track = shell->getStore().getState().tracks.front();

    // A plain file stands where the presets folder's parent should be. No folder can be made
    // beneath a file, so the save fails without relying on access rights.
    const auto blocker = home.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    mixer->trackPresetsFolder = blocker.getChildFile ("presets");
    // Hands the panel the menu's choice directly, so no popup menu has to be opened and clicked.
    mixer->applyChannelChoice (0, track.trackId, 20, {200, 200, 1, 1});
    ASSERT_TRUE (pumpMessagesUntil ([] { return findTrackPresetForm() != nullptr; }));
    auto* form = findTrackPresetForm();
    EXPECT_EQ (form->nameEditor.getText(), track.name);
    form->submit();
    // Read without pumping first: the submit has to report the failure before it returns.
    EXPECT_EQ (shell->getStatusLabel().getText(), "Track preset save failed: Failed to write preset file");
    // The form closes after a failed save as well. The box goes away on the message loop, so the
    // form pointer must not be used from here on.
    EXPECT_TRUE (pumpMessagesUntil ([] { return findTrackPresetForm() == nullptr; }));
}

namespace
{
// The same depth-first search as for the mixer panel, with null when the tree holds no visual
// mixer.
VisualMixerPanel* findVisualMixer (juce::Component& root)
{
    if (auto* v = dynamic_cast<VisualMixerPanel*> (&root))
        return v;
    for (auto* child : root.getChildren())
        if (auto* v = findVisualMixer (*child))
            return v;
    return nullptr;
}

// Finds the popup by its type inside a call-out box, and null tells the tests it has closed.
Virodad::TrackVisibilityPopup* findVisibilityPopup()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* popup = dynamic_cast<Virodad::TrackVisibilityPopup*> (child))
                    return popup;
    return nullptr;
}

// Writes the component as a PNG into the screenshot folder, over any picture of the same name, and
// does nothing when no folder is set. The component is drawn at its current size, so it must be
// laid out by then.
void keepScreenshot (juce::Component& c, const juce::String& name)
{
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds());
        juce::FileOutputStream out (juce::File (dir).getChildFile (name));
        // Without these two steps a second run would add its picture after the first one's bytes.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
} // namespace

// The demo project in the Visual Mixer tab: the tracks button opens the
// popup on the desktop, a row click hides that track's puck and the caption
// counts it, and the project itself is untouched.
TEST_F (ShellMixerTabFixture, TheVisualMixersTracksButtonHidesATrackFromTheViewOnly)
{
    const juce::File demo (VIRODAD_DEMO_PROJECT);
    if (!demo.existsAsFile())
        GTEST_SKIP() << "the build writes the demo project";
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    shell = VirodadTest::makeShell (engine, devices, false);
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    window.setContentNonOwned (shell.get(), false);
    window.setBounds (0, 0, 1600, 1000);
    window.setVisible (true);
    shell->openProjectFile (demo);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath == demo.getFullPathName(); }));

    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Visual Mixer"));
    auto* found = findVisualMixer (*shell);
    ASSERT_NE (found, nullptr);
    auto& visual = *found;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return visual.isShowing() && visual.getTracksButton().isVisible(); }));
    // A copy, not a reference, so the comparison at the end is against the tracks as they were
    // before the click.
    const auto before = shell->getStore().getState();
    const auto undo = shell->getStore().getUndoCount();
    ASSERT_GE (before.tracks.size(), 2u);
    const auto first = before.tracks.front().trackId;
    // The track has a puck to begin with, otherwise its absence after the click would prove
    // nothing.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return visual.puckBounds (first).has_value(); }));
    EXPECT_EQ (visual.getTracksButton().getButtonText(), "Tracks: All");

    // A triggered click is delivered through the message loop, so the popup cannot be expected on
    // the next line.
    visual.getTracksButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([] { return findVisibilityPopup() != nullptr; }));
    auto* popup = findVisibilityPopup();
    EXPECT_EQ (popup->getNumRows(), (int)before.tracks.size());
    EXPECT_EQ (popup->getRows().front().name, before.tracks.front().name);
    // Calls the list's row handler for row 0, which is the first track, as the name check above
    // confirms. The puck and the caption must follow at once, with no pump in between.
    popup->listBoxItemClicked (0, VirodadTest::mouseEventOn (*popup, {}));
    EXPECT_FALSE (visual.puckBounds (first).has_value());
    // The caption gives shown over total: with 8 tracks and one hidden it reads "Tracks: 7/8".
    EXPECT_EQ (visual.getTracksButton().getButtonText(),
               "Tracks: " + juce::String ((int)before.tracks.size() - 1) + "/" + juce::String ((int)before.tracks.size()));
    pumpMessages (100);
    keepScreenshot (window, "visualMixerTrackHidden.png");
    // The call-out box is a desktop window of its own, so the picture of the main window does not
    // include it.
    keepScreenshot (*popup->findParentComponentOfClass<juce::CallOutBox>(), "visualMixerTracksPopup.png");
    // Hiding belongs to the view: the tracks compare equal and no undo step was added.
    EXPECT_TRUE (shell->getStore().getState().tracks == before.tracks);
    EXPECT_EQ (shell->getStore().getUndoCount(), undo);

    // Dismissing takes effect on the message loop and destroys the popup, so the popup pointer is
    // not used after this.
    popup->findParentComponentOfClass<juce::CallOutBox>()->dismiss();
    EXPECT_TRUE (pumpMessagesUntil ([] { return findVisibilityPopup() == nullptr; }));
    EXPECT_TRUE (visual.isTrackHidden (first)) << "closing the popup keeps the choice";
    window.setContentNonOwned (nullptr, false);
}

// The visual mixer's master strip in the demo window: a fader drag is one undo
// step that leaves the master where the taper puts it, a double-click on the
// fader and a drag on the pan bar each one more, and the status line names the value.
TEST_F (ShellMixerTabFixture, TheVisualMixersMasterStripMovesTheMasterInOneStepPerGesture)
{
    const juce::File demo (VIRODAD_DEMO_PROJECT);
    if (!demo.existsAsFile())
        GTEST_SKIP() << "the build writes the demo project";
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    shell = VirodadTest::makeShell (engine, devices, false);
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    window.setContentNonOwned (shell.get(), false);
    window.setBounds (0, 0, 1600, 1000);
    window.setVisible (true);
    shell->openProjectFile (demo);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath == demo.getFullPathName(); }));
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Visual Mixer"));
    auto* visual = findVisualMixer (*shell);
    ASSERT_NE (visual, nullptr);
    auto& strip = visual->getMasterStrip();
    // The points below are computed from the strip's geometry, so the strip must be showing and
    // laid out first. The height limit rules out a fader too short to drag with any precision.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return strip.isShowing() && strip.geometry().fader.getHeight() > 40; }));
    auto& store = shell->getStore();
    // Reads the store afresh on each call, so the waits below see the new values.
    const auto project = [&store] { return store.getState().project; };

    // Pressed at the top of the fader, dragged down to where gain 0.5 sits.
    const auto f = strip.geometry().fader.toFloat();
    // One pixel below the top edge, so the press lands inside the fader.
    const juce::Point<float> top (f.getCentreX(), f.getY() + 1.0f);
    // The fader position runs from 0 at the bottom to 1 at the top, while y grows downwards, hence
    // the 1 minus. A position of 0.75 would lie a quarter of the height below the top.
    const juce::Point<float> half (f.getCentreX(), f.getY() + f.getHeight() * (1.0f - Virodad::VisualMixer::faderPositionForGain (0.5f)));
    const auto undo = store.getUndoCount();
    strip.mouseDown (VirodadTest::mouseEventOn (strip, top));
    // Six even steps from the top to the target, the third of them halfway. Several drag events
    // are needed to show that they end up as a single undo step.
    for (int i = 1; i <= 6; ++i)
        strip.mouseDrag (VirodadTest::dragEventOn (strip, top, top + (half - top) * ((float) i / 6.0f)));
    // Past the fader's side: the drag keeps moving the volume.
    strip.mouseDrag (VirodadTest::dragEventOn (strip, top, half.translated (40.0f, 0.0f)));
    // Released 40 pixels to the side but at the same height, so the gain expected is still that of
    // the target point.
    strip.mouseUp (VirodadTest::mouseEventOn (strip, half.translated (40.0f, 0.0f)));
    // The pointer's height only approximates the gain, so 0.02 either way is accepted.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (project().masterVolume - 0.5f) < 0.02f; })) << project().masterVolume;
    EXPECT_EQ (store.getUndoCount(), undo + 1) << "one drag, one step";
    // A gain of 0.5 is 20 * log10(0.5), about -6.02 dB. Only the start of the text is compared,
    // which leaves the decimals open.
    EXPECT_TRUE (shell->getStatusLabel().getText().startsWith ("Master Volume: -6.")) << shell->getStatusLabel().getText();

    // The 2 is the click count. The fader stands near 0.5 here, so a volume of exactly 1 can only
    // come from the double-click's reset.
    strip.mouseDoubleClick (VirodadTest::mouseEventOn (strip, half, {}, 2));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return project().masterVolume == 1.0f; })) << project().masterVolume;
    EXPECT_EQ (store.getUndoCount(), undo + 2);

    // The pan bar: a press at three quarters of its width pans halfway right.
    const auto p = strip.geometry().pan.toFloat();
    // Pan runs from -1 to 1 across the bar, so three quarters of the width gives 0.75 * 2 - 1 =
    // 0.5, shown as "Right 50".
    const juce::Point<float> right (p.getX() + 0.75f * p.getWidth(), p.getCentreY());
    strip.mouseDown (VirodadTest::mouseEventOn (strip, right));
    strip.mouseUp (VirodadTest::mouseEventOn (strip, right));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs (project().masterPan - 0.5f) < 0.02f; })) << project().masterPan;
    EXPECT_EQ (store.getUndoCount(), undo + 3);
    EXPECT_EQ (shell->getStatusLabel().getText(), "Master Pan: Right 50");

    // The pan press was the last step, so a single undo brings the pan back to the centre.
    store.dispatch (VirodadStore::UndoAction{});
    EXPECT_TRUE (pumpMessagesUntil ([&] { return project().masterPan == 0.0f; }));
    window.setContentNonOwned (nullptr, false);
}

// The visual mixer's room view in the demo window: chosen from the plot's menu,
// it arms the engine's analysis taps, a note played on a synth track gives that
// track a measurement once the engine has rendered a window of it, and the
// room's guide button picks a guide profile from its menu.
TEST_F (ShellMixerTabFixture, TheRoomViewMeasuresATrackThatPlays)
{
    const juce::File demo (VIRODAD_DEMO_PROJECT);
    if (!demo.existsAsFile())
        GTEST_SKIP() << "the build writes the demo project";
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    shell = VirodadTest::makeShell (engine, devices, false);
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    window.setContentNonOwned (shell.get(), false);
    window.setBounds (0, 0, 1600, 1000);
    window.setVisible (true);
    shell->openProjectFile (demo);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath == demo.getFullPathName(); }));
    // The test renders the audio itself further down, so the engine is prepared here with the same
    // block size of 512.
    engine.prepareToPlay (48000.0, 512);
    auto& store = shell->getStore();
    ASSERT_GE (store.getState().tracks.size(), 2u);
    store.dispatch (VirodadStore::LoadInternalInstrumentAction{1, "synth", {}, VirodadStore::makeActionUndoInfo ("Load instrument", true, false)});
    // The instrument reaches the engine some time after the dispatch. A note sent before it is
    // there would have nothing to play it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (1) != nullptr && engine.getTrack (1)->builtInInstrument != nullptr; }));
    // The view finds a track by its id, while the engine and the MIDI commands take its index, 1.
    // Both are needed below and must mean the same track.
    const auto trackId = store.getState().tracks[1].trackId;

    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Visual Mixer"));
    auto* visual = findVisualMixer (*shell);
    ASSERT_NE (visual, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return visual->isShowing() && visual->puckBounds (trackId).has_value(); }));
    EXPECT_TRUE (engine.analysisTap.isEnabled()) << "the plot opens with pan energy, which the taps feed";
    // Turns the taps off first, so that finding them enabled later can only be the room view's
    // doing.
    visual->setPanEnergyShown (false);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !engine.analysisTap.isEnabled(); })) << "the plot without pan energy needs no taps";

    // A right click on empty plot space, then "Room: Front" from its menu.
    const auto plot = visual->plotBounds();
    // Four pixels in from the plot's corner, away from the pucks, so the click meets the plot
    // itself.
    const juce::Point<float> empty ((float) plot.getX() + 4.0f, (float) plot.getY() + 4.0f);
    visual->mouseDown (VirodadTest::mouseEventOn (*visual, empty, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    visual->mouseUp (VirodadTest::mouseEventOn (*visual, empty, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    pumpMessages (50);
    // The item is picked by its label through the control command, which needs the menu to be open
    // already. That is what the pump before it is for.
    const auto chosen = shell->executeControlCommand ("ui.gesture", juce::JSON::parse (R"({"from": "popupmenu/item/Room: Front", "kind": "click", "instant": true})"));
    ASSERT_TRUE (static_cast<bool> (chosen["ok"])) << juce::JSON::toString (chosen);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return visual->getCameraMode() == 1 && engine.analysisTap.isEnabled(); }));

    // A held note, rendered block by block while the window runs its clock.
    shell->executeControlCommand ("midi.noteOn", juce::JSON::parse (R"({"note": 60, "velocity": 110, "trackIndex": 1})"));
    // There may be no analysis for the track at all at first, and one that exists may not be valid
    // yet, so both are checked.
    const auto measured = [&] {
        const auto* a = visual->analysisOf (trackId);
        return a != nullptr && a->valid;
    };
    // Each round renders 4 blocks of 512 frames, about 43 ms of sound at 48 kHz, then lets the
    // view run. It stops at the first valid measurement, and after 200 rounds, about 8.5 seconds
    // of sound, it gives up.
    for (int round = 0; round < 200 && !measured(); ++round)
    {
        VirodadTest::renderBlocks (engine, 4, 512);
        pumpMessages (10);
    }
    // An assertion that ends the test, because the next line dereferences the analysis.
    ASSERT_TRUE (measured()) << "the played track is measured in the room";
    const auto& result = *visual->analysisOf (trackId);
    // Wide limits that show a real signal was measured without fixing the synth's tone. Note 60
    // has its fundamental near 262 Hz, well inside the range allowed for the centroid.
    EXPECT_GT (result.levelDb, -60.0f);
    EXPECT_GT (result.centroidHz, 100.0f);
    EXPECT_LT (result.centroidHz, 8000.0f);
    shell->executeControlCommand ("midi.noteOff", juce::JSON::parse (R"({"note": 60, "trackIndex": 1})"));

    // The guide button belongs to the room: its menu names the profiles and a choice captions it.
    auto& guide = visual->getGuideButton();
    // The button appears with the room view, so the wait comes after the camera change above.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return guide.isShowing(); }));
    EXPECT_EQ (guide.getButtonText(), "Guide: None");
    guide.triggerClick();
    pumpMessages (50);
    const auto picked = shell->executeControlCommand ("ui.gesture", juce::JSON::parse (R"({"from": "popupmenu/item/Rock band", "kind": "click", "instant": true})"));
    ASSERT_TRUE (static_cast<bool> (picked["ok"])) << juce::JSON::toString (picked);
    // The menu and the caption use the label "Rock band", while the view keeps the id "rock".
    EXPECT_TRUE (pumpMessagesUntil ([&] { return visual->getGuideId() == "rock"; }));
    EXPECT_EQ (guide.getButtonText(), "Guide: Rock band");
    window.setContentNonOwned (nullptr, false);
}

// The track header's "Save as preset..." opens the mixer's form for that
// track, and its failed write reaches the status line the same way.
TEST_F (ShellMixerTabFixture, SaveAsPresetFromTheTrackHeaderOpensTheSameForm)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    shell = VirodadTest::makeShell (engine, devices, false);
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Mixer"));
    auto* mixer = findMixer (*shell);
    ASSERT_NE (mixer, nullptr);
    // The header asks for the form while another tab is in front.
    tabs.setCurrentTabIndex (0);
    // Makes sure the Mixer tab is really behind another one, or the test would not show that the
    // form opens from there.
    ASSERT_NE (tabs.getCurrentTabName(), "Mixer");
    ASSERT_GE (shell->getStore().getState().tracks.size(), 2u);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return engine.getTrack (1) != nullptr; }));
    auto* header = shell->getArrangementPanel().getHeader (1);
    ASSERT_NE (header, nullptr);
    const auto& track = shell->getStore().getState().tracks[1];

    using namespace Virodad::TrackHeaderMenu;
    // The menu's id is looked up by its action, so the test does not depend on the order of the
    // items. Zero stands for not found, as JUCE does not allow it as an item's id.
    const auto items = buildItems ({});
    int saveId = 0;
    for (const auto& item : items)
        if (item.action == savePreset)
            saveId = item.id;
    ASSERT_NE (saveId, 0);
    // The same obstacle as in the mixer's own test: a file in the place of a folder makes the
    // write fail.
    const auto blocker = home.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    mixer->trackPresetsFolder = blocker.getChildFile ("presets");
    // The items go along with the choice because the id was taken from this very list.
    header->handleContextMenuChoice (saveId, {300, 300}, false, {1}, items);
    // The form has to open although the mixer it belongs to is not in front.
    ASSERT_TRUE (pumpMessagesUntil ([] { return findTrackPresetForm() != nullptr; }));
    auto* form = findTrackPresetForm();
    EXPECT_EQ (form->nameEditor.getText(), track.name);
    form->submit();
    // The same text as from the channel menu, and again set before the submit returns.
    EXPECT_EQ (shell->getStatusLabel().getText(), "Track preset save failed: Failed to write preset file");
    EXPECT_TRUE (pumpMessagesUntil ([] { return findTrackPresetForm() == nullptr; }));
}
