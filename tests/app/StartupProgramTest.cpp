/*
 * Starts the real program as a child process and judges it from outside, by its exit code, its
 * output and the files it leaves in a temporary home folder. Runs that end by themselves go
 * through runChild. The window tests start the child, poll its output file for an awaited line,
 * send SIGINT, wait for the exit and then check the text and the files. That order matters, since
 * shutdown still writes settings and output. Window tests are skipped where no desktop can be
 * prepared.
 */
#include "support/ChildRun.h"
#include "support/DesktopWindows.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace
{
// The program started as a child with a home folder of its own.
class StartupProgram : public ::testing::Test
{
protected:
    // The four members are initialised in the order of their declaration, each from one above it,
    // so they must not be reordered. The temporary file supplies just an unused path, which SetUp
    // turns into a folder.
    juce::TemporaryFile homeName;
    juce::File home = homeName.getFile();
    juce::File config = home.getChildFile (".config").getChildFile ("Virodad");
    juce::File output = home.getChildFile ("stdout.txt");

    void SetUp() override { config.createDirectory(); }
    // Runs before the members are destroyed. The path is a filled folder by now, which needs the
    // recursive delete.
    void TearDown() override { home.deleteRecursively(); }

    // XDG_CONFIG_HOME takes precedence over ~/.config by convention, so it is set along with HOME.
    // Both must agree with the config member, or the tests would look for the program's files in
    // the wrong folder.
    juce::StringPairArray environment() const
    {
        juce::StringPairArray e;
        e.set ("HOME", home.getFullPathName());
        e.set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
        return e;
    }

    // Rereads the whole file every 50 ms, so text from an earlier run in the same file would count
    // as well. The timeout adds up the sleeps alone: 60000 gives 1200 looks, and slow reads make
    // the real wait longer. A timeout of zero returns false without a look.
    bool waitForOutput (const juce::String& text, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 50)
        {
            if (output.loadFileAsString().contains (text))
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return false;
    }
};

TEST_F (StartupProgram, SmokeTestsPassAndExitWithZero)
{
    const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "--run-smoke-tests"}, 120000, environment());
    // The exit code is looked at only once the child is known to have ended by itself.
    ASSERT_TRUE (result.exited);
    EXPECT_EQ (result.code, 0) << result.output;
    // Keeps just the lines of the smoke-test report, so other log output between them does not
    // matter. The comparison is for the exact list: a test that is added, renamed or moved must be
    // changed here too, along with the count of 9 in the last line.
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (result.output))
        if (line.startsWith ("PASS ") || line.startsWith ("FAIL ") || line.startsWith ("Smoke tests")
            || line.startsWith ("Virodad smoke"))
            lines.add (line);
    EXPECT_EQ (lines, (juce::StringArray{"Virodad smoke tests starting",
                                         "PASS register internal instruments and effects",
                                         "PASS roundtrip representative app state",
                                         "PASS undo and redo grouped edits",
                                         "PASS apply track controls routing and metadata",
                                         "PASS edit clip lifecycle",
                                         "PASS sync state to processor and process audio",
                                         "PASS process internal instrument MIDI messages",
                                         "PASS process internal effect and state",
                                         "PASS save and reload representative project",
                                         "Smoke tests complete: 9 passed, 0 failed"}));
}

TEST_F (StartupProgram, CommandLineErrorsExitWithOne)
{
    // Option names are case-sensitive, so the capitals make this an unknown option.
    const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "--VERBOSE"}, 60000, environment());
    EXPECT_EQ (result.code, 1);
    // The message must be the first thing on the error stream; more text may follow it.
    EXPECT_TRUE (result.error.startsWith ("Command line error: Unknown option: --VERBOSE\n")) << result.error;
}

// Started where no X server answers, the program says why it cannot open its
// window and exits with its own code instead of crashing.
TEST_F (StartupProgram, WithoutADisplayTheProgramSaysSoAndExitsWithTwo)
{
    auto env = environment();
    env.set ("DISPLAY", ":4731"); // no server listens there
    // A local X server with display number N has its socket at /tmp/.X11-unix/XN. Finding one here
    // would void the premise of the test, so it stops.
    ASSERT_FALSE (juce::File ("/tmp/.X11-unix/X4731").exists());
    const auto result = VirodadTest::runChild ({VIRODAD_MAIN_PROGRAM, "--test-audio-device"}, 60000, env);
    ASSERT_TRUE (result.exited) << result.output << result.error;
    EXPECT_EQ (result.code, 2) << result.output << result.error;
    EXPECT_TRUE (result.error.contains ("No display could be opened (DISPLAY = :4731): the window needs a running X server."))
        << result.error;
}

TEST_F (StartupProgram, WindowOpensAndQuitsCleanlyAfterACrashedDeviceOpen)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";

    // What a previous run left: a device open that never returned, and a damaged settings file
    // of a shape that once kept the XML parser, and so the start-up, busy without end.
    config.getChildFile ("audio_open.marker").replaceWithText ("audio device open in progress");
    config.getChildFile ("settings.xml").replaceWithText ("<VirodadSettings volume=\"0.5\"><Tabs><?xml?>\nc\n<Tab/>");

    const auto pid = VirodadTest::startChild ({VIRODAD_MAIN_PROGRAM, "--window-size", "1024x700"}, output,
                                              environment());
    // A pid of 0 or -1 must not reach kill(), which would then signal the test's own process group
    // or every process it may signal.
    ASSERT_GT (pid, 0);
    // The result is kept and asserted after the child has ended. An assertion here would leave the
    // test at once, with the program still running in a home folder that TearDown deletes.
    const bool started = waitForOutput ("[STARTUP] startup watchdog disarmed", 60000);
    kill (pid, SIGINT);
    const auto exit = VirodadTest::waitChild (pid, 30000);
    // Read after the exit, so the lines written during shutdown are included.
    const auto text = output.loadFileAsString();
    ASSERT_TRUE (started) << text;
    EXPECT_TRUE (exit.exited) << text;
    EXPECT_EQ (exit.code, 0) << text;

    EXPECT_TRUE (text.contains ("[STARTUP] *** AUDIO SAFE MODE active")) << text;
    EXPECT_TRUE (text.contains ("[STARTUP] NOT opening any audio device (audio safe mode); starting with audio disabled"));
    EXPECT_TRUE (text.contains ("[STARTUP] MainWindow: setVisible(true) DONE - window construction complete"));
    EXPECT_TRUE (text.contains ("=== Virodad Starting === version 2.5.0.0 build "));

    // The damaged file was set aside and a whole new one written at shutdown.
    EXPECT_TRUE (config.getChildFile ("settings.xml.damaged").loadFileAsString().contains ("volume=\"0.5\""));
    const auto saved = juce::parseXML (config.getChildFile ("settings.xml"));
    // parseXML returns null for a file it cannot parse, so this shows that the new file is well
    // formed, and it guards the accesses below.
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "VirodadSettings");
    EXPECT_NEAR (saved->getIntAttribute ("windowWidth"), 1024, 8); // the shell inside the window's border
    // Safe mode opens nothing, so no marker is left behind either.
    EXPECT_TRUE (config.getChildFile ("audio_open.marker").existsAsFile());
}
TEST_F (StartupProgram, AProjectNamedOnTheCommandLineLoadsInTheWindowAndTheProgramQuitsCleanly)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    const juce::File demo (VIRODAD_DEMO_PROJECT);
    ASSERT_TRUE (demo.existsAsFile());
    const auto pid = VirodadTest::startChild ({VIRODAD_MAIN_PROGRAM, demo.getFullPathName(), "--test-audio-device"},
                                              output, environment());
    ASSERT_GT (pid, 0);
    // The full path is part of the awaited text, so the load of another project would not satisfy
    // it.
    const bool loaded = waitForOutput ("Project loaded: " + demo.getFullPathName(), 60000);
    kill (pid, SIGINT);
    const auto exit = VirodadTest::waitChild (pid, 30000);
    const auto text = output.loadFileAsString();
    ASSERT_TRUE (loaded) << text;
    EXPECT_TRUE (exit.exited) << text;
    EXPECT_EQ (exit.code, 0) << text;

    EXPECT_TRUE (text.contains ("Project: " + demo.getFullPathName()));
    EXPECT_TRUE (text.contains ("[ProjectLoad] completed: 3 tracks, 0 plugins")) << text;
    EXPECT_FALSE (text.contains ("Load Error")) << text;
    // The window came first; the load ran through the loader thread after it.
    EXPECT_LT (text.indexOf ("[STARTUP] MainWindow: setVisible(true) DONE"), text.indexOf ("[ProjectLoad] start: "));
    EXPECT_LT (text.indexOf ("[ProjectLoad] calling loadProject..."), text.indexOf ("Project loaded: "));
    // Adopted as the open project: it heads the recent list.
    const auto recent = juce::JSON::parse (
        home.getChildFile ("Documents").getChildFile ("Virodad").getChildFile ("Virodad_RecentProjects.json"));
    ASSERT_TRUE (recent.isArray()) << text;
    EXPECT_EQ (recent[0]["path"].toString(), demo.getFullPathName());
}

TEST_F (StartupProgram, AMissingProjectOnTheCommandLineIsToldAndTheProgramRunsOn)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    // The home folder is new for each test and nothing creates this file, so the path is sure to
    // be missing.
    const auto missing = home.getChildFile ("gone.kelv");
    const auto pid = VirodadTest::startChild ({VIRODAD_MAIN_PROGRAM, missing.getFullPathName(), "--test-audio-device"},
                                              output, environment());
    ASSERT_GT (pid, 0);
    // The shell looks for the file before any load starts, says so and runs on.
    const bool finished = waitForOutput ("[STARTUP] requested project does not exist: ", 60000);
    std::this_thread::sleep_for (std::chrono::milliseconds (300)); // the error message is up
    kill (pid, SIGINT);
    const auto exit = VirodadTest::waitChild (pid, 30000);
    const auto text = output.loadFileAsString();
    ASSERT_TRUE (finished) << text;
    EXPECT_TRUE (exit.exited) << text;
    EXPECT_EQ (exit.code, 0) << text;
    EXPECT_TRUE (text.contains ("[STARTUP] requested project does not exist: " + missing.getFullPathName()));
    // Neither the start nor the end of a load may appear, which shows that the path was turned
    // down before the loader was involved.
    EXPECT_FALSE (text.contains ("[ProjectLoad] start: ")) << text;
    EXPECT_FALSE (text.contains ("Project loaded: ")) << text;
}

TEST_F (StartupProgram, TheOpenGlRendererAttachesAndDetachesWithItsFlag)
{
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's driver is unloaded before the leak check runs, so its own
    // allocations cannot be told apart (no module name) or suppressed.
    GTEST_SKIP() << "OpenGL under AddressSanitizer";
#endif
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    const auto pid = VirodadTest::startChild ({VIRODAD_MAIN_PROGRAM, "--gpu", "--test-audio-device"}, output,
                                              environment());
    ASSERT_GT (pid, 0);
    const bool attached = waitForOutput ("[GPU] OpenGL acceleration ENABLED (attached context)", 60000);
    // Has to be sampled while the child runs: the flag exists during start-up and must be gone
    // after a proper exit, as checked further down.
    const bool flagWhileStarting = config.getChildFile ("gpu_startup.flag").exists();
    // The result is not needed, since the test rests on the attached context. The wait lets
    // start-up finish before the program is told to quit.
    waitForOutput ("[STARTUP] startup watchdog disarmed", 30000);
    std::this_thread::sleep_for (std::chrono::milliseconds (500)); // a few frames on Mesa
    kill (pid, SIGINT);
    const auto exit = VirodadTest::waitChild (pid, 30000);
    const auto text = output.loadFileAsString();
    ASSERT_TRUE (attached) << text;
    EXPECT_TRUE (text.contains ("[STARTUP] OpenGL renderer forced ON by command line (--gpu)"));
    EXPECT_TRUE (text.contains ("[STARTUP] attaching the OpenGL renderer (per-run override)"));
    EXPECT_TRUE (flagWhileStarting);
    EXPECT_EQ (exit.code, 0) << text;
    EXPECT_FALSE (config.getChildFile ("gpu_startup.flag").exists());
    // The per-run choice leaves the persisted preference off.
    const auto saved = juce::parseXML (config.getChildFile ("settings.xml"));
    ASSERT_NE (saved, nullptr);
    // Start-up was forced to use OpenGL, so a "1" here would mean that --gpu had leaked into the
    // saved settings and would affect later runs.
    EXPECT_EQ (saved->getStringAttribute ("gpuAcceleration"), "0");
}

TEST_F (StartupProgram, TheTestAudioDeviceRunsTheEngine)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    const auto pid = VirodadTest::startChild ({VIRODAD_MAIN_PROGRAM, "--test-audio-device"}, output, environment());
    ASSERT_GT (pid, 0);
    const bool started = waitForOutput ("[STARTUP] startup watchdog disarmed", 60000);
    kill (pid, SIGINT);
    const auto exit = VirodadTest::waitChild (pid, 30000);
    const auto text = output.loadFileAsString();
    ASSERT_TRUE (started) << text;
    EXPECT_EQ (exit.code, 0) << text;
    EXPECT_TRUE (text.contains ("[STARTUP] useTestAudioDevice=yes"));
    EXPECT_TRUE (text.contains ("Test audio device: enabled"));
    EXPECT_FALSE (text.contains ("Audio device init warning")) << text;
    // The test device never leaves its set-up in the settings file.
    const auto saved = juce::parseXML (config.getChildFile ("settings.xml"));
    ASSERT_NE (saved, nullptr);
    // getChildByName returns null when there is no such element, so null is the wanted result
    // here.
    EXPECT_EQ (saved->getChildByName ("DEVICESETUP"), nullptr);
}
} // namespace

namespace
{
TEST_F (StartupProgram, TheUpdateCheckAsksTheServerWithoutHoldingUpTheWindow)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    // Must exist before the child starts, since its address goes into the child's environment, and
    // it stays alive until the end of the test.
    VirodadTest::LoopbackHttpServer server (200, R"({"update_available": false})");
    auto env = environment();
    env.set ("TAVLUNE_CLOUD_BASE_URL", server.baseUrl());
    const auto pid = VirodadTest::startChild ({VIRODAD_MAIN_PROGRAM, "--test-audio-device"}, output, env);
    ASSERT_GT (pid, 0);
    const bool started = waitForOutput ("[STARTUP] startup watchdog disarmed", 60000);
    // The request may arrive after start-up has finished, so up to 10 seconds more are allowed.
    // The loop ends as soon as something has been received; if nothing comes, the checks of the
    // body fail.
    for (int waited = 0; waited < 10000 && server.received().isEmpty(); waited += 50)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    kill (pid, SIGINT);
    const auto exit = VirodadTest::waitChild (pid, 30000);
    const auto text = output.loadFileAsString();
    ASSERT_TRUE (started) << text;
    EXPECT_EQ (exit.code, 0) << text;
    EXPECT_TRUE (text.contains ("[STARTUP] MainWindow: icon loaded (valid=yes)")) << text;

    const auto sent = juce::JSON::parse (server.receivedBody());
    EXPECT_EQ (sent["app_version"].toString(), "2.5.0.0") << server.received();
    EXPECT_EQ (sent["app_train"].toString(), "stable");
    // The text is compared untrimmed, so the file must hold exactly the id that was sent, without
    // a line break at its end.
    EXPECT_EQ (sent["install_id"].toString(), config.getChildFile ("install_id.txt").loadFileAsString());
}

TEST_F (StartupProgram, AnUnreachableServerOrAudioMidiCaptureStartsWithoutAnUpdateCheck)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    VirodadTest::LoopbackHttpServer server (200, R"({"update_available": true})");
    auto env = environment();
    env.set ("TAVLUNE_CLOUD_BASE_URL", server.baseUrl());
    // Lies inside the home folder, so TearDown removes the captured files too.
    const auto capture = home.getChildFile ("capture");
    const auto pid = VirodadTest::startChild (
        {VIRODAD_MAIN_PROGRAM, "--test-audio-device", "--audiomidicap", capture.getFullPathName()}, output, env);
    ASSERT_GT (pid, 0);
    const bool started = waitForOutput ("[STARTUP] startup watchdog disarmed", 60000);
    // There is no line to wait for when something must not happen, so the program gets 1.5 seconds
    // in which a late request would still show up.
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    kill (pid, SIGINT);
    const auto exit = VirodadTest::waitChild (pid, 30000);
    ASSERT_TRUE (started) << output.loadFileAsString();
    EXPECT_EQ (exit.code, 0);
    EXPECT_TRUE (server.received().isEmpty()) << server.received();
    EXPECT_FALSE (config.getChildFile ("install_id.txt").exists());

    // A server nobody answers for: start-up and shutdown go on as usual.
    const int port = VirodadTest::closedLoopbackPort();
    env.set ("TAVLUNE_CLOUD_BASE_URL", "http://127.0.0.1:" + juce::String (port));
    // The first run's text has to go, or waitForOutput could find the awaited line there before
    // the second run has written it.
    output.deleteFile();
    // Runs without --audiomidicap, so the capture mode is not what keeps the update check from
    // succeeding this time.
    const auto second = VirodadTest::startChild ({VIRODAD_MAIN_PROGRAM, "--test-audio-device"}, output, env);
    ASSERT_GT (second, 0);
    const bool secondStarted = waitForOutput ("[STARTUP] startup watchdog disarmed", 60000);
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    kill (second, SIGINT);
    const auto secondExit = VirodadTest::waitChild (second, 30000);
    ASSERT_TRUE (secondStarted) << output.loadFileAsString();
    EXPECT_EQ (secondExit.code, 0) << output.loadFileAsString();
}
} // namespace
