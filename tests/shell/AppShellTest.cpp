/*
 * Runs a whole shell against settings, flag and project files in a home folder of the test's own
 * and checks what comes out: saved XML, toasts, log lines, store state and window contents. A
 * typical test writes the settings file first, builds the shell, which reads it, acts on the shell
 * and then resets it, since its end writes the settings back. Work the shell puts off is reached
 * by pumping messages until a condition holds or a time limit passes. The log file, environment
 * variables, catalog folder, theme palette and several preference flags belong to the process and
 * outlive a shell, so tests put them back for the ones that follow. Tests that need a real window
 * skip when no desktop can be prepared.
 */
#include "shell/AppShell.h"
#include "widgets/CommandSet.h"
#include "app/StartupOptions.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "dialogs/SettingsDialogsController.h"
#include "widgets/GuiLoadMonitor.h"
#include "theme/ThemeFileWatcher.h"
#include "dialogs/ProjectInfoDialog.h"
#include "dialogs/AddTrackConfig.h"
#include "arrangement/presenter/ArrangementIntent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/ops/TypingPianoKeys.h"
#include "shell/KbSettingsPopup.h"
#include "shell/ShellMaker.h"
#include "app/audio/StartupMarkers.h"
#include "plugins/PluginCatalog.h"
#include "plugins/clap/ClapPluginFormat.h"
#include "shell/ShellFakes.h"
#include "arrangement/presenter/ArrangementFlags.h"
#include "Common/AppLog.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"
#include "widgets/WidgetLooks.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/Typefaces.h"
#include "widgets/BackgroundLogo.h"
#include "widgets/MappedKnob.h"
#include "widgets/UiFrameClock.h"
#include "widgets/LobbyPanel.h"
#include "cloud/collab/CollabSocket.h"
#include "widgets/MidiCCCoalescer.h"
#include "shell/MidiController.h"
#include "shell/ShellTitleBar.h"
#include "widgets/ToastNotification.h"
#include "rack/RackTabComponent.h"
#include "editors/sample/SampleEditorContainer.h"
#include "browser/BrowserPanel.h"
#include "shell/ops/ProjectSampleFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The shell over a home folder of the test's own (settings, credentials, flags).
class AppShellFixture : public VirodadTest::ShellHomeFixture
{
protected:
    // Both are fixture members so that they outlive the shells: a test's local shell is destroyed
    // when the body ends, before the fixture takes its members down.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;

    // Test mode is the default. In it the shell leaves the window size out of the saved settings
    // and starts no plugin scan, so tests of the scan pass false. The caller owns the shell and
    // can end it early with reset() to look at what its destructor saved.
    std::unique_ptr<AppShell> makeShell (bool testMode = true)
    {
        return VirodadTest::makeShell (engine, devices, testMode);
    }
};

// The bad file has to exist before the shell is made, because the settings are read while it
// starts. The toast must name the copy with the .damaged ending, so the user can find what was set
// aside.
TEST_F (AppShellFixture, ADamagedSettingsFileIsToldInAToast)
{
    // The next line overwrites the settings file. This stops the test unless that file lies in the
    // test's own home, so a real user's settings cannot be lost.
    ASSERT_TRUE (Virodad::settingsFile().isAChildOf (home));
    // The tag is never closed, so the XML parser rejects the text. An absent file would be an
    // ordinary first start and would not exercise this path.
    Virodad::settingsFile().replaceWithText ("<VirodadSettings <");
    auto shell = makeShell();
    shell->setSize (800, 600);
    // ASSERT rather than EXPECT, because the lines below dereference the toast.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getToast() != nullptr; }));
    EXPECT_TRUE (shell->getToast()->getMessage().contains ("settings.xml.damaged")) << shell->getToast()->getMessage();
    EXPECT_TRUE (shell->getToast()->isVisible());

    // The shell's end writes a good file in its place.
    shell.reset();
    // parseXML gives null for text that does not parse, so a non-null result shows that the broken
    // content has been replaced.
    const auto saved = juce::parseXML (Virodad::settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_FALSE (saved->hasAttribute ("windowWidth")); // not written in test mode
}

// A crash report that cannot be sent is logged with its whole path and the
// user is told where it still lies.
TEST_F (AppShellFixture, ACrashReportThatCannotBeSentIsLoggedWithItsPath)
{
    const auto report = home.getChildFile ("crashes/crash-1.log");
    ASSERT_TRUE (report.create()); // empty: nothing to send, so no request goes out
    // The log file is set for the whole process, so the earlier one is remembered and put back
    // once the awaited line has been seen.
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto log = home.getChildFile ("crash-send.log");
    Virodad::AppLog::setLogFile (log);
    auto shell = makeShell();
    shell->sendCrashReportInBackground (report);
    // The shell hands out no pointer to this dialog, so it is looked up by name among the
    // desktop's components. Null means it is not open, which serves both for waiting until it
    // appears and for waiting until it has gone.
    const auto findDialog = []
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c->getName() == "Crash report not sent")
                return c;
        // The cast gives both return statements the same type. A bare nullptr would make the
        // lambda's return type ambiguous and it would not compile.
        return (juce::Component*) nullptr;
    };
    // EXPECT here, so that after a timeout the test still goes on to restore the earlier log file.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return log.loadFileAsString().contains ("[Crash] report send FAILED"); }));
    Virodad::AppLog::setLogFile (previousLog);
    EXPECT_TRUE (log.loadFileAsString().contains (": [Crash] report send FAILED: " + report.getFullPathName()
                                                  + " | The crash report could not be read."))
        << log.loadFileAsString();
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return findDialog() != nullptr; }, 3000));
    // Ending the modal state closes the dialog as a user's click would. The null check keeps a
    // failed wait above from turning into a crash here.
    if (auto* dialog = findDialog())
        dialog->exitModalState (0);
    // The dialog leaves the desktop on a later message, so its going is waited for before the
    // shell is destroyed.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return findDialog() == nullptr; }, 3000));
    shell.reset();
}

// The MIDI ports a start opens and a save writes are named in the log.
TEST_F (AppShellFixture, TheMidiPortsAfterLoadAndAtSaveAreLogged)
{
    // The attributes come back in the log in another order: name Keys 7, id in-7, port 2 and
    // enabled 1 become "Keys 7 [id=in-7, port=2, enabled=1]".
    Virodad::settingsFile().replaceWithText (
        "<VirodadSettings><MidiInputs><Input id=\"in-7\" name=\"Keys 7\" enabled=\"1\" port=\"2\"/></MidiInputs>"
        "</VirodadSettings>");
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto log = home.getChildFile ("ports.log");
    Virodad::AppLog::setLogFile (log);
    // The two lines written after loading carry the [VERBOSE] tag, so the verbose switch must be
    // on before the shell starts.
    Virodad::AppLog::setVerbose (true);
    auto shell = makeShell();
    // Starting and ending the shell is all the test needs: the start logs the ports after load and
    // the end logs the ports it saves.
    shell.reset();
    Virodad::AppLog::setVerbose (false);
    Virodad::AppLog::setLogFile (previousLog);
    const auto written = log.loadFileAsString();
    const juce::String ports = "Keys 7 [id=in-7, port=2, enabled=1]";
    EXPECT_TRUE (written.contains ("[VERBOSE] [Settings] Active MIDI inputs after load: " + ports)) << written;
    // No outputs are configured, and an empty list is written as "(none)" rather than as nothing
    // after the colon.
    EXPECT_TRUE (written.contains ("[VERBOSE] [Settings] Active MIDI outputs after load: (none)")) << written;
    EXPECT_TRUE (written.contains ("[Settings] Saving MIDI inputs: " + ports)) << written;
    EXPECT_TRUE (written.contains ("[Settings] Saving MIDI outputs: (none)")) << written;
}

// Covers two things in one shell: the toast for a new track that the mixer filter hides, and the
// name proposed for an export.
TEST_F (AppShellFixture, TracksHiddenByTheFilterAreAnnounced)
{
    auto shell = makeShell();
    // The mixer shows instrument and audio tracks only.
    VirodadStore::SetMixerTrackTypeFilterAction filter;
    // Two bits are set. Track type 0, added first, passes the filter and brings no toast; type 3,
    // the bus, does not pass and is announced.
    filter.filterMask = 1 | 2;
    filter.undo = VirodadStore::makeActionUndoInfo ("Set mixer track type filter", false, false);
    shell->getStore().dispatch (filter);
    AddTrackConfig track;
    track.trackType = 0;
    shell->addTrackFromDialog (track);
    // Checked before the second track is added, so the toast found later can only come from the
    // bus.
    EXPECT_EQ (shell->getToast(), nullptr);
    track.trackType = 3;
    shell->addTrackFromDialog (track);
    ASSERT_NE (shell->getToast(), nullptr);
    EXPECT_EQ (shell->getToast()->getMessage(), "New bus track is hidden by the track type filter");

    // The title is dispatched straight to the store. The export name is the trimmed title if
    // anything is left of it, else the project file's name without its extension, else "song". So
    // blanks with no file give "song", " Night " gives "Night", and an empty title in a.kelv gives
    // "a".
    const auto setTitle = [&] (const juce::String& title)
    {
        VirodadStore::SetProjectMetadataAction info;
        info.projectTitle = title;
        info.undo = VirodadStore::makeActionUndoInfo ("Project info", true, false);
        shell->getStore().dispatch (info);
    };
    setTitle ("   ");
    EXPECT_EQ (shell->defaultExportBaseName(), "song") << "blank title, never saved";
    setTitle (" Night ");
    EXPECT_EQ (shell->defaultExportBaseName(), "Night");

    // The project's title is empty on purpose, so the title set above is replaced by a blank one
    // and the name has to come from the file.
    const auto file = home.getChildFile ("a.kelv");
    ASSERT_TRUE (file.replaceWithText (R"({"version": 1, "projectTitle": "", "global": {"bpm": 97.0},
      "nextContentId": 3, "nextTrackId": 12, "tracks": [], "contents": []})"));
    shell->openProjectFile (file);
    // Both conditions are needed: isLoading() is also false when nothing was loaded, and the
    // current file shows that this project is the one that arrived.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return !shell->getProjectController().isLoading() && shell->getProjectController().getCurrentProjectFile() == file; },
        5000));
    EXPECT_EQ (shell->defaultExportBaseName(), "a");
}

// The flag file stands for a start that never got as far as removing it. The next start must
// remove it, use the native renderer and turn the preference off, even where the settings ask for
// acceleration.
TEST_F (AppShellFixture, AGpuFlagLeftByACrashTurnsTheRendererOff)
{
    Virodad::settingsFile().replaceWithText ("<VirodadSettings gpuAcceleration=\"1\"/>");
    Virodad::gpuStartupFlagFile().create();
    auto shell = makeShell();
    EXPECT_FALSE (Virodad::gpuStartupFlagFile().exists());
    EXPECT_EQ (shell->describeRenderer(), "native");
    EXPECT_FALSE (shell->settingsValues().gpuAcceleration);
    // The file is read while the shell is still alive, so the switched-off preference must have
    // been saved during the start and not just at the shell's end.
    const auto saved = juce::parseXML (Virodad::settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("gpuAcceleration"), "0");

    // A per-run override leaves the persisted preference alone.
    Virodad::settingsFile().replaceWithText ("<VirodadSettings gpuAcceleration=\"0\"/>");
    Virodad::gpuStartupFlagFile().create();
    // The variable must be set before the second shell is made and is taken away right after, so
    // that no later test in this process inherits it.
    setenv ("VIRODAD_OPENGL", "On", 1);
    shell.reset();
    // The first shell has ended by now, with its last save done. Making the flag again here
    // ensures that the new start finds one.
    Virodad::gpuStartupFlagFile().create();
    shell = makeShell();
    unsetenv ("VIRODAD_OPENGL");
    EXPECT_FALSE (Virodad::gpuStartupFlagFile().exists());
    // The variable asks for OpenGL, yet the leftover flag counts for more and the renderer stays
    // native.
    EXPECT_EQ (shell->describeRenderer(), "native");
    EXPECT_FALSE (shell->settingsValues().gpuAcceleration);
}

// Covers two limits: without an attached OpenGL context the swap interval cannot be changed, and
// the yield time is held between 0 and 250 ms.
TEST_F (AppShellFixture, SwapIntervalIsLeftAloneWithoutAContext)
{
    auto shell = makeShell();
    shell->applyGlSwapInterval (4, "paint is holding the message lock too long");
    // An interval of 4 was asked for, but there is no context to apply it to, so the recorded
    // value stays 1 and does not claim a change that never happened.
    EXPECT_EQ (shell->getSwapInterval(), 1);
    shell->logFramePacingChange (-3.0, "test");
    // Negative input is raised to 0, so -3 gives 0; the 400 below is cut to 250.
    EXPECT_EQ (shell->getYieldMs(), 0.0);
    shell->logFramePacingChange (400.0, "test");
    EXPECT_EQ (shell->getYieldMs(), 250.0);
}
} // namespace

namespace
{
// A user's own plugin list gets the standard CLAP folders added, and a saved mark records that
// this has happened. With an empty list nothing is added and the mark stays 0.
TEST_F (AppShellFixture, StandardClapFoldersJoinAUserListOnce)
{
    // An empty list leaves the seeding for a later load.
    Virodad::settingsFile().replaceWithText ("<VirodadSettings/>");
    // One full start and end in a single statement: the settings are loaded, then written back by
    // the destructor.
    makeShell().reset();
    auto saved = juce::parseXML (Virodad::settingsFile());
    EXPECT_EQ (saved->getStringAttribute ("clapPathsSeeded"), "0");

    Virodad::settingsFile().replaceWithText (
        "<VirodadSettings><PluginPaths><Path>/opt/plugins</Path></PluginPaths></VirodadSettings>");
    auto shell = makeShell();
    // A reference into the shell's own settings, so it must not be used after the reset below.
    const auto& paths = shell->settingsValues().pluginPaths;
    // At least three entries: the user's folder and two or more standard ones. The user's folder
    // keeps its first place.
    ASSERT_GE (paths.size(), 3);
    EXPECT_EQ (paths[0], "/opt/plugins");
    EXPECT_TRUE (paths.contains ("/usr/lib/clap"));
    EXPECT_TRUE (shell->settingsValues().clapPathsSeeded);
    EXPECT_EQ (Virodad::Clap::getLv2SearchPaths(), paths) << "the loaded folders are the LV2 folders too";
    shell.reset();
    saved = juce::parseXML (Virodad::settingsFile());
    // With the mark at 1 a later load can tell that the standard folders were joined already, so
    // one the user removes need not come back.
    EXPECT_EQ (saved->getStringAttribute ("clapPathsSeeded"), "1");
}
} // namespace

namespace
{
// The shell answers too much time spent painting in two steps. A first full stretch lengthens the
// yield between frames; a second one gives OpenGL up for the session, with a toast and a menu
// refresh.
TEST_F (AppShellFixture, SustainedStarvationSlowsThePacingThenDetachesTheRenderer)
{
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's driver is unloaded before the leak check runs, so its own
    // allocations cannot be told apart (no module name) or suppressed.
    GTEST_SKIP() << "OpenGL under AddressSanitizer";
#endif
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    // Yield pacing only: a swap-interval change through Mesa under Xvfb ends
    // the process with an X error.
    setenv ("VIRODAD_GL_PACING", "yield", 1);
    // Built directly rather than by makeShell() because it needs forcedOn, which turns OpenGL on
    // for this run while the saved preference stays off. The pacing variable exists only around
    // this line, so construction is the moment it can be read.
    AppShell shell (engine, devices, {}, {}, {}, false, {}, true, false, 5555, Virodad::GpuStartupOverride::forcedOn, {});
    unsetenv ("VIRODAD_GL_PACING");
    shell.setSize (640, 480);
    shell.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    shell.setVisible (true);
    // A 2.5 s stretch at 80 % paint share, in the monitor's 100 ms samples.
    const auto starve = [&shell]
    {
        // 25 samples of 100 ms make 2500 ms, and 80 ms of painting in each 100 ms is the 80 %
        // share.
        for (int i = 0; i < 25; ++i)
            shell.addGuiLoadSample (100.0, 80.0);
    };
    // The context attaches some time after the window is shown, hence the long limit. The rest of
    // the test means nothing without it, so a failure stops here.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell.isOpenGlAttached(); }, 10000))
        << "no OpenGL context on this display";
    VirodadTest::pumpMessages (300); // a few frames

    // Checked without pumping: the live load reports would relax the pacing.
    starve();
    // The first stretch only slows the pacing. With yield pacing chosen the swap interval stays 1,
    // and the yield goes to 100 ms instead.
    EXPECT_EQ (shell.getSwapInterval(), 1);
    EXPECT_EQ (shell.getYieldMs(), 100.0);
    EXPECT_EQ (shell.describeRenderer(), "OpenGL");

    // Light painting in between gives the stretch back.
    for (int i = 0; i < 24; ++i)
        shell.addGuiLoadSample (100.0, 80.0);
    // The heavy run before this was 24 samples, or 2.4 s, one short of a stretch. These 12 samples
    // at 10 %, 1.2 s, cancel it, so the next heavy samples start counting anew.
    for (int i = 0; i < 12; ++i)
        shell.addGuiLoadSample (100.0, 10.0);
    EXPECT_EQ (shell.describeRenderer(), "OpenGL");

    // Counts how often the menu bar is told that its items changed. The listener has two pure
    // virtual methods, so the second is there with an empty body.
    struct MenuWatch final : juce::MenuBarModel::Listener
    {
        int changes = 0;
        void menuBarItemsChanged (juce::MenuBarModel*) override { ++changes; }
        void menuCommandInvoked (juce::MenuBarModel*, const juce::ApplicationCommandTarget::InvocationInfo&) override {}
    } menuWatch;
    // JUCE delivers menu changes by a later message. Notices still waiting from before are flushed
    // here, so the listener counts just what the detaching causes.
    VirodadTest::pumpMessages (50);
    shell.addListener (&menuWatch);
    starve();
    // This second full stretch comes after the slowing already took place, so now the renderer is
    // given up.
    EXPECT_NE (shell.describeRenderer(), "OpenGL");
    VirodadTest::pumpMessages (50);
    // The listener is a local declared after the shell and is destroyed before it. Left
    // registered, the shell would hold a dangling pointer.
    shell.removeListener (&menuWatch);
    EXPECT_GE (menuWatch.changes, 1) << "the menu bar is asked to refresh";
    ASSERT_NE (shell.getToast(), nullptr);
    EXPECT_TRUE (shell.getToast()->getMessage().startsWith ("OpenGL rendering paused for this session"));
    // For the rest of the session, with the preference left as it was.
    shell.applyGpuAcceleration();
    // Applying the setting again must not bring OpenGL back once it was paused, or the same
    // starvation would start over.
    EXPECT_NE (shell.describeRenderer(), "OpenGL");
    EXPECT_FALSE (shell.settingsValues().gpuAcceleration);
    shell.removeFromDesktop();
}

// A project load keeps the message thread busy for as long as it takes; the
// renderer is neither slowed nor given up for that, and the load's stretch
// does not count once it ends.
TEST_F (AppShellFixture, AProjectLoadIsNoStarvationOfTheRenderer)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "OpenGL under AddressSanitizer";
#endif
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    setenv ("VIRODAD_GL_PACING", "yield", 1);
    AppShell shell (engine, devices, {}, {}, {}, false, {}, true, false, 5555, Virodad::GpuStartupOverride::forcedOn, {});
    unsetenv ("VIRODAD_GL_PACING");
    shell.setSize (640, 480);
    shell.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    shell.setVisible (true);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell.isOpenGlAttached(); }, 10000))
        << "no OpenGL context on this display";
    VirodadTest::pumpMessages (300);
    const auto file = home.getChildFile ("long.kelv");
    ASSERT_TRUE (file.replaceWithText (R"({"version": 1, "projectTitle": "Long", "global": {"bpm": 90.0},
      "nextContentId": 5, "nextTrackId": 72,
      "tracks": [{"trackId": 66, "index": 0, "type": 1, "name": "Take", "contentIds": []}], "contents": []})"));

    // Noted now and not assumed to be 0, because the live load reports during the first frames may
    // already have moved it.
    const auto pacing = shell.getYieldMs();
    shell.openProjectFile (file);
    // The load must still be running when openProjectFile() returns. Otherwise the samples below
    // would test ordinary starvation and not the exception made for loads.
    ASSERT_TRUE (shell.getProjectController().isLoading());
    // Two 2.5 s stretches at 80 % busy, as a slow load's would be, checked without pumping.
    for (int i = 0; i < 50; ++i)
        shell.addGuiLoadSample (100.0, 80.0);
    // These 50 samples add up to 5 s, twice the stretch that slows the pacing in the starvation
    // test. During a load they change neither the renderer nor the yield, and no toast appears.
    EXPECT_EQ (shell.describeRenderer(), "OpenGL");
    EXPECT_EQ (shell.getYieldMs(), pacing) << "the pacing was slowed during the load";
    EXPECT_EQ (shell.getToast(), nullptr);

    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !shell.getProjectController().isLoading(); }, 15000));
    // The title proves that the load ended with the project in the store and was not simply given
    // up.
    EXPECT_EQ (shell.getStore().getState().projectTitle, "Long");
    // Just short of a stretch after the load: still nothing.
    for (int i = 0; i < 24; ++i)
        shell.addGuiLoadSample (100.0, 80.0);
    // 24 samples are 2.4 s, under the 2.5 s a stretch takes. If the load's 5 s were still counted,
    // the limit would be well passed by now.
    EXPECT_EQ (shell.describeRenderer(), "OpenGL");
    shell.removeFromDesktop();
}
} // namespace

namespace
{
// Calls the announcing step directly, with a counting callback in place of the real scan. Messages
// are not pumped here, so the shell's own start-up step does not run and the count covers just
// this call.
TEST_F (AppShellFixture, APluginScanRunsInTheBackgroundOnAFirstStartOrAfterAnInterruptedOne)
{
    // One situation at start: what the catalog folder holds, whether test mode is on, and how many
    // scans must be asked for with which resume flag.
    struct Case
    {
        const char* what;
        bool database, interrupted, testMode;
        int expectedStarts;
        bool expectedResume;
    };
    // A missing database asks for a fresh scan, resume false. An interrupted scan asks for one
    // with resume true even though a database exists. A database with no such mark asks for none,
    // and test mode holds back even an interrupted one.
    const Case cases[] = {
        {"first start", false, false, false, 1, false},
        {"database, no interrupted scan", true, false, false, 0, false},
        {"interrupted scan", true, true, false, 1, true},
        {"test mode", false, true, true, 0, false},
    };
    const auto folder = home.getChildFile ("catalog");
    folder.createDirectory();
    // The catalog's folder is set for the whole process. It points into the test's home so that no
    // real database is touched, and is cleared again at the end.
    Virodad::PluginCatalog::setFolder (folder);
    for (const auto& c : cases)
    {
        // The case before may have left its database behind, so it is removed first and written
        // again just where the row wants one.
        Virodad::PluginCatalog::databaseFile().deleteFile();
        if (c.database)
            Virodad::PluginCatalog::databaseFile().replaceWithText ("{\"plugins\": []}");
        Virodad::PluginCatalog::setScanIncomplete (c.interrupted);

        auto shell = makeShell (c.testMode);
        int starts = 0;
        bool resumed = false;
        // The return value tells the shell whether a scan really started, and the toast depends on
        // it. True here means started.
        shell->startBackgroundPluginScan = [&] (bool resume)
        {
            ++starts;
            resumed = resume;
            return true;
        };
        shell->announceBackgroundPluginScan();
        EXPECT_EQ (starts, c.expectedStarts) << c.what;
        EXPECT_EQ (resumed, c.expectedResume) << c.what;
        const bool toast = shell->getToast() != nullptr &&
                           shell->getToast()->getMessage() == "Scanning for VST3 plugins in the background...";
        // The toast and the start go together: it is expected in exactly those rows where one
        // start is expected.
        EXPECT_EQ (toast, c.expectedStarts == 1) << c.what;
    }

    // A scan that did not start (one already ran, or no settings window) is not announced.
    Virodad::PluginCatalog::databaseFile().deleteFile();
    Virodad::PluginCatalog::setScanIncomplete (false);
    auto shell = makeShell (false);
    shell->startBackgroundPluginScan = [] (bool) { return false; };
    shell->announceBackgroundPluginScan();
    EXPECT_EQ (shell->getToast(), nullptr);
    // A callback that is not set counts as a scan that did not start: it must not be called, and
    // nothing is announced.
    shell->startBackgroundPluginScan = nullptr;
    shell->announceBackgroundPluginScan();
    EXPECT_EQ (shell->getToast(), nullptr);
    Virodad::PluginCatalog::setFolder ({});
}
} // namespace

namespace
{
// Setters bring text to its proper spelling, hold numbers in range and pass several preferences on
// to flags that other parts of the program read.
TEST_F (AppShellFixture, PreferenceSettersCanonicaliseClampAndPublish)
{
    auto shell = makeShell();
    // A reference to the live settings, so each check below sees what the setter just stored.
    auto& v = shell->settingsValues();
    struct TextCase
    {
        const char* given;
        const char* laneSize;
        const char* meterMode;
    };
    // Case is ignored but blanks are not: "large" becomes "Large", while " Small " is unknown.
    // Unknown text gives the default and not the value before it, so "vu" after "large" puts the
    // lane size to Medium. The same text goes to both setters, which also shows that neither takes
    // the other's words.
    for (const auto& c : std::initializer_list<TextCase>{{"large", "Large", "LUFS"},
                                                         {"vu", "Medium", "VU"},
                                                         {" Small ", "Medium", "LUFS"},
                                                         {"huge", "Medium", "LUFS"},
                                                         {"rms", "Medium", "RMS"}})
    {
        shell->setAutomationLaneSize (c.given, false);
        shell->setMasterMeterMode (c.given, false);
        EXPECT_EQ (v.automationLaneSize, c.laneSize) << c.given;
        EXPECT_EQ (v.masterMeterMode, c.meterMode) << c.given;
    }
    // The strength is held between 0 and 100: 150 becomes 100, -5 becomes 0, and 42 is kept.
    for (const auto& [given, kept] : std::initializer_list<std::pair<int, int>>{{150, 100}, {-5, 0}, {42, 42}})
    {
        shell->setTrackLaneTintStrength (given, false);
        EXPECT_EQ (v.trackLaneTintStrength, kept);
    }

    shell->setShowBackgroundLogo (false, false);
    shell->setClipEdgeSnap (false, false);
    shell->setKnobValuePopup (true, false);
    EXPECT_FALSE (isBackgroundLogoEnabled()) << "the lanes' watermark follows the preference";
    EXPECT_FALSE (Virodad::clipEdgeSnapEnabled.load());
    // Not touched by this test. It shows that turning edge snapping off leaves automatic
    // crossfades on, as they are separate flags.
    EXPECT_TRUE (Virodad::clipAutoCrossfadeEnabled.load());
    EXPECT_TRUE (MappedKnob::valuePopupEnabled().load());
    // These three flags outlive the shell, so they are put back for the tests that follow.
    shell->setShowBackgroundLogo (true, false);
    shell->setClipEdgeSnap (true, false);
    shell->setKnobValuePopup (false, false);
    EXPECT_TRUE (isBackgroundLogoEnabled());

    // A folder of blanks counts as no choice, and the default under the user's documents is used.
    shell->setProjectsFolder ("  ", false);
    EXPECT_EQ (shell->resolveProjectsFolder(),
               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Projects"));
    const auto mine = home.getChildFile ("My Projects");
    // The blanks around the path must be trimmed, or it would name a different folder.
    shell->setProjectsFolder ("  " + mine.getFullPathName() + " ", false);
    EXPECT_EQ (shell->resolveProjectsFolder(), mine);
}

TEST_F (AppShellFixture, TheMidiRecordOffsetIsClampedAndLoggedWhenSaved)
{
    auto shell = makeShell (false);
    const auto previousLog = Virodad::AppLog::getLogFile();
    const auto logFile = home.getChildFile ("log.txt");
    // Switched after the shell was made, so the file does not hold the lines of its start.
    Virodad::AppLog::setLogFile (logFile);
    // Reads the file anew on each call, so the same helper serves before and after the saving
    // calls.
    const auto timingLines = [&logFile]
    {
        juce::StringArray found;
        for (const auto& line : juce::StringArray::fromLines (logFile.loadFileAsString()))
            if (line.contains ("[MIDI TIMING]"))
                found.add (line);
        return found;
    };
    // 900 is cut to the upper limit of 500. The false applies the value without saving it, so no
    // timing line is written.
    shell->setMidiRecordOffsetMs (900, false);
    EXPECT_EQ (shell->settingsValues().midiRecordOffsetMs, 500);
    EXPECT_TRUE (timingLines().isEmpty());

    // 44.1 kHz before any device: 20 ms are 882 samples, -500 ms are -22050.
    shell->setMidiRecordOffsetMs (20, true);
    // -700 is first raised to the lower limit of -500 and then converted to samples, so the log
    // shows the offset in use and not the one asked for.
    shell->setMidiRecordOffsetMs (-700, true);
    const auto lines = timingLines();
    Virodad::AppLog::setLogFile (previousLog);
    ASSERT_EQ (lines.size(), 2);
    // Compared from the end of the line, since the log puts its own text in front of the message.
    EXPECT_TRUE (lines[0].endsWith ("[MIDI TIMING] recording userOffsetMs=20 effectiveEarlierSamples=882")) << lines[0];
    EXPECT_TRUE (lines[1].endsWith ("userOffsetMs=-500 effectiveEarlierSamples=-22050")) << lines[1];
    // The shell is still alive here, so the value must have been written by the setter itself.
    const auto saved = juce::parseXML (Virodad::settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("midiRecordOffsetMs"), -500);
}

// A lane's size menu: the choice becomes the setting every lane then shows.
TEST_F (AppShellFixture, ALanesSizeMenuChoiceBecomesTheSetting)
{
    auto shell = makeShell();
    using Size = Virodad::AutomationLaneSize;
    for (const auto& [size, name] : {std::pair<Size, const char*>{Size::large, "Large"},
                                     {Size::small, "Small"},
                                     {Size::medium, "Medium"}})
    {
        // The intent goes through the arrangement panel, the way a lane's menu would send it, and
        // not through the shell's setter. Medium comes last, so it is seen as a change from Small
        // and not as a default left in place.
        shell->getArrangementPanel().sendIntent (Virodad::Arrangement::SetAutomationLaneSizeIntent{size});
        EXPECT_EQ (shell->settingsValues().automationLaneSize, name);
    }
}

TEST_F (AppShellFixture, LoadedPreferencesReachTheirHolders)
{
    // Preferences that differ from the defaults, so that each check shows a loaded value. "LARGE"
    // also shows that loading brings text to the same spelling as the setter does.
    Virodad::settingsFile().replaceWithText (
        "<VirodadSettings showBackgroundLogo=\"0\" clipAutoCrossfade=\"0\" automationLaneSize=\"LARGE\"/>");
    auto shell = makeShell();
    EXPECT_FALSE (isBackgroundLogoEnabled());
    EXPECT_FALSE (Virodad::clipAutoCrossfadeEnabled.load());
    EXPECT_EQ (shell->settingsValues().automationLaneSize, "Large");
    // The watermark and crossfade flags belong to the process and would stay off for later tests.
    shell->setShowBackgroundLogo (true, false);
    shell->setClipAutoCrossfade (true, false);
}
} // namespace

namespace
{
TEST_F (AppShellFixture, TheProjectInfoDialogOpensAfterTheCurrentMessage)
{
    auto shell = makeShell();
    int opened = 0;
    // The callback is replaced by a counter, so no window is needed and the test can tell when the
    // opening happens.
    shell->openProjectInfoDialog = [&opened] { ++opened; };
    shell->openProjectInfoDialogForTest();
    // Still 0 right after the request: the opening waits for the message loop, so the event that
    // asked for it can finish first.
    EXPECT_EQ (opened, 0);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return opened == 1; }));

    // A shell gone before the message runs opens nothing.
    shell->openProjectInfoDialogForTest();
    // The request is still queued when the shell goes. When its message runs, it has to notice
    // that the shell is gone and must not touch it.
    shell.reset();
    VirodadTest::pumpMessages (50);
    // Still 1, from the first request. The pumping before this gave the second one its chance to
    // run.
    EXPECT_EQ (opened, 1);
}
} // namespace

// The saved input names a device that does not exist. The start must come through with the
// coalescer running, no port open, and the user's entry still in the settings.
TEST_F (AppShellFixture, MidiInputsFromTheSettingsOpenAfterTheCoalescerWithoutHarmWhenAbsent)
{
    Virodad::settingsFile().replaceWithText (
        "<VirodadSettings><MidiInputs><Input id=\"no-such-device\" name=\"Keys\" enabled=\"1\" port=\"0\"/>"
        "</MidiInputs></VirodadSettings>");
    auto shell = makeShell();
    EXPECT_TRUE (MappedControlHelpers::MidiCCCoalescer::instance().isRunning());
    ASSERT_NE (shell->getMidiController(), nullptr);
    // The controller lists the inputs that are open, while the settings list those that are
    // configured. A device that is absent shows up only in the second.
    EXPECT_TRUE (shell->getMidiController()->snapshotMidiInputEntries().empty());
    ASSERT_EQ (shell->settingsValues().midiInputs.size(), 1u);

    // The configured input is kept for the next start.
    shell.reset();
    const auto saved = juce::parseXML (Virodad::settingsFile());
    ASSERT_NE (saved, nullptr);
    const auto* inputs = saved->getChildByName ("MidiInputs");
    ASSERT_NE (inputs, nullptr);
    ASSERT_NE (inputs->getChildByName ("Input"), nullptr);
    // If the save wrote the open inputs instead of the configured ones, a device unplugged for one
    // session would be forgotten.
    EXPECT_EQ (inputs->getChildByName ("Input")->getStringAttribute ("id"), "no-such-device");
}

namespace
{
TEST_F (AppShellFixture, PacingUsesTheRefreshRateOfTheDisplayThatHoldsTheWindow)
{
    auto shell = makeShell();
    // Without a place on screen there is no display to ask, so 60 Hz is assumed.
    EXPECT_DOUBLE_EQ (shell->currentDisplayRefreshRate(), 60.0); // not on screen yet
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    shell->setBounds (40, 40, 640, 480);
    shell->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    shell->setVisible (true);
    VirodadTest::pumpMessages (50);
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect (shell->getScreenBounds());
    ASSERT_NE (display, nullptr);
    // JUCE gives the rate as an optional value. When it is absent, or not above 1 Hz, the shell is
    // expected to fall back to 60 so that pacing never works from a useless number.
    const auto reported = display->verticalFrequencyHz;
    if (reported.has_value() && *reported > 1.0)
        EXPECT_DOUBLE_EQ (shell->currentDisplayRefreshRate(), *reported);
    else
        EXPECT_DOUBLE_EQ (shell->currentDisplayRefreshRate(), 60.0);
    shell->removeFromDesktop();
}
} // namespace

namespace
{
// Top-level dialog windows with this title, shown or not.
std::vector<juce::DialogWindow*> dialogsTitled (const juce::String& title)
{
    // The cast drops top-level windows of other kinds, such as plain document windows that might
    // carry the same title.
    std::vector<juce::DialogWindow*> found;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (w->getName() == title)
                found.push_back (w);
    return found;
}

// Follows the real start-up step through to its end: the shell posts it while being made, and
// pumping messages runs it. The catalog, the settings window, the toasts and the store are then
// checked for each kind of start.
TEST_F (AppShellFixture, TheStartUpStepScansInTheBackgroundOnAFirstStartOrAfterAnInterruptedScan)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    const auto catalog = home.getChildFile ("catalog");
    catalog.createDirectory();
    Virodad::PluginCatalog::setFolder (catalog);
    const auto ownFolder = home.getChildFile ("my-plugins").getFullPathName();
    struct Case
    {
        const char* what;
        bool database, interrupted, testMode;
        bool scans, keepsListedFolders;
    };
    const Case cases[] = {
        {"first start", false, false, false, true, false},
        {"interrupted scan", true, true, false, true, true},
        {"normal start", true, false, false, false, false},
        {"test mode", false, false, true, false, false},
    };
    for (const auto& c : cases)
    {
        // Written again for each round, since the shell of the round before saved its own settings
        // over the file at its end.
        Virodad::settingsFile().replaceWithText ("<VirodadSettings><PluginPaths><Path>" + ownFolder
                                                 + "</Path></PluginPaths></VirodadSettings>");
        Virodad::PluginCatalog::databaseFile().deleteFile();
        if (c.database)
            Virodad::PluginCatalog::databaseFile().replaceWithText ("{\"plugins\": []}");
        Virodad::PluginCatalog::setScanIncomplete (c.interrupted);

        auto shell = makeShell (c.testMode);
        // The window the scan would make, made first so it scans with the stand-in scanner.
        auto* controller = shell->getSettingsDialogs();
        ASSERT_NE (controller, nullptr);
        // This folder is put into the dialog and differs from the one in the settings. Whether it
        // is still listed afterwards tells a resumed scan from a fresh one.
        const auto listedByHand = home.getChildFile ("listed-by-hand").getFullPathName();
        // One file for a scan of the user's folders to examine (the stand-in reports it unusable).
        juce::File (listedByHand).getChildFile ("garbage.clap").create();
        // The window is made early only for rows that scan. Making it in the others would spoil
        // their check that no window came into being.
        if (c.scans)
        {
            auto* dialog = controller->ensurePluginSettingsWindow (false);
            dialog->setScannerFile (juce::File (VIRODAD_SCANNER_STANDIN));
            dialog->searchPaths = {listedByHand};
        }
        EXPECT_EQ (shell->getToast(), nullptr) << c.what; // not before the current message is done
        // Runs the step the shell posted to itself. The scanner and the folders had to be in place
        // before this point.
        VirodadTest::pumpMessages (50);

        auto* window = controller->getPluginSettingsWindow();
        if (!c.scans)
        {
            EXPECT_EQ (window, nullptr) << c.what;
            EXPECT_EQ (shell->getToast(), nullptr) << c.what;
            // Nothing more happens in a row without a scan. Leaving the round also destroys its
            // shell before the next one changes the files.
            continue;
        }
        ASSERT_NE (window, nullptr) << c.what;
        EXPECT_FALSE (window->isVisible()) << c.what;
        ASSERT_NE (shell->getToast(), nullptr) << c.what;
        // Either text is right, because a short scan may already have ended during the 50 ms of
        // pumping.
        EXPECT_TRUE (shell->getToast()->getMessage() == "Scanning for VST3 plugins in the background..."
                     || shell->getToast()->getMessage().startsWith ("Plugin scan complete: "))
            << c.what << ": " << shell->getToast()->getMessage();
        // A fresh scan searches the default folders; a resumed one keeps the user's.
        EXPECT_EQ (window->getDialog()->searchPaths.contains (listedByHand), c.keepsListedFolders) << c.what;
        // Exactly one of the two holds. A fresh scan has the default folder and not the listed
        // one, giving true != false; a resumed scan has the listed one and not the default, giving
        // false != true.
        EXPECT_TRUE (window->getDialog()->searchPaths.contains ("/usr/lib/vst3") != c.keepsListedFolders) << c.what;
        // The hidden window reports its end in a toast.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !window->getDialog()->isScanning(); }, 10000));
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
            [&] { return shell->getToast()->getMessage().startsWith ("Plugin scan complete: "); }))
            << shell->getToast()->getMessage();
        // Every scan ends by reporting the folders, also one with nothing to examine (the first start
        // here), and the shell's own end of the scan follows on a later message than the toast.
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil (
            [&] { return shell->getStore().getState().project.lastPluginScanTime > 0; }, 3000))
            << c.what << ": the store never heard of the scan's end";
        // The end of the scan is recorded in the store but is no edit by the user, so undo must
        // not step back over it.
        EXPECT_EQ (shell->getStore().getUndoCount(), 0u) << c.what << ": no undo entry for it";
    }
    Virodad::PluginCatalog::setScanIncomplete (false);
    Virodad::PluginCatalog::setFolder ({});
}

TEST_F (AppShellFixture, ProjectInfoOpensModalWithTheFocusInTheTitleAndOkClosesIt)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    // The dialog works on this store and not on the shell's own. It is declared before the shell
    // so that it outlives it.
    VirodadStore::StateStore store;
    auto shell = makeShell();
    shell->setProjectInfoStore (store);
    // The safe pointer turns null when the window is deleted, which is how the test sees below
    // that OK closed it. A plain pointer would dangle.
    juce::Component::SafePointer<juce::DialogWindow> window (shell->showProjectInfoDialog());
    ASSERT_NE (window.getComponent(), nullptr);
    EXPECT_EQ (window->getName(), "Project Info");
    EXPECT_TRUE (window->isCurrentlyModal());
    auto* form = dynamic_cast<ProjectInfoContentComponent*> (window->getContentComponent());
    ASSERT_NE (form, nullptr);
    // Tests in other processes share the display and may hold its focus; the
    // title must have it whenever this window does.
    const bool focused = VirodadTest::pumpMessagesUntil ([&] { return form->titleEditor().hasKeyboardFocus (true); });
    if (!focused)
    {
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        EXPECT_FALSE (peer->isFocused()) << "the window has the focus but the title field does not";
    }
    form->titleEditor().setText ("Opened");
    // triggerClick() posts the click and returns, so neither the close nor the new title may be
    // expected before messages are pumped.
    form->okButton().triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return window == nullptr; }));
    // Checked after the window has gone, so the title typed into the form must have reached the
    // store by way of OK.
    EXPECT_EQ (store.getState().projectTitle, "Opened");
}
// Takes the shell's own route to the dialog, the posted request, and checks that the window is
// modal and held in the shell's list of open dialogs.
TEST_F (AppShellFixture, OpenProjectInfoShowsTheFormOverTheStoresProject)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    VirodadStore::StateStore store;
    auto shell = makeShell();
    shell->setProjectInfoStore (store);
    shell->openProjectInfoDialogForTest();
    // The request is only queued so far; the window must not appear before messages run.
    EXPECT_TRUE (dialogsTitled ("Project Info").empty());
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return dialogsTitled ("Project Info").size() == 1; }));
    auto* window = dialogsTitled ("Project Info").front();
    EXPECT_TRUE (window->isCurrentlyModal());
    const auto& open = shell->getOpenDialogWindows();
    EXPECT_TRUE (std::any_of (open.begin(), open.end(), [window] (const auto& w) { return w.get() == window; }))
        << "kept with the shell's other dialogs";
    // The button is found by its component ID among the form's direct children, so the test does
    // not depend on the form's class.
    juce::TextButton* ok = nullptr;
    for (auto* child : window->getContentComponent()->getChildren())
        if (child->getComponentID() == "OKButton")
            ok = dynamic_cast<juce::TextButton*> (child);
    ASSERT_NE (ok, nullptr);
    ok->triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return dialogsTitled ("Project Info").empty(); }));
}
} // namespace

namespace
{
// The shell's own paint: its background band under the title bar, one
// counted and timed frame per paint.
TEST_F (AppShellFixture, PaintsItsBackgroundAndCountsTheFrame)
{
    // The result is not needed: the snapshot below paints into an image and works without a window
    // on screen.
    VirodadTest::prepareDesktopForWindows();
    auto shell = makeShell();
    shell->setSize (900, 500);
    // This counter is shared by the whole process and earlier tests may have raised it, so the
    // difference is checked and not the value. The shell's own count starts with the shell and
    // must be exactly 1.
    const auto framesBefore = Virodad::GuiLoadMonitor::paintFramesTotal.load();
    const auto shot = shell->createComponentSnapshot (shell->getLocalBounds());
    EXPECT_EQ (shell->getPaintCount(), 1);
    EXPECT_EQ (Virodad::GuiLoadMonitor::paintFramesTotal.load(), framesBefore + 1);
    // The picture is saved for a person to look at, and only when the variable names a folder.
    if (const auto* dir = std::getenv ("VIRODAD_SCREENSHOT_DIR"))
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("shell_background.png"));
        // JUCE opens an existing file for appending. Going to the start and cutting the rest off
        // replaces an earlier picture and does not add to it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
}
} // namespace

namespace
{
// The load monitor's samples move the frame divider while the shell lives; its end puts it back.
TEST_F (AppShellFixture, HeavyPaintingThinsTheClockAndTheShellsEndRestoresIt)
{
    auto shell = makeShell();
    EXPECT_EQ (Virodad::animationDivider.load(), 1);
    // Three samples close one window. Above 70 % the divider doubles, 1 to 2 here and 2 to 4 at
    // the end; above 55 % it goes up by one, 2 to 3; light painting takes one off, 3 to 2.
    for (int i = 0; i < 3; ++i)
        shell->addGuiLoadSample (100.0, 80.0); // one 300 ms window above 70 %
    EXPECT_EQ (Virodad::animationDivider.load(), 2);
    for (int i = 0; i < 3; ++i)
        shell->addGuiLoadSample (100.0, 60.0); // above 55 %
    EXPECT_EQ (Virodad::animationDivider.load(), 3);
    for (int i = 0; i < 3; ++i)
        shell->addGuiLoadSample (100.0, 10.0);
    EXPECT_EQ (Virodad::animationDivider.load(), 2);
    for (int i = 0; i < 3; ++i)
        shell->addGuiLoadSample (100.0, 80.0);
    EXPECT_EQ (Virodad::animationDivider.load(), 4);
    shell.reset();
    // The divider is shared by the process. Left at 4, it would keep animations thinned for a
    // shell made later.
    EXPECT_EQ (Virodad::animationDivider.load(), 1);
}

// The keyboard settings pop-up's rows set the typing piano through the menu's items.
TEST_F (AppShellFixture, TheKeyboardSettingsPopupSetsTheTypingPiano)
{
    auto shell = makeShell();
    auto popup = shell->makeKeyboardSettingsPopup();
    auto& piano = shell->getTypingPiano();
    // The same item id means something else in each row: 6 stands for octave 5, transpose -7 and
    // velocity 60. The synchronous notification runs the handlers before the call returns, so the
    // piano can be checked without pumping.
    popup->getBox (Virodad::KbSetting::octave).setSelectedId (6, juce::sendNotificationSync);
    popup->getBox (Virodad::KbSetting::transpose).setSelectedId (6, juce::sendNotificationSync);
    popup->getBox (Virodad::KbSetting::velocity).setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (piano.getOctave(), 5);
    EXPECT_EQ (piano.getTranspose(), -7);
    EXPECT_EQ (piano.getVelocity(), 60);
    // Opened again, it starts from the piano's values.
    auto again = shell->makeKeyboardSettingsPopup();
    EXPECT_EQ (again->getBox (Virodad::KbSetting::octave).getText(), "5");
    EXPECT_EQ (again->getBox (Virodad::KbSetting::transpose).getText(), "-7");
    // A pop-up outliving the shell does nothing.
    shell.reset();
    // There is nothing to compare afterwards. The check is that the handler notices the shell is
    // gone and returns without using it.
    again->getBox (Virodad::KbSetting::velocity).setSelectedId (10, juce::sendNotificationSync);
}
} // namespace

namespace
{
// A language whose script needs faces of its own draws the interface with the
// first such face installed (or the bundled one); back in English the faces go.
TEST_F (AppShellFixture, AKoreanInterfaceDrawsWithAFaceOfItsScript)
{
    auto shell = makeShell();
    auto* look = dynamic_cast<CustomLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE (look, nullptr);
    // Noted before the language changes, so the end of the test can show that exactly this face is
    // back.
    const auto englishFace = look->getUiFaceName();
    // A reference to the shared cache, so the checks below see the changes each setLanguage() call
    // makes.
    const auto& cache = Virodad::typographyFontCache();

    shell->setLanguage ("Korean");
    EXPECT_EQ (cache.script, "korean");
    // Which face is used depends on the machine: an installed one is known by name, and the
    // bundled one by its typeface. The test accepts either but then requires the interface to draw
    // with that very face.
    const auto koreanFace = cache.overrideFaceName.isNotEmpty()
                                ? cache.overrideFaceName
                                : (cache.scriptTypeface != nullptr ? cache.scriptTypeface->getName() : juce::String());
    ASSERT_TRUE (koreanFace.isNotEmpty()) << "neither an installed Korean face nor the bundled subset";
    EXPECT_EQ (look->getUiFaceName(), koreanFace);
    EXPECT_NE (koreanFace, englishFace);

    // Goes from one script to another without English between, so the first script's choice must
    // be replaced and not kept.
    shell->setLanguage ("ChineseSimplified");
    EXPECT_EQ (cache.script, "chinese");
    shell->setLanguage ("English");
    // Both the name and the typeface must be cleared, as either one left behind would keep the
    // interface in the other script's face.
    EXPECT_TRUE (cache.overrideFaceName.isEmpty());
    EXPECT_EQ (cache.scriptTypeface, nullptr);
    EXPECT_EQ (look->getUiFaceName(), englishFace);
}

// The theme is read at start and when the user picks one; the running window
// does not keep reading the picked file while it is edited on disk.
TEST_F (AppShellFixture, APickedThemeFileEditedOnDiskWaitsForTheNextStart)
{
    ThemePalette::resetToDefaultsForTesting();
    auto shell = makeShell();
    auto& watcher = shell->getThemeWatcher();
    const auto folder = home.getChildFile ("exe");
    folder.createDirectory();
    // The watcher writes active_theme.txt into this folder, so it is moved into the test's home
    // before a theme is picked.
    watcher.setExecutableFolder (folder);
    const auto theme = folder.getChildFile ("Themes").getChildFile ("Mine.json");
    theme.getParentDirectory().createDirectory();
    theme.replaceWithText (R"({"colors": {"accent": {"primary": {"rgb": "#102030"}}}})");
    watcher.selectThemeFile (theme);
    // The colour proves that picking the file read it at once. The later check for no change would
    // mean little without it.
    ASSERT_EQ (ThemePalette::instance().accent.primary, juce::Colour (0xff102030));
    EXPECT_EQ (folder.getChildFile ("active_theme.txt").loadFileAsString(), theme.getFullPathName());

    theme.replaceWithText (R"({"colors": {"accent": {"primary": {"rgb": "#405060"}}}} )");
    // The time is set 5 s ahead so that the edit would be plain to anything comparing modification
    // times, even on a file system with coarse ones.
    theme.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    // Long enough for a repeated check of the file to have run, had one been left going.
    VirodadTest::pumpMessages (2500);
    EXPECT_EQ (ThemePalette::instance().accent.primary, juce::Colour (0xff102030));
    shell.reset();
    // The palette is shared by the process and would carry the test's accent into the tests that
    // follow.
    ThemePalette::resetToDefaultsForTesting();
}

// A theme file loaded again (the watcher saw it change) leaves the user's accent colours on top.
// The title bar's menu bar and its menus: the bar on the dark window
// background, an item under the mouse lit with the accent at a quarter and
// its text white, others grey; a menu item with a tab keeps at least 22 px
// and grows by its height for the shortcut.
TEST_F (AppShellFixture, TheTitleBarsMenusDrawWithTheirOwnLook)
{
    ThemePalette::resetToDefaultsForTesting();
    auto shell = makeShell();
    auto* titleBar = shell->getTitleBar();
    ASSERT_NE (titleBar, nullptr);
    auto& bar = titleBar->getMenuBar();
    auto& look = bar.getLookAndFeel();
    const auto& palette = ThemePalette::instance();

    // The look draws into an image, so the colours can be read pixel by pixel without a window or
    // a real mouse.
    juce::Image image (juce::Image::ARGB, 120, 24, true);
    {
        juce::Graphics g (image);
        look.drawMenuBarBackground (g, 120, 24, false, bar);
        // The first of the three flags says that the mouse is over this item; the menu is not
        // open. The item is 60 wide in a 120 wide image, so the right half keeps the bar's plain
        // background.
        look.drawMenuBarItem (g, 60, 24, 0, "File", true, false, false, bar);
    }
    EXPECT_EQ (image.getPixelAt (100, 12), palette.app.pluginWindow.background);
    const auto lit = palette.app.pluginWindow.background.overlaidWith (palette.accent.primary.withAlpha (0.25f));
    // A point in the item's corner, clear of the text, where just the highlight over the
    // background shows. The tolerance of 2 allows for rounding in the blend.
    const auto got = image.getPixelAt (2, 2);
    EXPECT_NEAR (got.getRed(), lit.getRed(), 2);
    EXPECT_NEAR (got.getGreen(), lit.getGreen(), 2);
    EXPECT_NEAR (got.getBlue(), lit.getBlue(), 2);
    // Glyph edges are smoothed and their place depends on the font, so the brightest pixel in the
    // text's area is sought and no fixed one is read.
    int brightest = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 8; x < 52; ++x)
            brightest = std::max (brightest, (int) image.getPixelAt (x, y).getGreen());
    EXPECT_GE (brightest, 250) << "the hovered item's text is white";

    int w = 0, h = 0, plainW = 0, plainH = 0;
    look.getIdealPopupMenuItemSize ("Save\tCtrl+S", false, 14, w, h);
    look.getIdealPopupMenuItemSize ("Save", false, 14, plainW, plainH);
    // A height of 14 was asked for, so 22 shows that the look keeps its own minimum, with or
    // without a shortcut after a tab.
    EXPECT_GE (h, 22);
    EXPECT_GE (plainH, 22);
    shell.reset();
    ThemePalette::resetToDefaultsForTesting();
}

TEST_F (AppShellFixture, AReloadedThemeKeepsTheUsersAccentColours)
{
    ThemePalette::resetToDefaultsForTesting();
    // Its destructor deletes the file, so it must stay in scope as long as the theme is read.
    juce::TemporaryFile themeName (".json");
    const auto theme = themeName.getFile();
    theme.replaceWithText (R"({"colors": {"accent": {"primary": {"rgb": "#102030"}}}})");
    auto shell = makeShell();
    // Starting to watch also loads the file at once, as the next check shows, so no waiting is
    // needed.
    shell->getThemeWatcher().startWatching (theme, shell.get(), 500);
    EXPECT_EQ (ThemePalette::instance().accent.primary, juce::Colour (0xff102030)) << "no overrides: the theme's own";
    shell->setThemeColour (0, juce::Colour (0xffaa0000));
    EXPECT_EQ (ThemePalette::instance().accent.primary, juce::Colour (0xffaa0000));
    // Watching the same file again reads it again. It still says #102030, so the accent stays at
    // the user's colour only if the override is put back on top after loading.
    shell->getThemeWatcher().startWatching (theme, shell.get(), 500);
    EXPECT_EQ (ThemePalette::instance().accent.primary, juce::Colour (0xffaa0000));

    // The title bar's menus take colours of their own, kept over the reload.
    auto* titleBar = shell->getTitleBar();
    ASSERT_NE (titleBar, nullptr);
    const auto& menuLook = titleBar->getMenuLookAndFeel();
    // Compared by address: the bar must use this very object and not another look with equal
    // colours.
    EXPECT_EQ (&titleBar->getMenuBar().getLookAndFeel(), &menuLook) << "the menus the bar opens draw with it";
    EXPECT_EQ (menuLook.findColour (juce::PopupMenu::backgroundColourId), ThemePalette::instance().app.pluginWindow.background);
    EXPECT_EQ (menuLook.findColour (juce::PopupMenu::textColourId), juce::Colour (0xff888888));
    // The title bar lights an item with the accent at a quarter of its strength, while the shell's
    // other menus, checked below, use the same accent in full.
    EXPECT_EQ (menuLook.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xffaa0000).withAlpha (0.25f));
    EXPECT_EQ (menuLook.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colours::white);
    EXPECT_EQ (shell->getLookAndFeel().findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xffaa0000))
        << "the shell's other menus keep the palette's";
    EXPECT_NE (dynamic_cast<const TitleBarMenuLookAndFeel*> (&menuLook), nullptr) << "the title bar's own menu look";
    shell.reset();
    ThemePalette::resetToDefaultsForTesting();
}
} // namespace

// The lobby is a window the View menu opens: shown, its view asks the lobby
// for the catalog; closed, the window hides and the lobby lets the view go;
// where the user left it is where it opens in the next session.
TEST_F (AppShellFixture, TheLobbyOpensFromTheViewMenuAndClosesToAHiddenWindow)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    // A closed port on this computer: the catalog request fails at once.
    ::setenv ("TAVLUNE_CLOUD_BASE_URL", "http://127.0.0.1:9", 1);
    {
        // This shell lives in a block of its own, because its end saves where the lobby window
        // was. The second shell can then read that place.
        auto shell = makeShell();
        const auto view = shell->getMenuForIndex (2, "View");
        bool listed = false;
        for (juce::PopupMenu::MenuItemIterator it (view); it.next();)
            listed = listed || it.getItem().text.startsWith ("Lobby...");
        // The check is for absence: neither the View menu nor the main commands hold a lobby
        // entry, so the test opens it by calling showLobby().
        EXPECT_FALSE (listed) << "the main window offers no lobby";
        EXPECT_FALSE (shell->getMainCommands().contains ("view.lobby"));

        EXPECT_EQ (shell->getLobbyWindow(), nullptr) << "no lobby until asked for";
        shell->showLobby();
        ASSERT_NE (shell->getLobbyWindow(), nullptr);
        EXPECT_TRUE (shell->getLobbyWindow()->isVisible());
        ASSERT_NE (shell->getLobbyView(), nullptr);
        EXPECT_TRUE (shell->getLobbyView()->isShowing());
        // Showing asked for the catalog at once; it fails here, and the view stops waiting.
        EXPECT_TRUE (shell->getLobbyView()->getState().isCatalogLoading());
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !shell->getLobbyView()->getState().isCatalogLoading(); }, 8000));
        shell->closeLobby();
        // The window object stays after closing and is merely hidden, so the pointer is still
        // valid and the next showLobby() can show it again.
        EXPECT_FALSE (shell->getLobbyWindow()->isVisible());
        shell->showLobby();
        EXPECT_TRUE (shell->getLobbyWindow()->isVisible()) << "opened again";

        // Moved and resized by the user, the window is found there next time.
        juce::Component* lobby = nullptr;
        // getLobbyWindow() gives a pointer to const, which cannot be moved. The desktop's list
        // gives the same component for writing.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (juce::Desktop::getInstance().getComponent (i) == shell->getLobbyWindow())
                lobby = juce::Desktop::getInstance().getComponent (i);
        ASSERT_NE (lobby, nullptr);
        lobby->setBounds (137, 121, 900, 610);
        VirodadTest::pumpMessages (5);
    }
    {
        auto shell = makeShell();
        shell->showLobby();
        ASSERT_NE (shell->getLobbyWindow(), nullptr);
        // Position and size must both come back. They can only have come through the settings, as
        // the first shell and its window are gone.
        EXPECT_EQ (shell->getLobbyWindow()->getBounds(), juce::Rectangle<int> (137, 121, 900, 610));
    }
    ::unsetenv ("TAVLUNE_CLOUD_BASE_URL");
}

namespace
{
// The lobby channel as the test speaks for the server: what the program sends
// is kept, and the test delivers the server's events through the message loop.
struct ScriptedLobbySocket : VirodadCollab::CollabSocket
{
    // Keeps the callbacks the shell handed over. Calling them is how the test speaks as the
    // server, for instance events.text(...) for an arriving message.
    explicit ScriptedLobbySocket (Events e) : events (std::move (e)) {}
    void start() override { running = true; }
    void stop (int) override { running = false; }
    bool isRunning() const override { return running; }
    void sendText (const juce::String& text) override { sent.add (text); }
    Events events;
    bool running = false;
    juce::StringArray sent;
};

juce::TextEditor* findTextEditor (juce::Component& root, const juce::String& id)
{
    // The search goes down into the children. A component with the right ID that is not a text
    // editor gives null for its branch, and the search continues with its siblings.
    if (root.getComponentID() == id)
        return dynamic_cast<juce::TextEditor*> (&root);
    for (auto* child : root.getChildren())
        if (auto* found = findTextEditor (*child, id))
            return found;
    return nullptr;
}
} // namespace

// Signed in, the lobby's chat has an entry box: a line typed there goes out on
// the lobby channel, shows at once as the user's own, and the server's echo
// gives it its id instead of a second copy.
TEST_F (AppShellFixture, ALineTypedInTheLobbyChatIsSentAndConfirmed)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    ::setenv ("TAVLUNE_CLOUD_BASE_URL", "http://127.0.0.1:9", 1);
    {
        auto shell = makeShell();
        // The shell owns the socket; this pointer is just for looking in, and is used only while
        // the lobby's channel is open.
        ScriptedLobbySocket* socket = nullptr;
        // The factory must be set before the lobby is shown, since showing it while signed in is
        // what makes the socket.
        shell->collabSocketFactory = [&socket] (const juce::String&, int, VirodadCollab::CollabSocket::Events events)
        {
            auto made = std::make_unique<ScriptedLobbySocket> (std::move (events));
            // Taken before the move, after which the local pointer is empty.
            socket = made.get();
            return std::unique_ptr<VirodadCollab::CollabSocket> (std::move (made));
        };
        // Signs in through the control command, with no server asked. Without a session the lobby
        // would not open its channel.
        ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand (
            "cloud.setSessionToken", juce::JSON::parse (R"({"token": "lobby-7", "email": "pat@example.org"})"))["ok"]));
        shell->showLobby();
        ASSERT_NE (socket, nullptr) << "signed in, the lobby opens its channel";
        auto* window = const_cast<juce::Component*> (shell->getLobbyWindow());
        auto* entry = findTextEditor (*window, "lobbyChatEntry");
        ASSERT_NE (entry, nullptr);
        EXPECT_TRUE (entry->isShowing());

        socket->events.connected();
        // The welcome tells the lobby who the user is. The nick given here becomes the author
        // shown on a line before the server has confirmed it.
        socket->events.text (R"({"t":"welcome","userId":"u-pat","nick":"Pat","isAdmin":false,"online":[]})");
        // Connecting may itself have sent something, so the count is taken now and the test waits
        // for it to grow.
        const auto sentAtStart = socket->sent.size();
        entry->setText ("  hello lobby ");
        entry->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The editor posts its Return to itself.
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return socket->sent.size() > sentAtStart; }));
        const auto line = juce::JSON::parse (socket->sent[socket->sent.size() - 1]);
        EXPECT_EQ (line["t"].toString(), "chat");
        EXPECT_EQ (line["text"].toString(), "hello lobby") << "trimmed";
        EXPECT_TRUE (entry->isEmpty());
        // A reference to the live list, so the checks after the echo see the updated entry.
        const auto& chat = shell->getLobbyView()->getState().getChat();
        ASSERT_EQ (chat.size(), 1u);
        EXPECT_TRUE (chat[0].mine);
        EXPECT_EQ (chat[0].author, "Pat");
        // 0 marks a line the server has not confirmed yet. The echo below replaces it with 41.
        EXPECT_EQ (chat[0].messageId, 0);
        ASSERT_EQ (shell->getLobbyView()->getChatList().getMessages().size(), 1u);

        socket->events.text (R"({"t":"chat","id":41,"userId":"u-pat","author":"Pat","text":"hello lobby"})");
        // The echo carries the same user and text as the waiting line, so it is matched to that
        // line. Adding it as new would show the message twice.
        ASSERT_EQ (chat.size(), 1u);
        EXPECT_EQ (chat[0].messageId, 41);
        EXPECT_TRUE (chat[0].mayEdit);
        EXPECT_EQ (shell->getLobbyView()->getChatList().getMessages().size(), 1u);

        // blank lines and a lost channel send nothing and keep what was typed
        const auto sentBefore = socket->sent.size();
        // After trimming nothing is left, so Return must not send an empty message.
        entry->setText ("   ");
        entry->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        VirodadTest::pumpMessages (5); // the editor posts its Return to itself
        socket->events.disconnected();
        entry->setText ("anyone?");
        entry->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        VirodadTest::pumpMessages (5); // the editor posts its Return to itself
        EXPECT_EQ (socket->sent.size(), sentBefore);
        // The channel was down when Return was pressed. The box is cleared only once a line goes
        // out, so the user can send it again after reconnecting.
        EXPECT_EQ (entry->getText(), "anyone?");
        EXPECT_EQ (chat.size(), 1u);

        shell->closeLobby();
    }
    ::unsetenv ("TAVLUNE_CLOUD_BASE_URL");
}

// The projects root setting is never blank: blank stands for the default root,
// stored as its full path.
TEST_F (AppShellFixture, ABlankProjectsFolderIsStoredAsTheDefaultRootsFullPath)
{
    auto shell = makeShell (false);
    const auto defaultRoot =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Virodad/Projects");
    for (const juce::String blank : {"", "   "})
    {
        shell->setProjectsFolder (blank, false);
        // The stored setting itself must hold the full path, so the settings show a real folder
        // and not an empty field.
        EXPECT_EQ (shell->settingsValues().projectsFolder, defaultRoot.getFullPathName()) << "[" << blank << "]";
    }
    shell->setProjectsFolder ("  /music/projects ", false);
    // Trimmed and then stored as given; the folder is not created or required to exist.
    EXPECT_EQ (shell->settingsValues().projectsFolder, "/music/projects");
}

// A new storage starts with no project samples: the browser's list empties with it.
TEST_F (AppShellFixture, ANewProjectStorageEmptiesTheBrowsersProjectSamples)
{
    auto shell = makeShell (false);
    const auto wav = home.getChildFile ("hit.wav");
    {
        // 4800 samples at 48 kHz make a tenth of a second of mono sound, silent but for one
        // sample, which is enough for a valid file.
        juce::AudioBuffer<float> audio (1, 4800);
        audio.clear();
        audio.setSample (0, 10, 0.5f);
        juce::WavAudioFormat format;
        // The writer takes over the output stream and deletes it. Both end with this block, which
        // completes the WAV header before the file is registered below.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    shell->getProjectSampleFiles().registerProjectSampleFile (wav);
    const auto samples = shell->getBrowserPanel().getProjectSamplesModel();
    ASSERT_NE (samples, nullptr);
    ASSERT_EQ (samples->samples.size(), 1u);
    const auto before = shell->getSamplesFolder();

    shell->resetProjectStorage();
    // The folder must be a different one. Emptying the old one in place would take files away from
    // the project that was just left.
    EXPECT_NE (shell->getSamplesFolder(), before) << "a new storage folder";
    EXPECT_TRUE (shell->getSamplesFolder().isDirectory());
    // The model is asked for again, because the reset may have put a new one in place of the one
    // held above.
    EXPECT_TRUE (shell->getBrowserPanel().getProjectSamplesModel()->samples.empty());
}
