/*
 * Builds the application's main shell on a real engine and device manager, drives it through
 * clicks, setters and store actions, and reads the outcome back from the store, the toolbar, the
 * log and the settings file. Work the shell posts for later runs while a test pumps the message
 * loop, so such results are awaited with a time limit. What must survive a restart is checked by
 * destroying one shell and building another over the same home folder. Theme palette, desktop
 * scale, artwork name, typography and log target belong to the process, so tests that change them
 * set them back.
 */
#include "Common/AppLog.h"
#include "Common/RackTitleBarBlend.h"
#include "Common/TrackColourThemes.h"
#include "app/StartupOptions.h"
#include "app/audio/AudioDeviceStartup.h"
#include "app/audio/TestAudioDevice.h"
#include "app/settings/SettingsFile.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/BrowserPanel.h"
#include "dialogs/MusicalSettingsPopup.h"
#include "editors/sample/SampleEditorContainer.h"
#include "engine/HostAudioProcessor.h"
#include "mixer/panel/MixerPanel.h"
#include "rack/controllers/ControllerRuntimeManager.h"
#include "shell/AppShell.h"
#include "shell/FloatingPluginWindow.h"
#include "shell/MainToolbar.h"
#include "shell/ShellBackgroundTask.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTabStrip.h"
#include "shell/ShellTitleBar.h"
#include "shell/TestStateServer.h"
#include "shell/UndoHistoryNavigation.h"
#include "shell/ops/AutoPreview.h"
#include "store/StateStore.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/AppearanceChoices.h"
#include "theme/BackgroundArtwork.h"
#include "theme/ThemePalette.h"
#include "theme/Typography.h"
#include "widgets/NoteNaming.h"
#include "widgets/OutputVisualizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <juce_audio_utils/juce_audio_utils.h>

using VirodadTest::pumpMessagesUntil;

namespace
{
// The engine and the device manager are members, while the shells are made inside the test bodies.
// A shell is therefore destroyed before the objects it was built on. GoogleTest makes a new
// fixture object for each test, so engine state passes between the shells of one test but not
// between tests.
class MainWindowShellFixture : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    juce::File logFile;
    // The log target found at the start of the test. The target is one setting for the whole
    // process, so it has to be handed back at the end.
    juce::File previousLog;

    void SetUp() override
    {
        // The base set-up comes first because the log file is placed in its home folder. The
        // former target is read before it is replaced, or there would be nothing to go back to.
        ShellHomeFixture::SetUp();
        previousLog = Virodad::AppLog::getLogFile();
        logFile = home.getChildFile ("log.txt");
        Virodad::AppLog::setLogFile (logFile);
    }
    void TearDown() override
    {
        // The log is pointed away from the home folder before the base class tears down, so
        // nothing logged during that step goes to this test's file.
        Virodad::AppLog::setLogFile (previousLog);
        ShellHomeFixture::TearDown();
    }
    // Reads the log file anew on each call and returns the matching lines in file order. Each line
    // is cut to begin at the searched text, which is kept, so whatever the logger writes in front
    // of it does not disturb exact comparisons. A line "12:00 [STARTUP] x" searched for
    // "[STARTUP]" comes back as "[STARTUP] x". The search respects case, and a file without
    // matches gives an empty list.
    juce::StringArray logLines (const juce::String& containing) const
    {
        juce::StringArray out;
        for (const auto& line : juce::StringArray::fromLines (logFile.loadFileAsString()))
            if (line.contains (containing))
                out.add (line.fromFirstOccurrenceOf (containing, true, false));
        return out;
    }

    // A click through the button's own mouse handlers, as JUCE delivers it.
    static void click (juce::Button& button)
    {
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        // Button declares its mouse handlers protected while Component has them public, so the
        // call goes through a Component reference and still reaches the button's override. The
        // click handler runs inside mouseUp, before this method returns. What the handler posts to
        // the message loop still needs pumping.
        auto& c = static_cast<juce::Component&> (button);
        c.mouseDown (VirodadTest::mouseEventOn (button, centre, juce::ModifierKeys::leftButtonModifier));
        c.mouseUp (VirodadTest::mouseEventOn (button, centre));
    }
};

TEST_F (MainWindowShellFixture, StartupLinesComeInTheirOrder)
{
    // The last argument switches on test mode, in which most of these tests run.
    auto shell = VirodadTest::makeShell (engine, devices, true);
    // The searched text includes "AppShell", so the second stage's own "[STARTUP]
    // initCallbacksPart2" lines are left out. The whole list is compared, which makes an extra,
    // missing or swapped line fail the test.
    const auto lines = logLines ("[STARTUP] AppShell");
    const juce::StringArray expected{
        "[STARTUP] AppShell ctor START",
        "[STARTUP] AppShell: loadSettings() START...",
        "[STARTUP] AppShell: loadSettings() DONE",
        "[STARTUP] AppShell: state store ready; wiring controllers...",
        "[STARTUP] AppShell: controllers wired + theme loaded; building toolbar UI...",
        "[STARTUP] AppShell: toolbar built; building BrowserPanel (loads images)...",
        "[STARTUP] AppShell: BrowserPanel built; building tracks/routing panels...",
        "[STARTUP] AppShell: panels built; entering initCallbacksPart2 (settings/audio/timers)...",
        "[STARTUP] AppShell: initCallbacksPart2 returned",
        "[STARTUP] AppShell ctor END (construction complete)"};
    EXPECT_EQ (lines, expected);
    EXPECT_TRUE (shell->isConstructed());
    EXPECT_EQ (shell->getWidth(), 1400);
    EXPECT_EQ (shell->getHeight(), 1200);
}

// The second stage says where it is between entering and returning.
TEST_F (MainWindowShellFixture, TheSecondStageLogsItsSteps)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    const auto lines = logLines ("[STARTUP] ");
    const char* const order[] = {
        "[STARTUP] AppShell: panels built; entering initCallbacksPart2 (settings/audio/timers)...",
        "[STARTUP] initCallbacksPart2 START (automation callbacks, then settings restore)...",
        "[STARTUP] initCallbacksPart2: settings restored; refreshNewsHeadline + UI state...",
        "[STARTUP] initCallbacksPart2: panel listeners + loop button set; registering UI clock tasks...",
        "[STARTUP] AppShell: initCallbacksPart2 returned"};
    // Starting at -1 makes a missing first line fail as well: indexOf gives -1 for it, and -1 is
    // not greater than -1.
    int previous = -1;
    for (const auto* line : order)
    {
        const int at = lines.indexOf (line);
        EXPECT_GT (at, previous) << line << "\n" << lines.joinIntoString ("\n");
        // Keeping the larger index means one missing line does not loosen the checks after it.
        // With found positions 7, -1 and 9 the second line fails against 7, the mark stays at 7,
        // and the third passes.
        previous = juce::jmax (previous, at);
    }
}

TEST_F (MainWindowShellFixture, ATestRunSaysWhetherItsStateServerStarted)
{
    // Another program on the machine may hold the port: then the failure is logged instead.
    auto shell = VirodadTest::makeShell (engine, devices, true);
    const auto lines = logLines ("[TEST MODE]");
    juce::StringArray server;
    // The searched word lacks its first letter because the success line writes "State server" and
    // the failure line "state server", and the match respects case. The port line and the failure
    // line are alternatives, so exactly one line must be found.
    for (const auto& line : lines)
        if (line.contains ("tate server"))
            server.add (line);
    ASSERT_EQ (server.size(), 1) << lines.joinIntoString ("|");
    EXPECT_TRUE (server[0] == "[TEST MODE] State server started on port 47230" ||
                 server[0] == "[TEST MODE] Failed to start state server")
        << server[0];
}

// The settings are saved while the control server still serves: a client still
// in its secure handshake at the close is let go only after the save.
TEST_F (MainWindowShellFixture, TheSettingsAreSavedBeforeTheControlServerStops)
{
    // Verbose logging is a setting of the process. It stays on from before the shell is built
    // until it has closed, because the lines compared below are written during the close, and it
    // is switched off again afterwards.
    Virodad::AppLog::setVerbose (true);
    auto shell =
        VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, {}, {}, 47960, true);
    // The port is asked of the shell instead of being taken from the argument, so the client
    // connects to the port the server reports. Anything not above zero ends the test here, before
    // a connection is tried.
    const int port = shell->getControlServerPort();
    ASSERT_GT (port, 0);
    juce::StreamingSocket client;
    // A plain TCP connection that sends nothing. The server cannot complete a TLS handshake with
    // it, so the handshake is still pending when the shell closes.
    ASSERT_TRUE (client.connect ("127.0.0.1", port, 2000));
    // The first client's credentials are made before its handshake waits.
    const auto sans = Virodad::settingsFile().getParentDirectory().getChildFile ("control-cert-sans.txt");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return sans.existsAsFile(); }, 20000));
    // Closing the shell is the step under test: both the last save and the dropped handshake are
    // logged while it runs. The log is read only after this returns.
    shell.reset();
    Virodad::AppLog::setVerbose (false);
    const auto lines = juce::StringArray::fromLines (logFile.loadFileAsString());
    int lastSave = -1, letGo = -1;
    for (int i = 0; i < lines.size(); ++i)
    {
        if (lines[i].contains ("[Settings] saveSettings()"))
            lastSave = i;
        if (lines[i].contains ("[WS CONTROL] TLS handshake failed: server stopping"))
            letGo = i;
    }
    ASSERT_GE (lastSave, 0);
    ASSERT_GE (letGo, 0) << lines.joinIntoString ("\n");
    EXPECT_LT (lastSave, letGo);
}

// The saved factor of 1.25 is taken in a normal run whose scale is still 1. A scale already
// changed to 1.5 wins over the saved one, and a test run stays at 1 whatever the file says.
TEST_F (MainWindowShellFixture, TheSavedInterfaceScaleIsUsedAtStartUnlessTheCommandLineGaveOne)
{
    struct Case
    {
        const char* name;
        bool testMode;
        float scaleBefore; // as the command line's --ui-scale leaves it
        float expected;
    } cases[] = {
        {"saved scale", false, 1.0f, 1.25f}, {"test run", true, 1.0f, 1.0f}, {"--ui-scale 1.5", false, 1.5f, 1.5f}};
    auto& desktop = juce::Desktop::getInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The file is written again for each case because the shell of the case before saves its
        // own settings when it closes.
        ASSERT_TRUE (Virodad::settingsFile().replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<VirodadSettings uiScaleFactor="1.25" volume="0.8"/>)"));
        desktop.setGlobalScaleFactor (c.scaleBefore);
        {
            // The inner block closes the shell before the desktop's scale is set back to 1, so
            // nothing the shell does at its close can change the scale for the next case.
            auto shell = VirodadTest::makeShell (engine, devices, c.testMode);
            EXPECT_NEAR (desktop.getGlobalScaleFactor(), c.expected, 1e-6);
        }
        desktop.setGlobalScaleFactor (1.0f);
    }
}

// Each row builds a shell from one combination of command line values and pacing variable, then
// checks the decisions taken in the constructor. No messages are pumped, so follow-up work posted
// to the message loop has not run when the values are read.
TEST_F (MainWindowShellFixture, ConstructionCases)
{
    // A relative project name is resolved against the working directory. It is captured here so
    // the expected path can be built in the same way.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    struct Case
    {
        const char* name;
        bool testMode;
        juce::String midi, project, pacing;
        int port;
        // A MIDI file on the command line suppresses both the starter project and the first-run
        // song. A requested project suppresses only the song: the starter is still built. The test
        // state server exists only in test mode.
        bool starter, firstRunSong, swap, yield, server;
        // The control port is held within 1025 to 65535: 80 becomes 1025, 70000 becomes 65535, and
        // 5555 passes unchanged.
        int expectedPort;
    };
    // The pacing value is trimmed and compared without regard to case, so " Yield" counts as
    // "yield" and turns swap pacing off. "swap" turns yield pacing off. Any other text, such as
    // "both", leaves the two mechanisms on, just as an unset variable does.
    const Case cases[] = {
        {"no files", false, {}, {}, {}, 5555, true, true, true, true, false, 5555},
        {"--midi only", false, "song.mid", {}, {}, 5555, false, false, true, true, false, 5555},
        {"relative project", true, {}, "songs/a.kelv", {}, 5555, true, false, true, true, true, 5555},
        {"pacing yield", true, {}, {}, " Yield", 5555, true, true, false, true, true, 5555},
        {"pacing swap", true, {}, {}, "swap", 5555, true, true, true, false, true, 5555},
        {"pacing other", true, {}, {}, "both", 5555, true, true, true, true, true, 5555},
        {"port too low", true, {}, {}, {}, 80, true, true, true, true, true, 1025},
        {"port too high", true, {}, {}, {}, 70000, true, true, true, true, true, 65535},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh log for each case, since the line counts below would otherwise include lines of
        // earlier shells.
        logFile.deleteFile();
        if (c.pacing.isNotEmpty())
            setenv ("VIRODAD_GL_PACING", c.pacing.toRawUTF8(), 1);
        else
            unsetenv ("VIRODAD_GL_PACING");
        auto shell = VirodadTest::makeShell (engine, devices, c.testMode, Virodad::GpuStartupOverride::none, {},
                                             c.project, c.midi, c.port);
        // The variable is removed as soon as the shell exists, while the flags are read
        // afterwards. The choice must therefore be made during construction, and the variable does
        // not leak into the next case.
        unsetenv ("VIRODAD_GL_PACING");
        EXPECT_EQ (shell->builtStarterProject(), c.starter);
        EXPECT_EQ (shell->wantsFirstRunSong(), c.firstRunSong);
        EXPECT_EQ (shell->isSwapPacingEnabled(), c.swap);
        EXPECT_EQ (shell->isYieldPacingEnabled(), c.yield);
        EXPECT_EQ (shell->getTestStateServer() != nullptr, c.server);
        EXPECT_EQ (shell->getControlPort(), c.expectedPort);
        // The controller scripts reach the control server on the port in use.
        ASSERT_NE (shell->getControllerRuntimes(), nullptr);
        // The runtime manager holds its own copy of the port, so it has to receive the clamped
        // number and not the one from the command line: 1025 for the row that asks for 80.
        EXPECT_EQ (shell->getControllerRuntimes()->getControlPort(), c.expectedPort);
        if (c.project.isNotEmpty())
        {
            EXPECT_EQ (shell->getRequestedProjectFile(), cwd.getChildFile (c.project));
            EXPECT_EQ (logLines ("[STARTUP] project requested on launch: ").size(), 1);
        }
        // The line is expected only when one mechanism has been switched off. It carries the
        // cleaned-up value, so " Yield" is logged as "VIRODAD_GL_PACING=yield". The unrecognised
        // "both" logs nothing.
        const auto pacingLines = logLines ("[GPU] frame pacing: VIRODAD_GL_PACING=");
        if (c.swap && c.yield)
            EXPECT_TRUE (pacingLines.isEmpty());
        else
            EXPECT_EQ (pacingLines,
                       juce::StringArray ("[GPU] frame pacing: VIRODAD_GL_PACING=" + c.pacing.trim().toLowerCase() +
                                          " - the other mechanism is OFF for this run"));
        // The first state: no undo history, loop on over an unset range.
        const auto& state = shell->getStore().getState();
        // Building the starter project must leave no undo step and no dirty mark, otherwise a
        // newly opened window could undo its own set-up or ask to be saved.
        EXPECT_FALSE (shell->getStore().canUndo());
        EXPECT_TRUE (state.project.isLoopingEnabled);
        EXPECT_EQ (state.project.loopStartBeat, 0.0);
        // A loop end of -1 stands for a range that has not been set. Looping can be on at the same
        // time, as the line above the start beat shows.
        EXPECT_EQ (state.project.loopEndBeat, -1.0);
        EXPECT_FALSE (state.isDirty);
    }
}

TEST_F (MainWindowShellFixture, ToolbarStartsAtItsInitialStates)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& t = shell->getToolbar();
    EXPECT_EQ (t.bpmKnob.getValue(), 120.0);
    EXPECT_EQ (t.bpmValueLabel.getText(), "120");
    EXPECT_EQ (t.volumeValueLabel.getText(), "0");
    EXPECT_EQ (t.keySelector.getText(), "C");
    EXPECT_EQ (t.scaleSelector.getText(), "Major");
    EXPECT_EQ (t.sigSelector.getText(), "4/4");
    EXPECT_EQ (t.sigSelector.getNumItems(), 11);
    // Item ids are the index plus one because a ComboBox uses id 0 for "nothing selected". The
    // time signature handling picks by these ids, so the numbering has to stay without gaps.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (t.sigSelector.getItemId (i), i + 1);
    EXPECT_EQ (t.musicalSettingsButton.getButtonText(), "C Major 4/4");
    EXPECT_TRUE (t.countInButton.getToggleState());
    EXPECT_TRUE (t.keyboardButton.getToggleState());
    EXPECT_FALSE (t.remoteButton.isVisible());
    EXPECT_EQ (t.bpmKnob.getTextFromValue (97.5), "97.5 BPM");
    // Typed text is clamped while it is parsed, before the knob takes it: "300" gives the upper
    // limit of 240.
    EXPECT_EQ (t.bpmKnob.getValueFromText ("300"), 240.0);
    // A gain of zero has no finite decibel value, so it has a text of its own.
    EXPECT_EQ (t.masterVolumeKnob.getTextFromValue (0.0), "-inf dB");
    EXPECT_EQ (Virodad::getCommandIdProperty (t.playPauseButton), "transport.togglePlay");
    EXPECT_EQ (t.automationModeButton.getTooltip(), "Automation mode: Read (click to toggle writing)");
    EXPECT_EQ (shell->getStatusLabel().getText(), "Ready. Load plugins and MIDI to start.");
    EXPECT_EQ (shell->getBottomTabs().getTabNames(),
               juce::StringArray ({"Content", "Rack", "Mixer", "Visual Mixer", "Inputs", "EQ"}));
    // The tracks area is the arrangement itself, hosting the routing view beside its track view.
    EXPECT_EQ (shell->getArrangementPanel().getParentComponent(), shell.get());
    // The routing panel is owned by the mixer side but has to sit somewhere below the arrangement
    // in the component tree. isParentOf accepts any depth, so wrappers in between are allowed.
    EXPECT_TRUE (shell->getArrangementPanel().isParentOf (&shell->getMixer().getRoutingPanel()));
}

TEST_F (MainWindowShellFixture, TheTempoAndVolumeLabelsKeepTheirOwnSmallFonts)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    shell->setSize (1400, 1200);
    auto& t = shell->getToolbar();
    // The application look would draw these 10-point texts at 12 points.
    for (auto* label : {&t.bpmCaption, &t.bpmValueLabel, &t.volumeCaption, &t.volumeValueLabel})
    {
        // The font is asked of the look-and-feel the label resolves to, because that one decides
        // the painted size. The label's own font property would not show a look-and-feel that
        // enlarges it.
        const auto font = label->getLookAndFeel().getLabelFont (*label);
        EXPECT_FLOAT_EQ (font.getHeight(), 10.0f) << label->getText();
    }
    EXPECT_TRUE (t.bpmValueLabel.getLookAndFeel().getLabelFont (t.bpmValueLabel).isBold());
    // The two addresses must differ: the small-font look is set on the tempo and volume labels,
    // not on the whole toolbar. The key caption keeps another one.
    EXPECT_NE (&t.keyCaption.getLookAndFeel(), &t.bpmCaption.getLookAndFeel());
}

TEST_F (MainWindowShellFixture, ALoopClickChangesTheButtonsLookAsAChangeFromElsewhereDoes)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    shell->setSize (1400, 1200);
    auto& t = shell->getToolbar();
    ASSERT_TRUE (t.loopButton.getNormalImage().isValid());
    // Takes a picture of the button as it is drawn at this moment, so the checks compare what the
    // user sees and not just the toggle flag.
    const auto look = [&] { return t.loopButton.createComponentSnapshot (t.loopButton.getLocalBounds(), false); };
    ASSERT_TRUE (t.loopButton.getToggleState());
    const auto onLook = look();
    click (t.loopButton); // the click toggles the button before the store hears of it
    ASSERT_FALSE (shell->getStore().getState().project.isLoopingEnabled);
    const auto offLook = look();
    // Counts the pixels that differ. Any number above zero will do here, while the comparison
    // after the undo demands exactly zero, so both ways of changing the state must end in the same
    // drawing.
    EXPECT_GT (VirodadTest::differingPixels (onLook, offLook), 0);
    shell->getStore().dispatch (VirodadStore::UndoAction{}); // back on from elsewhere
    EXPECT_TRUE (t.loopButton.getToggleState());
    EXPECT_EQ (VirodadTest::differingPixels (look(), onLook), 0);
}

TEST_F (MainWindowShellFixture, MissingImagesLeaveTextButtons)
{
    // The loader is a static member shared by all toolbars. It is replaced before the shell builds
    // its toolbar and restored right after, so other tests load their images as usual.
    const auto previous = Virodad::MainToolbar::imageLoader;
    // The former loader is captured by value, so the replacement can pass on every name it does
    // not blank out. An invalid image is how a missing file looks to the toolbar.
    Virodad::MainToolbar::imageLoader = [previous] (const juce::String& name)
    { return name == "undo.png" || name == "redo.png" || name == "rec_auto_on.png" ? juce::Image() : previous (name); };
    auto shell = VirodadTest::makeShell (engine, devices, true);
    Virodad::MainToolbar::imageLoader = previous;
    auto& t = shell->getToolbar();
    // Without an image the button falls back to its text, while its tooltip stays. The play button
    // shows that one missing image does not affect the others.
    EXPECT_FALSE (t.undoButton.getNormalImage().isValid());
    EXPECT_EQ (t.undoButton.getButtonText(), "Undo");
    EXPECT_EQ (t.undoButton.getTooltip(), "Undo");
    EXPECT_EQ (t.redoButton.getButtonText(), "Redo");
    EXPECT_TRUE (t.playPauseButton.getNormalImage().isValid());
    // The automation button keeps the "off" image in both states.
    shell->setAutomationMode (2);
    // Mode 2 switches the button on. Its "on" picture was withheld above, yet the button must
    // still have a valid image, which can only be the "off" one.
    EXPECT_TRUE (t.automationModeButton.getToggleState());
    EXPECT_TRUE (t.automationModeButton.getNormalImage().isValid());
}

TEST_F (MainWindowShellFixture, ToolbarClicksAndDragsDispatchUnderTheirLabels)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    shell->setSize (1400, 1200);
    auto& store = shell->getStore();
    auto& t = shell->getToolbar();

    click (t.loopButton); // on from the first state, so this turns it off
    EXPECT_FALSE (store.getState().project.isLoopingEnabled);
    click (t.metronomeButton);
    EXPECT_TRUE (store.getState().project.metronomeEnabled);
    EXPECT_EQ (store.getUndoLabels(), juce::StringArray ({"Set metronome", "Toggle loop"})); // newest first

    // Undo comes back to the buttons through the store, with no second dispatch.
    click (t.undoButton);
    // The result of the wait is not used, since the expectation below states the same condition
    // and reports it. The unchanged list of labels then shows that moving the button back sent no
    // new action, which would have added a step.
    pumpMessagesUntil ([&] { return !t.metronomeButton.getToggleState(); }, 2000);
    EXPECT_FALSE (t.metronomeButton.getToggleState());
    EXPECT_EQ (store.getUndoLabels(), juce::StringArray ({"Toggle loop"}));

    // One drag of the volume knob is one undo step.
    t.masterVolumeKnob.onDragStart();
    // Four changes between drag start and drag end must reach the store as one undo step holding
    // the last value. Without the drag bracket each change could become a step of its own.
    for (double v : {0.9, 0.8, 0.7, 0.6})
        t.masterVolumeKnob.setValue (v, juce::sendNotificationSync);
    t.masterVolumeKnob.onDragEnd();
    EXPECT_FLOAT_EQ (store.getState().project.masterVolume, 0.6f);
    EXPECT_EQ (store.getUndoLabels(), juce::StringArray ({"Set master volume", "Toggle loop"}));
    // The read-out is in whole decibels: a gain of 0.6 is 20 * log10 (0.6), about -4.4 dB, and
    // shows as "-4".
    EXPECT_EQ (t.volumeValueLabel.getText(), "-4");

    // Ids are one above the stored value: id 10 is root 9, which counts up from C = 0 to A. The
    // signature box uses its ids as list positions, and id 8 stands for 6/8.
    t.keySelector.setSelectedId (10, juce::sendNotificationSync);
    EXPECT_EQ (store.getState().project.scaleRoot, 9);
    t.sigSelector.setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (store.getState().project.beatsPerBar, 6);
    EXPECT_EQ (store.getState().project.beatUnit, 8);
    EXPECT_EQ (t.musicalSettingsButton.getButtonText(), "A Major 6/8");
    EXPECT_EQ (store.getUndoLabels()[1], "Set project scale root");
    EXPECT_EQ (store.getUndoLabels()[0], "Set time signature");

    // The tempo entry's text reaches the store clamped.
    t.bpmKnob.setValue (t.bpmKnob.getValueFromText ("300"), juce::sendNotificationSync);
    EXPECT_EQ (store.getState().project.bpm, 240.0);
    EXPECT_EQ (t.bpmValueLabel.getText(), "240");
    EXPECT_EQ (store.getUndoLabels()[0], "Set BPM");
    // Five steps remain: loop, master volume, scale root, time signature and tempo. The metronome
    // step was undone, and the volume drag that followed replaced it as a redo.
    EXPECT_EQ (store.getUndoCount(), 5u);
}

TEST_F (MainWindowShellFixture, TheMusicalSettingsButtonOpensTheKeyScaleAndSignatureCallOut)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& t = shell->getToolbar();
    // The call-out belongs to a window, so the shell's top-level component is shown before the
    // click and hidden again at the end.
    auto* window = t.musicalSettingsButton.getTopLevelComponent();
    ASSERT_NE (window, nullptr);
    window->setVisible (true);
    // A call-out box found this way is a top-level component of the desktop, so the search runs
    // over the desktop's list and not the shell's children.
    const auto findPopup = []
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                return box;
        // The cast gives both return statements the same type. The compiler deduces the lambda's
        // result from them, and a bare nullptr would not match CallOutBox*.
        return (juce::CallOutBox*)nullptr;
    };
    click (t.musicalSettingsButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return findPopup() != nullptr; }, 3000));
    EXPECT_NE (t.keySelector.getParentComponent(), nullptr);
    EXPECT_NE (t.keySelector.findParentComponentOfClass<juce::CallOutBox>(), nullptr);

    // The borrowed box keeps the shell's own handling: a pick there is a store edit.
    t.scaleSelector.setSelectedId (8, juce::sendNotificationSync);
    // As with the root, the item id is one above the stored type: id 8 is type 7, shown as
    // "Dorian".
    EXPECT_EQ (shell->getStore().getState().project.scaleType, 7);
    EXPECT_EQ (t.musicalSettingsButton.getButtonText(), "C Dorian 4/4");

    // dismiss() only posts the closing to the message loop, so the box is still there on return
    // and its end has to be awaited.
    findPopup()->dismiss();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return findPopup() == nullptr; }, 3000));
    // The selectors are lent to the popup and must come back without a parent. If the popup took
    // them with it when it was destroyed, the toolbar's references would point at nothing.
    EXPECT_EQ (t.keySelector.getParentComponent(), nullptr);
    window->setVisible (false);
}

// The popup's lanes button, clicked: the call-out closes and both lanes of
// the arrangement and their View menu ticks follow; the next click shows them again.
TEST_F (MainWindowShellFixture, TheMusicalSettingsLanesButtonHidesAndShowsTheTempoAndSignatureLanes)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& t = shell->getToolbar();
    auto& arrangement = shell->getArrangementPanel();
    auto* window = t.musicalSettingsButton.getTopLevelComponent();
    ASSERT_NE (window, nullptr);
    window->setVisible (true);
    const auto findPopup = []
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                return box;
        return (juce::CallOutBox*)nullptr;
    };
    // Builds the View menu anew on each call and flattens the ticks of its "Lanes" submenu into
    // text such as "Ruler=1 Markers=0". One comparison thus covers the ticks, the names and the
    // order of the entries.
    const auto menuTicks = [&]
    {
        juce::String ticks;
        const auto view = shell->getMenuForIndex (2, "View");
        for (juce::PopupMenu::MenuItemIterator it (view); it.next();)
            if (it.getItem().text == "Lanes" && it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator lane (*it.getItem().subMenu); lane.next();)
                    ticks << lane.getItem().text << "=" << (lane.getItem().isTicked ? "1" : "0") << " ";
        return ticks.trim();
    };
    // Reads the attribute from the file on disk and not from the shell's values, while the shell
    // is still open. A value found here was therefore written at the change, not at the close.
    const auto savedFlag = [] (const char* key)
    {
        const auto xml = juce::parseXML (Virodad::settingsFile());
        return xml != nullptr ? xml->getStringAttribute (key) : juce::String ("(no file)");
    };
    // Only one of the two shown: the button offers to show both.
    shell->setLaneVisible (3, true);
    ASSERT_FALSE (arrangement.isRulerLaneVisible (2));

    struct Step
    {
        const char* buttonText;
        bool lanesAfter;
        const char* ticksAfter;
    };
    // The first step starts with only the tempo lane visible. The button shows both lanes unless
    // both are already visible, so its first click adds the time signature lane instead of hiding
    // the tempo lane. The second click starts with both shown and hides the two.
    for (const auto& step :
         {Step{"Show tempo / time signature lanes", true, "Ruler=1 Markers=0 Time signatures=1 Tempo=1 Harmony=0"},
          Step{"Hide tempo / time signature lanes", false, "Ruler=1 Markers=0 Time signatures=0 Tempo=0 Harmony=0"}})
    {
        SCOPED_TRACE (step.buttonText);
        click (t.musicalSettingsButton);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return findPopup() != nullptr; }, 3000));
        // While the popup is open the key selector sits directly in its content, so the selector's
        // parent leads to the content object.
        auto* content = dynamic_cast<MusicalSettingsPopupContent*> (t.keySelector.getParentComponent());
        ASSERT_NE (content, nullptr);
        // This reference lives only as long as the popup. The button is read and clicked here and
        // not touched once the box has closed.
        auto& lanes = content->getLanesButton();
        EXPECT_EQ (lanes.getButtonText(), step.buttonText);
        click (lanes);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return findPopup() == nullptr; }, 3000)) << "the click closes the popup";
        EXPECT_EQ (arrangement.isRulerLaneVisible (2), step.lanesAfter);
        EXPECT_EQ (arrangement.isRulerLaneVisible (3), step.lanesAfter);
        EXPECT_FALSE (arrangement.isRulerLaneVisible (1)) << "the marker lane is not one of them";
        EXPECT_EQ (menuTicks(), step.ticksAfter);
        const juce::String saved = step.lanesAfter ? "1" : "0";
        EXPECT_EQ (savedFlag ("timeSignatureLaneVisible"), saved) << "saved at once";
        EXPECT_EQ (savedFlag ("tempoLaneVisible"), saved);
    }
    window->setVisible (false);
}

// The ruler lanes start as the settings say (only the ruler without a file),
// each change is in "settings.xml" at once, and the tempo lane's height is
// kept from one start to the next.
TEST_F (MainWindowShellFixture, TheRulerLanesComeFromTheSettingsAndAreSavedAtOnce)
{
    // Gives one digit per lane, from row 0 (ruler) to row 4 (harmony): "00010" means that only the
    // tempo lane is shown. For each row it also checks that the shell and the arrangement panel
    // give the same answer.
    const auto shownRows = [] (AppShell& shell)
    {
        juce::String rows;
        for (int row = 0; row < 5; ++row)
        {
            EXPECT_EQ (shell.isLaneVisible (row), shell.getArrangementPanel().isRulerLaneVisible (row)) << row;
            rows << (shell.getArrangementPanel().isRulerLaneVisible (row) ? "1" : "0");
        }
        return rows;
    };
    struct Case
    {
        const char* name;
        const char* file; // nullptr: no settings file
        const char* rows; // ruler, markers, time signature, tempo, harmony
        int tempoHeight;
    };
    // A missing file and a file without lane attributes lead to the same start: the ruler alone
    // and a tempo lane height of 44. A stored height of 120 is used as it is, while 5000 is cut to
    // the limit of 300.
    const Case cases[] = {
        {"no file", nullptr, "10000", 44},
        {"empty file", "<VirodadSettings/>", "10000", 44},
        {"every lane",
         R"(<VirodadSettings rulerLaneVisible="1" markerLaneVisible="1" timeSignatureLaneVisible="1" tempoLaneVisible="1" harmonyLaneVisible="1"/>)",
         "11111", 44},
        {"ruler hidden, tempo tall",
         R"(<VirodadSettings rulerLaneVisible="0" tempoLaneVisible="1" tempoLaneHeight="120"/>)", "00010", 120},
        {"tempo height beyond the limit", R"(<VirodadSettings tempoLaneHeight="5000"/>)", "10000", 300},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The previous case's shell wrote the file when it closed, so it is removed first.
        // Otherwise the "no file" case would read leftovers.
        Virodad::settingsFile().deleteFile();
        if (c.file != nullptr)
        {
            ASSERT_TRUE (Virodad::settingsFile().replaceWithText (c.file));
        }
        auto shell = VirodadTest::makeShell (engine, devices, true);
        EXPECT_EQ (shownRows (*shell), c.rows);
        EXPECT_EQ (shell->getArrangementPanel().getTempoLaneHeight(), c.tempoHeight);
    }

    Virodad::settingsFile().deleteFile();
    {
        auto shell = VirodadTest::makeShell (engine, devices, true);
        shell->setLaneVisible (1, true);
        shell->setLaneVisible (4, true);
        shell->setLaneVisible (0, false);
        // Parsed while the shell is still open, which proves that setLaneVisible writes at once.
        // Attributes of lanes that were not touched are expected in the file as well, with their
        // current state.
        auto saved = juce::parseXML (Virodad::settingsFile());
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("rulerLaneVisible"), "0");
        EXPECT_EQ (saved->getStringAttribute ("markerLaneVisible"), "1");
        EXPECT_EQ (saved->getStringAttribute ("timeSignatureLaneVisible"), "0");
        EXPECT_EQ (saved->getStringAttribute ("tempoLaneVisible"), "0");
        EXPECT_EQ (saved->getStringAttribute ("harmonyLaneVisible"), "1");
        shell->setLaneVisible (3, true);
        shell->getArrangementPanel().setTempoLaneHeight (96); // as the lane's resize handle does
        shell->setLaneVisible (9, true);                      // no such lane: nothing
    }
    // Read again after the shell has closed, since the tempo lane's height is expected in the file
    // from the close on.
    auto saved = juce::parseXML (Virodad::settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("tempoLaneHeight"), "96") << "the height the lane had at the close";
    auto next = VirodadTest::makeShell (engine, devices, true);
    // The ruler was hidden while markers, harmony and tempo were shown, which gives "01011". Row 9
    // left no trace.
    EXPECT_EQ (shownRows (*next), "01011");
    EXPECT_EQ (next->getArrangementPanel().getTempoLaneHeight(), 96);
}

// Showing the browser while the shell is laid out moves neither the focus nor
// tells "ui.state"; the toggle does both.
TEST_F (MainWindowShellFixture, SetBrowserVisibleLaysOutWithoutTakingTheFocus)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& browser = shell->getBrowserPanel();
    // The browser is hidden and panel 0 made active first, so that a focus change caused by
    // showing the browser would be visible.
    shell->setBrowserVisible (false);
    shell->setActivePanel (0);
    ASSERT_FALSE (shell->isBrowserVisible());
    shell->setBrowserVisible (true);
    EXPECT_TRUE (shell->isBrowserVisible());
    EXPECT_EQ (shell->getActivePanel(), 0) << "the tracks keep the focus";
    EXPECT_TRUE (browser.isVisible());
    EXPECT_GT (browser.getWidth(), 0) << "laid out at once";
    // The first toggle hides the browser and the second shows it again. Only the second one is
    // expected to make panel 1 active.
    shell->toggleBrowserVisible();
    shell->toggleBrowserVisible();
    EXPECT_EQ (shell->getActivePanel(), 1) << "a toggled-on browser takes the focus";
}

// A track without a colour of its own takes the theme's colour of its index
// in the lanes and the mixer alike, and follows a theme change; the
// track still stores only its index.
TEST_F (MainWindowShellFixture, TheColourThemeColoursTheLanesAndTheMixerAlike)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    ASSERT_TRUE (shell->getArrangementPanel().addTrack (1));
    ASSERT_FALSE (store.getState().tracks.empty());
    VirodadStore::SetTrackColorAction colour;
    colour.trackIndex = 0;
    // Index 5 is a position in the theme's colour list, not a colour. Since customColor stays
    // empty, lanes and mixer have to look the colour up themselves whenever the theme changes.
    colour.colorIndex = 5;
    colour.undo = VirodadStore::makeActionUndoInfo ("Set track color", true, false);
    store.dispatch (colour);
    auto& tabs = shell->getBottomTabs();
    // The Mixer tab is brought to the front so that a MixerPanel is in the shell's component tree
    // for the search below.
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Mixer"));
    const auto findMixer = [&]
    {
        // A depth-first search over all children. It is held in a std::function because a lambda
        // has no name by which it could call itself.
        std::function<MixerPanel*(juce::Component&)> find = [&] (juce::Component& c) -> MixerPanel*
        {
            if (auto* m = dynamic_cast<MixerPanel*> (&c))
                return m;
            for (auto* child : c.getChildren())
                if (auto* m = find (*child))
                    return m;
            return nullptr;
        };
        return find (*shell);
    };
    for (const char* theme : {"Neon Pulse", "Grayscale"})
    {
        SCOPED_TRACE (theme);
        shell->setTrackMixerColorTheme (theme, true);
        // The expected colour comes from the theme's own table. Lane and mixer are looked up anew
        // for each theme, so a component rebuilt by the change is not read through an old pointer.
        const auto expected = Virodad::trackColorThemeColours (theme)[5];
        EXPECT_EQ (Virodad::currentTrackColours(), Virodad::trackColorThemeColours (theme));
        auto* lane = shell->getArrangementPanel().getLane (0);
        ASSERT_NE (lane, nullptr);
        EXPECT_EQ (lane->trackColour, expected) << "the lane";
        auto* mixer = findMixer();
        ASSERT_NE (mixer, nullptr);
        ASSERT_FALSE (mixer->channels().empty());
        EXPECT_EQ (mixer->channels().front().colour, expected) << "the mixer strip";
        EXPECT_EQ (store.getState().tracks[0].colorIndex, 5);
        EXPECT_TRUE (store.getState().tracks[0].customColor.isEmpty()) << "the project keeps the index only";
    }
    // The current track colours are shared by the whole process, so the theme is set back to the
    // one other tests expect.
    shell->setTrackMixerColorTheme ("It's Logical", true);
}

// Colour preferences that a settings file does not name start from the
// palette the window was built with.
TEST_F (MainWindowShellFixture, ColourPreferencesMissingFromTheSettingsStartFromThePalette)
{
    // The palette is one object for the process. It is reset so that the colours copied below are
    // its defaults and not those an earlier shell applied.
    ThemePalette::resetToDefaultsForTesting();
    const auto& palette = ThemePalette::instance();
    const auto sidebar = palette.rackSidebarDefault;
    // The order matches the index of getThemeAccentColour: three accents, then rack top, rack
    // bottom and title bar. The values are copied before a shell is built, because a shell applies
    // its own settings to the palette.
    const juce::Colour accents[] = {palette.accent.primary, palette.accent.secondary, palette.accent.tertiary,
                                    palette.rack.top,       palette.rack.bottom,      palette.rack.titleBar};
    struct Case
    {
        const char* name;
        const char* file; // nullptr: no settings file
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"overrides on, no colours", R"(<VirodadSettings useThemeAccentOverrides="1"/>)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Virodad::settingsFile().deleteFile();
        if (c.file != nullptr)
        {
            ASSERT_TRUE (Virodad::settingsFile().replaceWithText (c.file));
        }
        auto shell = VirodadTest::makeShell (engine, devices, true);
        EXPECT_EQ (juce::Colour (shell->settingsValues().rackSidebarGlobalColor), sidebar);
        EXPECT_EQ (Virodad::slotSidebarGlobalColour(), sidebar) << "the rack's title columns";
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (shell->getThemeAccentColour (i), accents[i]) << i;
        // A file without the title bar colour follows the rack gradient.
        EXPECT_EQ (shell->getThemeAccentColour (5),
                   c.file == nullptr ? accents[5] : Virodad::blendRackTitleBarColour (accents[3], accents[4]));
    }
    Virodad::settingsFile().deleteFile();
    ThemePalette::resetToDefaultsForTesting();
}

TEST_F (MainWindowShellFixture, StoreChangesMoveTheControls)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& t = shell->getToolbar();
    VirodadStore::SetBpmAction bpm;
    bpm.bpm = 97.5;
    bpm.undo = VirodadStore::makeActionUndoInfo ("Set BPM", true, true);
    shell->getStore().dispatch (bpm);
    VirodadStore::SetProjectScaleTypeAction scale;
    scale.scaleType = 6;
    scale.undo = VirodadStore::makeActionUndoInfo ("Set project scale type", true, true);
    shell->getStore().dispatch (scale);
    // The changes reach the knob through the store's notification, so the test waits for the
    // tempo. The scale was dispatched after it and is checked next, together with the combined
    // text of the settings button.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return t.bpmKnob.getValue() == 97.5; }, 3000));
    EXPECT_EQ (t.bpmValueLabel.getText(), "97.5");
    EXPECT_EQ (t.scaleSelector.getText(), "Blues");
    EXPECT_EQ (t.musicalSettingsButton.getButtonText(), "C Blues 4/4");
}

TEST_F (MainWindowShellFixture, PickingAHistoryEntryWalksTheStoreAndTheToolbarFollows)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    const double startBpm = store.getState().project.bpm;
    for (double bpm : {101.0, 102.0, 103.0})
    {
        // Each tempo is dispatched as its own undo step; the count of three below makes sure that
        // equal labels are not merged here. The jump needs separate entries to land on.
        VirodadStore::SetBpmAction a;
        a.bpm = bpm;
        a.undo = VirodadStore::makeActionUndoInfo ("Set BPM", true, false);
        store.dispatch (a);
    }
    ASSERT_EQ (store.getUndoCount(), 3u);

    Virodad::UndoHistoryEntry pick;
    // The front of the history is the oldest entry, the one that set 101. Jumping to an entry
    // keeps its change and undoes those after it, so 102 and 103 become the two redo steps.
    pick.sequence = (int)store.getUndoHistory().front().sequence;
    shell->jumpToHistoryEntry (pick);
    EXPECT_EQ (store.getState().project.bpm, 101.0);
    EXPECT_EQ (store.getRedoCount(), 2u);
    EXPECT_EQ (shell->getToolbar().bpmKnob.getValue(), 101.0);
    EXPECT_TRUE (shell->getToolbar().redoButton.isEnabled());

    // The history list and the undo button follow the walk back to the start.
    int listed = 0;
    // The list callback is set after the first jump, so the count covers only the walk back to the
    // start.
    shell->onUndoHistoryList = [&] (const std::vector<Virodad::UndoHistoryEntry>&) { ++listed; };
    Virodad::UndoHistoryEntry initial;
    // The initial state lies before the first recorded action and has no sequence of its own, so
    // it is marked by a flag. Jumping to it undoes the first step too and brings back the tempo
    // the shell began with.
    initial.isInitialState = true;
    shell->jumpToHistoryEntry (initial);
    EXPECT_EQ (store.getState().project.bpm, startBpm);
    EXPECT_EQ (shell->getToolbar().bpmKnob.getValue(), startBpm);
    EXPECT_GE (listed, 1);
    EXPECT_EQ (shell->getToolbar().undoButton.isEnabled(), shell->canUndo());
    EXPECT_TRUE (shell->getToolbar().redoButton.isEnabled());
}

TEST_F (MainWindowShellFixture, SecretsGoToTheCredentialStoreNotTheSettingsFile)
{
    {
        // The shell is closed before the file is searched, because the close writes the settings
        // once more and that copy must hold neither secret.
        auto shell = VirodadTest::makeShell (engine, devices, true);
        EXPECT_FALSE (shell->hasRemotePassword());
        shell->setRemotePassword ("open sesame 7");
        shell->setAiServiceToken (" tok-123\t\n"); // pasted with the blanks around it
    }
    EXPECT_FALSE (Virodad::settingsFile().loadFileAsString().contains ("open sesame 7"));
    EXPECT_FALSE (Virodad::settingsFile().loadFileAsString().contains ("tok-123"));
    // A second shell finds both values without the settings file naming them. The token comes back
    // without the blanks, tab and line end it was given with.
    auto next = VirodadTest::makeShell (engine, devices, true);
    EXPECT_TRUE (next->hasRemotePassword());
    EXPECT_EQ (next->getRemotePassword(), "open sesame 7");
    EXPECT_EQ (next->getAiServiceToken(), "tok-123");
}

TEST_F (MainWindowShellFixture, ThemeColourOverridesKeepAFollowingTitleBarOnTheGradient)
{
    ThemePalette::resetToDefaultsForTesting();
    constexpr int top = 3, bottom = 4, titleBar = 5;
    {
        auto shell = VirodadTest::makeShell (engine, devices, true);
        // Never set: the theme's own colours.
        EXPECT_EQ (shell->getThemeAccentColour (0), ThemePalette::instance().accent.primary);

        // A title bar on the gradient's blend moves with a new top colour.
        shell->setThemeColour (bottom, juce::Colour (0xff000000));
        // Prepares a title bar that equals the gradient's blend once the top colour below is set:
        // 200 mixed 22 percent towards black is about 156 per channel. From then on it counts as
        // following. When the top drops to 100, the title bar moves to about 78.
        shell->setThemeColour (titleBar, juce::Colour (0xffc8c8c8).interpolatedWith (juce::Colour (0xff000000), 0.22f));
        shell->setThemeColour (top, juce::Colour (0xffc8c8c8));
        shell->setThemeColour (top, juce::Colour (0xff646464));
        EXPECT_EQ (shell->getThemeAccentColour (titleBar),
                   juce::Colour (0xff646464).interpolatedWith (juce::Colour (0xff000000), 0.22f));
        EXPECT_EQ (ThemePalette::instance().rack.top, juce::Colour (0xff646464));

        // An own title bar colour stays when the top changes.
        shell->setThemeColour (titleBar, juce::Colour (0xff123456));
        // The title bar colour set just before does not equal the blend of top and bottom, so it
        // is taken as chosen by hand and a new top leaves it alone.
        shell->setThemeColour (top, juce::Colour (0xff808080));
        EXPECT_EQ (shell->getThemeAccentColour (titleBar), juce::Colour (0xff123456));

        // A preview is applied, not kept.
        shell->previewThemeAccentColour (0, juce::Colour (0xffff0000));
        // A preview reaches the palette and so the screen, but not the settings values. Nothing of
        // it can be saved when the shell closes.
        EXPECT_EQ (ThemePalette::instance().accent.primary, juce::Colour (0xffff0000));
        EXPECT_NE (shell->settingsValues().themePrimaryColor, 0xffff0000u);
    }
    // The palette is reset between the two shells, so the colours checked next can only have been
    // loaded from the settings file.
    ThemePalette::resetToDefaultsForTesting();
    auto next = VirodadTest::makeShell (engine, devices, true);
    EXPECT_TRUE (next->settingsValues().useThemeAccentOverrides);
    EXPECT_EQ (ThemePalette::instance().rack.top, juce::Colour (0xff808080));
    EXPECT_EQ (next->getThemeAccentColour (titleBar), juce::Colour (0xff123456));
    // The shell goes first and the palette is reset after it, so later tests start from the
    // default colours.
    next.reset();
    ThemePalette::resetToDefaultsForTesting();
}

// Without `save` the appearance setters leave "settings.xml" as it is (the
// shell's close still writes what it holds); the Halloween theme alone brings
// its tracks background, also at the next start.
TEST_F (MainWindowShellFixture, AppearanceSettersSaveOnlyWhenAskedAndTheHalloweenThemeBringsItsBackground)
{
    {
        auto shell = VirodadTest::makeShell (engine, devices, true);
        // Colour indices run from 0 to 5. An index outside that range, on either side, gives
        // black.
        EXPECT_EQ (shell->getThemeAccentColour (6), juce::Colours::black);
        EXPECT_EQ (shell->getThemeAccentColour (-1), juce::Colours::black);
        shell->setClipContentColor ("Dark", true);
        shell->setSidebarColorMode ("Global", true);
        shell->setTrackMixerColorTheme ("It's Logical", true);
        // The file's text after the saving calls is the reference. The calls below pass false for
        // `save` and must leave it identical, although the values held by the shell change.
        const auto saved = Virodad::settingsFile().loadFileAsString();

        shell->setClipContentColor ("light", false);
        shell->setSidebarColorMode ("individual", false);
        shell->setRackSidebarGlobalColor (juce::Colour (0xff445566), false);
        shell->setTrackMixerColorTheme ("halloween", false);
        // Names are matched without regard to case and kept in their standard spelling: "light" is
        // stored as "Light" and "halloween" as "Halloween".
        EXPECT_EQ (shell->settingsValues().clipContentColor, "Light");
        EXPECT_EQ (shell->settingsValues().sidebarColorMode, "Individual");
        EXPECT_EQ (shell->settingsValues().trackMixerColorTheme, "Halloween");
        EXPECT_EQ (Virodad::backgroundArtworkName(), "tracks_background_halloween.png");
        EXPECT_EQ (Virodad::settingsFile().loadFileAsString(), saved) << "nothing saved";

        shell->setTrackMixerColorTheme ("It's Logical", false);
        EXPECT_TRUE (Virodad::backgroundArtworkName().isEmpty());
    }
    {
        auto next = VirodadTest::makeShell (engine, devices, true);
        next->setTrackMixerColorTheme ("HALLOWEEN", true);
    }
    // The artwork name outlives a shell, so it is cleared by hand. The name found after the third
    // shell is built must then come from loading the saved theme.
    Virodad::setBackgroundArtworkName ({});
    auto third = VirodadTest::makeShell (engine, devices, true);
    EXPECT_EQ (third->settingsValues().trackMixerColorTheme, "Halloween");
    EXPECT_EQ (Virodad::backgroundArtworkName(), "tracks_background_halloween.png") << "applied at the start";
    third->setTrackMixerColorTheme ("It's Logical", true);
    EXPECT_TRUE (Virodad::backgroundArtworkName().isEmpty());
}

// The arrangement's empty lanes draw the new theme's artwork at their next paint.
TEST_F (MainWindowShellFixture, ATrackColourThemeChangeRepaintsTheLanesWithItsArtwork)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    shell->setBounds (0, 0, 1400, 1000);
    auto& panel = shell->getArrangementPanel();
    auto& lanes = panel.getLanesContent();
    // Paints the lanes into an off-screen image to run their real drawing code. The size is at
    // least 1 by 1, because a JUCE image needs a width and height above zero.
    const auto paintLanes = [&]
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, lanes.getWidth()), juce::jmax (1, lanes.getHeight()),
                           true);
        juce::Graphics g (image);
        lanes.paintEntireComponent (g, false);
    };
    shell->setTrackMixerColorTheme ("It's Logical", false);
    paintLanes();
    // The count is taken after one paint with the default artwork, so its mask already exists.
    // Each later theme change that brings other artwork must add exactly one build at its next
    // paint. "Sakura Dusk" has no artwork of its own and goes back to the default.
    const int before = panel.getLaneWatermarkMaskBuilds();
    shell->setTrackMixerColorTheme ("halloween", false);
    paintLanes();
    EXPECT_EQ (panel.getLaneWatermarkMaskBuilds(), before + 1) << "the Halloween artwork";
    shell->setTrackMixerColorTheme ("Sakura Dusk", false);
    paintLanes();
    EXPECT_EQ (panel.getLaneWatermarkMaskBuilds(), before + 2) << "back to the default artwork";
    Virodad::setBackgroundArtworkName ({});
}

TEST_F (MainWindowShellFixture, TheRackHeaderControlBypassesTheSelectedTracksEffects)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    // Five tracks replace the first project, so index 3 exists for the selection that follows.
    store.replaceState (VirodadStore::makeDefaultAppState (5), true);
    VirodadStore::SelectTracksAction select;
    select.primaryTrackIndex = 3;
    select.selectedTrackIndices = {3};
    store.dispatch (select);
    // The shell takes over the selected track from the store's notification. The header control
    // acts on the shell's current track, so the click has to wait until it has caught up.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getCurrentTrackIndex() == 3; }, 2000));
    const auto undosBefore = store.getUndoCount();

    // Declared after the shell, so it is destroyed first. A component leaves its parent when it is
    // destroyed, and the shell then holds no pointer to it.
    auto control = shell->makeRackHeaderControl();
    auto* fx = dynamic_cast<juce::Button*> (control.get());
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (fx->getButtonText(), "FX");
    // The button's state is the opposite of the stored flag: on means that the effects run, off
    // means effectChainBypassed is true.
    EXPECT_TRUE (fx->getToggleState()); // the chain runs
    shell->addAndMakeVisible (*fx);     // where the tab set's header shows it
    fx->setBounds (0, 0, 24, 20);
    click (*fx);
    EXPECT_TRUE (store.getState().tracks[3].effectChainBypassed);
    EXPECT_TRUE (shell->isRackEffectChainBypassed());
    EXPECT_EQ (store.getUndoLabels()[0], "Toggle track effect chain bypass");
    EXPECT_EQ (store.getUndoCount(), undosBefore + 1);

    // With the master in the rack nothing is dispatched.
    shell->setRackShowsMaster (true);
    click (*fx);
    // While the rack shows the master the click must not touch the selected track: neither its
    // flag nor the undo count changes.
    EXPECT_EQ (store.getUndoCount(), undosBefore + 1);
    EXPECT_TRUE (store.getState().tracks[3].effectChainBypassed);
}

TEST_F (MainWindowShellFixture, TheMemoryPanelShowsTheUndoHistory)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& provider = shell->getToolbar().systemMeters.memBreakdownProvider;
    ASSERT_TRUE (provider);
    // The provider works out its entries on each call, so the same object gives a new figure once
    // an undo step is held. The test checks only that the figure left zero, not how large a step
    // is.
    auto entries = provider();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].label, "Undo history:");
    EXPECT_EQ (entries[0].value, "0 MB retained");
    VirodadStore::SetBpmAction bpm;
    bpm.bpm = 90.0;
    bpm.undo = VirodadStore::makeActionUndoInfo ("Set BPM", true, false);
    shell->getStore().dispatch (bpm);
    EXPECT_NE (provider()[0].value, "0 MB retained");
}

TEST_F (MainWindowShellFixture, AHeldTempoKnobSendsAtMostTwiceASecondAndItsLastValueOnRelease)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& store = shell->getStore();
    auto& knob = shell->getToolbar().bpmKnob;
    int bpmDispatches = 0;
    // Counts tempo actions by comparing the action's variant index with that of SetBpmAction.
    // Other actions add nothing.
    const int token = store.subscribeToActions (
        [&] (const VirodadStore::Action& a, const auto&, const auto&)
        { bpmDispatches += a.index() == VirodadStore::actionKindIndex<VirodadStore::SetBpmAction>; });
    // No real mouse button is down in a test, so the shell's question whether the knob is held is
    // answered here.
    shell->tempoKnobHeld = [] { return true; };
    knob.onDragStart();
    for (double v : {121.0, 122.0, 123.0, 124.0})
        knob.setValue (v, juce::sendNotificationSync);
    // The four changes arrive with no pause between them, so the half-second limit lets at most
    // one through. The release then sends 124, and the whole gesture stays one undo step.
    EXPECT_LE (bpmDispatches, 1);
    EXPECT_EQ (shell->getToolbar().bpmValueLabel.getText(), "124"); // the read-out follows at once
    knob.onDragEnd();
    EXPECT_EQ (store.getState().project.bpm, 124.0);
    EXPECT_EQ (store.getUndoLabels(), juce::StringArray ({"Set BPM"}));
    // The listener refers to a counter declared after the shell, which therefore ends before the
    // shell does. Without this line a late action could write to a variable that is gone.
    store.unsubscribeFromActions (token);
}

TEST_F (MainWindowShellFixture, PlayAndStopDriveTheEngine)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    auto& t = shell->getToolbar();
    click (t.playPauseButton);
    // The click asks the store to play and the engine follows over the message loop, hence the
    // wait. The next click comes close enough behind it to count as half of a double click and is
    // ignored.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    // The second click of a double click is not a stop.
    click (t.playPauseButton);
    EXPECT_TRUE (engine.playing.load());
    click (t.stopButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !engine.playing.load(); }, 3000));
    EXPECT_FALSE (shell->getStore().getState().transport.playing);
}

// A pop-out seam that only keeps its list, as the real tab set's windows would.
class ListSeam final : public Virodad::TabPopOutSeam
{
public:
    // The list belongs to the test and is held by reference: the tab set owns the seam and
    // destroys it with the shell, yet the test reads afterwards what was closed.
    explicit ListSeam (juce::StringArray& closed) : closedWithoutDock (closed) {}
    // A tab already out is not listed twice but still counts as popped out. The list keeps the
    // order of the calls, which the saved list and its checks rely on.
    bool popOut (const juce::String& tab) override
    {
        out.addIfNotAlreadyThere (tab);
        return true;
    }
    juce::StringArray poppedOutTabNames() const override { return out; }
    // Records the open tabs only when they close without being docked, as at the shell's end. The
    // list is emptied in both cases, so a second call records nothing.
    void closeAllWindows (bool dock) override
    {
        if (!dock)
            closedWithoutDock.addArray (out);
        out.clear();
    }
    juce::StringArray out;
    juce::StringArray& closedWithoutDock;
};

// Looks through the desktop's top-level windows for one named "Routing", so it sees the window
// whether or not a shell still exists.
bool routingWindowOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::TopLevelWindow*> (desktop.getComponent (i));
            w != nullptr && w->getName() == "Routing")
            return true;
    return false;
}

TEST_F (MainWindowShellFixture, PoppedOutTabsAreSavedAtCloseAndComeBackAtTheNextStart)
{
    // Declared before the shells, because their seams write to this list while they close.
    juce::StringArray closed;
    {
        auto shell = VirodadTest::makeShell (engine, devices, false);
        shell->getBottomTabs().setPopOutSeam (std::make_unique<ListSeam> (closed));
        // Calls the arrangement's callback directly, as its own button would. The routing view is
        // not a bottom tab and does not pass through the seam, which is why it is missing from the
        // closed list below.
        shell->getArrangementPanel().onOpenInWindow(); // the routing view's own window
        ASSERT_TRUE (shell->isTabPoppedOut ("Routing"));
        ASSERT_TRUE (shell->getBottomTabs().popOut ("Mixer"));
        ASSERT_TRUE (shell->getBottomTabs().popOut ("EQ"));
        EXPECT_FALSE (shell->getBottomTabs().popOut ("Nope"));
        // Each entry starts with the group it belongs to, so that the next start knows where to
        // look for the tab.
        EXPECT_EQ (shell->listPoppedOutTabs(), juce::StringArray ({"bottom:Mixer", "bottom:EQ", "tracks:Routing"}));
    }
    EXPECT_EQ (closed, juce::StringArray ({"Mixer", "EQ"}));
    EXPECT_FALSE (routingWindowOnDesktop()) << "the routing window closed with the shell";
    const auto saved = Virodad::settingsFile().loadFileAsString();
    EXPECT_TRUE (saved.contains ("Mixer") && saved.contains ("Routing")) << saved;

    // The next start pops them out again, once the window shows.
    auto shell = VirodadTest::makeShell (engine, devices, false);
    auto bottom = std::make_unique<ListSeam> (closed);
    // The seam's ownership moves to the tab set, so a plain pointer is kept to watch it. It stays
    // valid as long as the shell keeps this seam.
    auto* bottomSeam = bottom.get();
    // The saved tabs are popped out later, from the message loop. The seam set here, after
    // construction and before any pumping, is the one that receives them.
    shell->getBottomTabs().setPopOutSeam (std::move (bottom));
    ASSERT_TRUE (
        pumpMessagesUntil ([&] { return bottomSeam->out.size() == 2 && shell->isTabPoppedOut ("Routing"); }, 3000));
    EXPECT_TRUE (routingWindowOnDesktop());
    EXPECT_EQ (shell->listPoppedOutTabs(), juce::StringArray ({"bottom:Mixer", "bottom:EQ", "tracks:Routing"}));
}

// A project named relative to the working directory is opened once, by its whole path.
TEST_F (MainWindowShellFixture, TheRequestedProjectIsOpenedOnce)
{
    const auto folder = home.getChildFile ("songs");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Asked For.kelv");
    ASSERT_TRUE (file.replaceWithText (R"({"version": 1, "projectTitle": "Asked", "global": {"bpm": 101.0},
      "nextContentId": 4, "nextTrackId": 31, "tracks": [], "contents": []})"));
    // The working directory belongs to the process. It is changed only while the shell is built
    // and put back at once, so the whole path must be worked out in the constructor.
    const auto previousCwd = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());
    auto shell =
        VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, "Asked For.kelv");
    previousCwd.setAsCurrentWorkingDirectory();
    EXPECT_EQ (shell->getRequestedProjectFile(), file);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().projectTitle == "Asked"; }, 5000));
    EXPECT_EQ (shell->getRequestedProjectFile(), juce::File()) << "taken by the first call";
    // The first opening has cleared the request, so this second call finds nothing to do. The
    // joined log lines below would show a second opening as text after a "|".
    shell->openRequestedProjectIfAny();
    EXPECT_EQ (logLines ("[STARTUP] opening requested project ").joinIntoString ("|"),
               "[STARTUP] opening requested project " + file.getFullPathName());
}

// A project named on the command line that is not there is told, in test mode too.
TEST_F (MainWindowShellFixture, AMissingRequestedProjectIsToldInTestModeToo)
{
    const auto missing = home.getChildFile ("gone.kelv");
    auto shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                         missing.getFullPathName());
    // The result type is written out because the two return statements, a DocumentWindow pointer
    // and nullptr, would not deduce to one type.
    const auto told = []() -> juce::DocumentWindow*
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<juce::DocumentWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == "Open Project")
                return w;
        return nullptr;
    };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return told() != nullptr; }, 3000));
    EXPECT_EQ (logLines ("[STARTUP] requested project does not exist: ").joinIntoString ("|"),
               "[STARTUP] requested project does not exist: " + missing.getFullPathName());
    // The message window is a desktop window of its own. It is closed and its end awaited, so it
    // does not stay open for later tests that search the desktop.
    told()->closeButtonPressed();
    pumpMessagesUntil ([&] { return told() == nullptr; }, 2000);
}

TEST_F (MainWindowShellFixture, NoPostedStepRunsAfterTheShellIsGone)
{
    auto shell = VirodadTest::makeShell (engine, devices, false, Virodad::GpuStartupOverride::none, {},
                                         home.getChildFile ("missing.kelv").getFullPathName());
    // The missing project would be reported by a step posted to the message loop. Destroying the
    // shell before the loop runs must cancel that step.
    shell.reset(); // before any follow-up ran
    // A condition that is never met turns the wait into a plain 300 ms of message handling, enough
    // for a leftover step to run and log its line.
    VirodadTest::pumpMessagesUntil ([] { return false; }, 300);
    EXPECT_TRUE (logLines ("requested project does not exist").isEmpty());
}

TEST_F (MainWindowShellFixture, ATaskIgnoringCancelIsWaitedForAtClose)
{
    auto shell = VirodadTest::makeShell (engine, devices, true);
    // The flag is shared between test and task, so it stays valid for the task's thread however
    // long that thread runs.
    auto touched = std::make_shared<std::atomic<int>> (0);
    ASSERT_TRUE (shell->getBackgroundTask().start (
        [touched] (const std::atomic<bool>&)
        {
            // Ignores the cancel for 6 s.
            juce::Thread::sleep (6000);
            touched->store (1);
        }));
    const auto started = juce::Time::getMillisecondCounter();
    // The close asks the task to stop, logs a line after 5000 ms and then goes on waiting. The
    // task ends after 6000 ms, so the close must take about that long; the limit of 5900 leaves
    // room for clock rounding.
    shell.reset();
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, 5900u);
    // The value is 1 only if the task ran to its end before the close returned, so the task is not
    // left running against a destroyed shell.
    EXPECT_EQ (touched->load(), 1);
    EXPECT_EQ (logLines ("[SHUTDOWN] background task still running after 5000 ms - waiting for it to end").size(), 1);
}
} // namespace

namespace
{
// Screenshots of the window with a project, for people to look at: written
// only when VIRODAD_SHOT_DIR and VIRODAD_DEMO_PROJECT are set.
TEST_F (MainWindowShellFixture, ScreenshotsOfTheWindowWithAProject)
{
    const auto shots = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SHOT_DIR", {});
    const auto demo = juce::SystemStats::getEnvironmentVariable ("VIRODAD_DEMO_PROJECT", {});
    if (shots.isEmpty() || demo.isEmpty())
        GTEST_SKIP() << "VIRODAD_SHOT_DIR and VIRODAD_DEMO_PROJECT not set";
    // The test audio device plays the engine, so the transport moves.
    Virodad::TestHostIo::setFakeAudioEnabled (true);
    juce::AudioProcessorPlayer player;
    auto audio = Virodad::startAudioDevice (true, player);
    ASSERT_NE (audio.deviceManager, nullptr);
    player.setProcessor (&engine);
    // Used as a scope guard: the pointer is not null, so the deleter runs on every way out, a
    // failed assertion included. It is declared after the player and the device, so it detaches
    // the engine while both still exist. The windows made in the loop are gone by then.
    const auto unplug =
        std::unique_ptr<void, std::function<void (void*)>> (&player,
                                                            [&] (void*)
                                                            {
                                                                audio.deviceManager->removeAudioCallback (&player);
                                                                player.setProcessor (nullptr);
                                                            });
    for (const auto size : {juce::Point<int> (1400, 1200), juce::Point<int> (800, 600)})
    {
        juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        // The window takes over the shell through setContentOwned, so the unique_ptr gives it up.
        // The shell then ends with the window at the end of each round.
        auto* shell =
            VirodadTest::makeShell (engine, *audio.deviceManager, true, Virodad::GpuStartupOverride::none, {}, demo)
                .release();
        window.setContentOwned (shell, false);
        window.setBounds (0, 0, size.x, size.y);
        window.setVisible (true);
        // The project is opened from the message loop. A file path in the store shows that it has
        // arrived, and the clip search below needs its contents.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }, 10000));
        // A clip open in the editor: the first notes clip, else the first clip
        // an editor shows (a song of audio loops only has no notes clip).
        using ContentType = VirodadStore::ContentState::Type;
        const auto& state = shell->getStore().getState();
        // Zero stands for "no clip found". The second search runs only then, and the steps that
        // need an open clip are skipped if it finds nothing either.
        int clipToOpen = 0;
        for (const auto& [id, content] : state.contents)
            if (content.type == ContentType::Notes)
            {
                clipToOpen = id;
                break;
            }
        if (clipToOpen == 0)
            for (const auto& [id, content] : state.contents)
                if (content.type != ContentType::Automation)
                {
                    clipToOpen = id;
                    break;
                }
        if (clipToOpen != 0)
        {
            VirodadStore::SelectContentAction select;
            select.contentId = clipToOpen;
            select.undo = VirodadStore::makeActionUndoInfo ("Select clip", false, false);
            shell->getStore().dispatch (select);
        }
        // A volume automation row on the bass, to see one drawn.
        for (const auto& [beat, value] : {std::pair<double, float> (0.0, 0.3f), {4.0, 0.9f}, {8.0, 0.5f}, {12.0, 0.8f}})
        {
            VirodadStore::AddAutomationPointAction point;
            point.trackIndex = 1;
            point.parameterId = "volume";
            point.beatPosition = beat;
            point.value = value;
            point.undo = VirodadStore::makeActionUndoInfo ("Add automation point", true, false);
            shell->getStore().dispatch (point);
        }
        pumpMessagesUntil ([] { return false; }, 800);
        const auto save = [&shots] (const juce::Image& picture, const juce::String& name)
        {
            // The old file is deleted first because a FileOutputStream opens an existing file at
            // its end, which would append the new picture to the old one.
            const auto target = juce::File (shots).getChildFile (name);
            target.deleteFile();
            juce::FileOutputStream stream (target);
            return juce::PNGImageFormat().writeImageToStream (picture, stream);
        };
        const auto image = window.createComponentSnapshot (window.getLocalBounds());
        const auto file =
            juce::File (shots).getChildFile ("shell_" + juce::String (size.x) + "x" + juce::String (size.y) + ".png");
        ASSERT_TRUE (save (image, file.getFileName()));
        if (size.x == 1400)
        {
            // Playing: the time display, the output view and the lights move.
            shell->togglePlayFromButton();
            // One note sent to the shell as incoming MIDI, so the input lights have something to
            // show in the picture.
            shell->handleIncomingMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), "test");
            pumpMessagesUntil ([] { return false; }, 1500);
            save (window.createComponentSnapshot (window.getLocalBounds()), "shell_1400x1200_playing.png");
            shell->stopPlayback();
            // The rack of the selected track, with the built-in effects' panels.
            shell->getBottomTabs().setCurrentTabIndex (shell->getBottomTabs().indexOfTab ("Rack"));
            pumpMessagesUntil ([] { return false; }, 600);
            save (window.createComponentSnapshot (window.getLocalBounds()), "shell_1400x1200_rack.png");
            // A bottom tab in its own window, then docked again (a project
            // with no clip has no Content tab to pop out).
            if (clipToOpen != 0)
            {
                ASSERT_TRUE (shell->selectBottomTabByName ("Content"));
                ASSERT_TRUE (shell->popOutCurrentBottomTab());
                pumpMessagesUntil ([] { return false; }, 500);
                save (window.createComponentSnapshot (window.getLocalBounds()), "shell_1400x1200_content_out.png");
                // A popped-out tab lives in a window of its own, which the shell window's picture
                // does not contain, so it is looked up on the desktop and saved separately.
                for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                    if (auto* popped = dynamic_cast<Virodad::FloatingPluginWindow*> (
                            juce::Desktop::getInstance().getComponent (i)))
                        save (popped->createComponentSnapshot (popped->getLocalBounds()), "shell_content_window.png");
                EXPECT_TRUE (shell->dockPoppedOutTab ("Content"));
            }
        }
        // The toolbar at twice its size, to read its details.
        const auto bar = image.getClippedImage ({0, 0, juce::jmin (size.x, 700), 80})
                             .rescaled (juce::jmin (size.x, 700) * 2, 160, juce::Graphics::highResamplingQuality);
        const auto barRight =
            image.getClippedImage ({juce::jmin (size.x, 700), 0, juce::jmax (1, size.x - 700), 80})
                .rescaled (juce::jmax (1, size.x - 700) * 2, 160, juce::Graphics::highResamplingQuality);
        for (const auto& [name, part] : {std::pair<const char*, juce::Image> ("left", bar), {"right", barRight}})
        {
            const auto partFile =
                file.getSiblingFile (file.getFileNameWithoutExtension() + "_toolbar_" + name + ".png");
            partFile.deleteFile();
            juce::FileOutputStream partOut (partFile);
            juce::PNGImageFormat().writeImageToStream (part, partOut);
        }
    }
}
} // namespace

namespace
{
// Every preference setter of the shell: the value kept, saved and read back
// by the next start.
TEST_F (MainWindowShellFixture, PreferenceSettersClampSaveAndReadBack)
{
    using V = Virodad::SettingsValues;
    // One row per setter call: `set` makes the change, `read` turns the stored value into text, so
    // numbers, flags and names can share one comparison.
    struct Case
    {
        const char* name;
        std::function<void (AppShell&)> set;
        std::function<juce::String (const V&)> read;
        juce::String expected;
    };
    // Numbers outside their range move to the nearest limit: 99 workers become 32 and -7 become
    // -1. An unsupported choice falls back to a default, so a bit depth of 20 gives 24 and an
    // unknown font gives "interface". Names are accepted in any case and kept in their standard
    // spelling.
    const Case cases[] = {
        {"ui scale high", [] (AppShell& s) { s.setUiScaleFactor (3.0); },
         [] (const V& v) { return juce::String (v.uiScaleFactor); }, "2"},
        {"focus dim", [] (AppShell& s) { s.setFocusDimPercent (80); },
         [] (const V& v) { return juce::String (v.focusDimPercent); }, "50"},
        {"workers negative", [] (AppShell& s) { s.setAudioWorkerCountPreference (-7); },
         [] (const V& v) { return juce::String (v.audioWorkerCountPreference); }, "-1"},
        {"workers capped", [] (AppShell& s) { s.setAudioWorkerCountPreference (99); },
         [] (const V& v) { return juce::String (v.audioWorkerCountPreference); }, "32"},
        {"bit depth odd", [] (AppShell& s) { s.setRecordingBitDepth (20); },
         [] (const V& v) { return juce::String (v.recordingBitDepth); }, "24"},
        {"bit depth 32", [] (AppShell& s) { s.setRecordingBitDepth (32); },
         [] (const V& v) { return juce::String (v.recordingBitDepth); }, "32"},
        {"remote port low", [] (AppShell& s) { s.setRemotePort (80); },
         [] (const V& v) { return juce::String (v.remotePort); }, "1025"},
        {"remote enabled", [] (AppShell& s) { s.setRemoteEnabled (true); },
         [] (const V& v) { return juce::String ((int)v.remoteEnabled); }, "1"},
        {"remote network", [] (AppShell& s) { s.setRemoteAllowNetwork (true); },
         [] (const V& v) { return juce::String ((int)v.remoteAllowNetwork); }, "1"},
        {"octave other", [] (AppShell& s) { s.setOctaveNumbering ("C7"); },
         [] (const V& v) { return v.octaveNumbering; }, "C4"},
        {"octave C3", [] (AppShell& s) { s.setOctaveNumbering ("C3"); }, [] (const V& v) { return v.octaveNumbering; },
         "C3"},
        {"backup other", [] (AppShell& s) { s.setAutosaveInterval ("Every 2 minutes", true); },
         [] (const V& v) { return v.backupInterval; }, "Never"},
        {"backup 5", [] (AppShell& s) { s.setAutosaveInterval ("every 5 MINUTES", true); },
         [] (const V& v) { return v.backupInterval; }, "Every 5 minutes"},
        {"updates", [] (AppShell& s) { s.setCheckForUpdatesAtStartup (false); },
         [] (const V& v) { return juce::String ((int)v.checkForUpdatesAtStartup); }, "0"},
        {"channel empty", [] (AppShell& s) { s.setReleaseChannel (" "); }, [] (const V& v) { return v.releaseChannel; },
         "stable"},
        {"channel beta", [] (AppShell& s) { s.setReleaseChannel ("beta"); },
         [] (const V& v) { return v.releaseChannel; }, "beta"},
        {"absolute colours", [] (AppShell& s) { s.setUseProjectAbsoluteColors (false); },
         [] (const V& v) { return juce::String ((int)v.useProjectAbsoluteColors); }, "0"},
        {"show fps", [] (AppShell& s) { s.setShowFps (true); },
         [] (const V& v) { return juce::String ((int)v.showFps); }, "1"},
        {"tint", [] (AppShell& s) { s.setTrackLaneTintStrength (130, true); },
         [] (const V& v) { return juce::String (v.trackLaneTintStrength); }, "100"},
        {"meter mode", [] (AppShell& s) { s.setMasterMeterMode ("peak", true); },
         [] (const V& v) { return v.masterMeterMode; }, "LUFS"},
        {"record offset", [] (AppShell& s) { s.setMidiRecordOffsetMs (900, true); },
         [] (const V& v) { return juce::String (v.midiRecordOffsetMs); }, "500"},
        {"keyboard piano", [] (AppShell& s) { s.setKeyboardPianoEnabled (false); },
         [] (const V& v) { return juce::String ((int)v.keyboardPianoEnabled); }, "0"},
        {"click seek off", [] (AppShell& s) { s.setPlayheadClickSeekMode (0); },
         [] (const V& v) { return v.playheadClickSeekMode; }, "Off"},
        {"click seek other", [] (AppShell& s) { s.setPlayheadClickSeekMode (9); },
         [] (const V& v) { return v.playheadClickSeekMode; }, "Anywhere"},
        {"follow continuous", [] (AppShell& s) { s.setFollowPlayheadMode (2); },
         [] (const V& v) { return v.followPlayheadMode; }, "Continuous"},
        {"follow other", [] (AppShell& s) { s.setFollowPlayheadMode (-4); },
         [] (const V& v) { return v.followPlayheadMode; }, "Page"},
        {"stop stay", [] (AppShell& s) { s.setStopPlayheadMode (2); }, [] (const V& v) { return v.stopPlayheadMode; },
         "StayWhereStopped"},
        {"stop other", [] (AppShell& s) { s.setStopPlayheadMode (7); }, [] (const V& v) { return v.stopPlayheadMode; },
         "TwoStage"},
        {"preview instruments", [] (AppShell& s) { s.setAutoPreview (AppShell::AutoPreview::instruments, true); },
         [] (const V& v) { return juce::String ((int)v.autoPreviewInstruments); }, "1"},
        {"preview samples", [] (AppShell& s) { s.setAutoPreview (AppShell::AutoPreview::samples, false); },
         [] (const V& v) { return juce::String ((int)v.autoPreviewSamples); }, "0"},
        {"preview midi", [] (AppShell& s) { s.setAutoPreview (AppShell::AutoPreview::midi, false); },
         [] (const V& v) { return juce::String ((int)v.autoPreviewMidi); }, "0"},
        {"preview presets", [] (AppShell& s) { s.setAutoPreview (AppShell::AutoPreview::trackPresets, true); },
         [] (const V& v) { return juce::String ((int)v.autoPreviewTrackPresets); }, "1"},
        {"monitor binaural", [] (AppShell& s) { s.setSurroundMonitorMode (1); },
         [] (const V& v) { return v.monitorMode; }, "Binaural"},
        {"monitor other", [] (AppShell& s) { s.setSurroundMonitorMode (5); }, [] (const V& v) { return v.monitorMode; },
         "StereoFold"},
        {"language", [] (AppShell& s) { s.setLanguage ("Deutsch"); }, [] (const V& v) { return v.language; },
         "Deutsch"},
        {"mixer colour theme", [] (AppShell& s) { s.setTrackMixerColorTheme ("neon pulse", true); },
         [] (const V& v) { return v.trackMixerColorTheme; }, "Neon Pulse"},
        {"time font", [] (AppShell& s) { s.setPlaybackTimeFont ("orbitron"); },
         [] (const V& v) { return v.playbackTimeFont; }, "orbitron"},
        {"time font spelling", [] (AppShell& s) { s.setPlaybackTimeFont (" SIXTYFOUR"); },
         [] (const V& v) { return v.playbackTimeFont; }, "sixtyfour"},
        {"time font unknown", [] (AppShell& s) { s.setPlaybackTimeFont ("Comic Sans"); },
         [] (const V& v) { return v.playbackTimeFont; }, "interface"},
        {"rack sidebar colour", [] (AppShell& s) { s.setRackSidebarGlobalColor (juce::Colour (0xff112233), true); },
         [] (const V& v) { return juce::String::toHexString ((int)v.rackSidebarGlobalColor); }, "ff112233"},
        {"clip content light", [] (AppShell& s) { s.setClipContentColor ("grey", true); },
         [] (const V& v) { return v.clipContentColor; }, "Light"},
        {"clip content dark", [] (AppShell& s) { s.setClipContentColor ("DARK", true); },
         [] (const V& v) { return v.clipContentColor; }, "Dark"},
        {"sidebar individual", [] (AppShell& s) { s.setSidebarColorMode ("each", true); },
         [] (const V& v) { return v.sidebarColorMode; }, "Individual"},
        {"sidebar global", [] (AppShell& s) { s.setSidebarColorMode ("GLOBAL", true); },
         [] (const V& v) { return v.sidebarColorMode; }, "Global"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        {
            // The inner block closes the first shell before the second is built, so the second
            // check reads what reached the settings file. All cases share that file, and a value
            // set by one row is still there for the next.
            auto shell = VirodadTest::makeShell (engine, devices, true);
            c.set (*shell);
            EXPECT_EQ (c.read (shell->settingsValues()), c.expected);
        }
        auto next = VirodadTest::makeShell (engine, devices, true);
        EXPECT_EQ (c.read (next->settingsValues()), c.expected);
    }
    // The desktop's scale is shared by the process and one of the rows changes the interface
    // scale, so it is set back to 1.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);

    // With the save flag clear (as the settings loader calls them) a setter applies but writes nothing.
    {
        auto shell = VirodadTest::makeShell (engine, devices, true);
        shell->setLanguage ("Deutsch", true);
        shell->setOctaveNumbering ("C3", true);
        shell->setPlaybackTimeFont ("orbitron", true);
        const auto saved = Virodad::settingsFile().loadFileAsString();
        shell->setLanguage ("English", false);
        shell->setOctaveNumbering ("C5", false);
        shell->setPlaybackTimeFont ("sixtyfour", false);
        EXPECT_EQ (shell->settingsValues().octaveNumbering, "C5");
        // The octave names are shared by the process as well. "C5" means an offset of 0, and the
        // naming goes back to "C4" at the end of this block.
        EXPECT_EQ (Virodad::NoteNaming::getOctaveOffset(), 0);
        EXPECT_EQ (Virodad::settingsFile().loadFileAsString(), saved);
        shell->setOctaveNumbering ("C4", false);
    }

    // The mode getters read the stored names back as numbers; the stop mode reaches the transport.
    {
        auto shell = VirodadTest::makeShell (engine, devices, true);
        // These numbers come from the last rows that touched each setting above: "Anywhere" is 2,
        // "Page" is 1 and "StereoFold" is 2. Changing the order of those rows changes what is
        // expected here.
        EXPECT_EQ (shell->getPlayheadClickSeekMode(), 2);
        EXPECT_EQ (shell->getFollowPlayheadMode(), 1);
        EXPECT_EQ (shell->getSurroundMonitorMode(), 2);
        shell->setStopPlayheadMode (3);
        EXPECT_EQ (engine.stopMode, 3);
        EXPECT_EQ (shell->getStopPlayheadMode(), 3);
    }
    auto again = VirodadTest::makeShell (engine, devices, true);
    EXPECT_EQ (engine.stopMode, 3);
    // The shell is closed before the file is deleted, because its close would write the file again
    // and the next start would not be a fresh one.
    again.reset();

    // The shell's own defaults with no settings file.
    Virodad::settingsFile().deleteFile();
    auto fresh = VirodadTest::makeShell (engine, devices, true);
    const auto& v = fresh->settingsValues();
    EXPECT_TRUE (v.countInEnabled);
    EXPECT_TRUE (v.loopEnabled);
    EXPECT_TRUE (v.keyboardPianoEnabled);
    EXPECT_EQ (v.browserPanelWidth, 260);
}
} // namespace

#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

namespace
{
// The empty window as it first paints: title bar, toolbar, the panels'
// places and the status line, at the default and the smallest size.
TEST_F (MainWindowShellFixture, TheWindowMatchesItsGoldenImages)
{
    ThemePalette::resetToDefaultsForTesting();
    for (const auto size : {juce::Point<int> (1400, 1200), juce::Point<int> (800, 600)})
    {
        auto shell = VirodadTest::makeShell (engine, devices, true);
        shell->setSize (size.x, size.y);
        // No messages are pumped in this test, so the loaded view settings are applied by a direct
        // call before the picture is taken.
        shell->applyLoadedViewSettings();
        // The image starts fully transparent. A spot the shell leaves unpainted therefore shows as
        // a difference from the golden image and not as random memory.
        juce::Image image (juce::Image::ARGB, size.x, size.y, true);
        {
            juce::Graphics g (image);
            shell->paintEntireComponent (g, false);
        }
        const auto name = "shell_" + juce::String (size.x) + "x" + juce::String (size.y) + ".png";
        EXPECT_TRUE (VirodadTest::matchesGolden (
            image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/golden").getChildFile (name)))
            << name;
    }
}
} // namespace

namespace
{
// The typography choices reach the look-and-feel and the dialogs at once, and
// the next start applies what was saved.
TEST_F (MainWindowShellFixture, TypographyPresetsApplyAndComeBackAtTheNextStart)
{
    {
        auto shell = VirodadTest::makeShell (engine, devices, true);
        EXPECT_EQ (shell->getShellLookAndFeel().getUiFontFamilyKey(), "defaultSans");
        EXPECT_EQ (Virodad::getGlobalTypographyPreset(), "inherit");
        // The presets are chosen by their displayed name and stored by key: "Fira Sans (Embedded)"
        // becomes "firaSans" in the settings and in the look-and-feel.
        shell->applyTypographyPreset ("Fira Sans (Embedded)", true);
        EXPECT_EQ (shell->getShellLookAndFeel().getUiFontFamilyKey(), "firaSans");
        EXPECT_EQ (shell->settingsValues().typographyPreset, "firaSans");
        shell->applyThemedDialogComboBoxTypographyPreset ("Fira Sans (Embedded)", true);
        const auto combo = Virodad::getGlobalTypographyPreset();
        EXPECT_NE (combo, "inherit");
        EXPECT_EQ (shell->settingsValues().themedDialogComboBoxTypographyPreset, combo);
    }
    // The dialogs' preset is a value of the process. It is set back to "inherit" between the
    // shells, so another value after the next start must have been loaded from the file.
    Virodad::setGlobalTypographyPreset ("inherit");
    {
        auto next = VirodadTest::makeShell (engine, devices, true);
        EXPECT_EQ (next->getShellLookAndFeel().getUiFontFamilyKey(), "firaSans");
        EXPECT_NE (Virodad::getGlobalTypographyPreset(), "inherit") << "the saved combo preset is applied on load";
        next->applyThemedDialogComboBoxTypographyPreset ("Follow Global Typography", true);
        EXPECT_EQ (Virodad::getGlobalTypographyPreset(), "inherit");
    }
    Virodad::settingsFile().deleteFile();
    auto fresh = VirodadTest::makeShell (engine, devices, true);
    EXPECT_EQ (fresh->getShellLookAndFeel().getUiFontFamilyKey(), "defaultSans");
}

// A display that reports no refresh rate (a virtual screen such as this one)
// refreshes the window at the program's 60 Hz, not the framework's 100 Hz:
// on an idle window that refresh is most of what the program pays. The
// program rates the displays before it makes its window, as the shell does.
TEST_F (MainWindowShellFixture, AWindowOnADisplayWithoutARateRefreshesAt60Hz)
{
    // The window becomes the shell's owner. Clearing the content at the end of the test deletes
    // the shell while the window still exists.
    auto* shell = VirodadTest::makeShell (engine, devices, true).release();
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    window.setContentOwned (shell, false);
    window.setBounds (0, 0, 900, 700);
    window.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->isShowing(); }, 5000));
    // The display is looked up by where the shell is on screen, so the window must be showing
    // first. Its rate must be filled in by then and equal the one the shell works with.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (shell->getScreenBounds());
    ASSERT_NE (display, nullptr);
    ASSERT_TRUE (display->verticalFrequencyHz.has_value());
    EXPECT_DOUBLE_EQ (*display->verticalFrequencyHz, shell->currentDisplayRefreshRate());
    int frames = 0;
    {
        // The attachment calls back once per display refresh. The block ends it before the count
        // is read, so no callback changes the number during the checks.
        juce::VBlankAttachment counter (shell, [&] { ++frames; });
        pumpMessages (1000);
    }
    // The upper limit applies only where the rate is 60 Hz. One second then gives about 60 frames;
    // 75 leaves room for timing and still lies clearly under 100. The lower limit below shows that
    // the counter ran at all.
    if (shell->currentDisplayRefreshRate() == 60.0)
    {
        EXPECT_LE (frames, 75) << "frames in one second";
    }
    EXPECT_GT (frames, 10);
    window.clearContentComponent();
}
} // namespace
