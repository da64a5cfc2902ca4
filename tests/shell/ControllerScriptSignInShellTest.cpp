// A controller script started by the program signs in to the program's own
// control server, which always has a password: with the run's token from its
// environment, which neither its command line nor the program's log shows.

#include "shell/ShellMaker.h"
#include "app/StartupOptions.h"

#include "Common/AppLog.h"
#include "platform/InstallPath.h"
#include "remote/server/ControlServerStart.h"
#include "shell/MidiController.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for an opened MIDI input: it starts and stops without touching hardware and never
// calls back, so the tests see the script being started but no notes or controllers.
struct QuietInput final : MidiController::InputDevice
{
    void start() override {}
    void stop() override {}
};

// Builds a small install folder with a runtime and one controller script, points the program at it
// and turns its log into the home folder. Install path and log file are settings of the whole
// process, so TearDown has to put them back for the tests that follow.
class ControllerScriptSignIn : public VirodadTest::ShellHomeFixture
{
protected:
    // The order of these members matters: install takes its path from installName, and previousLog
    // is read before SetUp changes the log file. The TemporaryFile only supplies a free name;
    // SetUp makes a folder there, which is why TearDown deletes the whole tree.
    juce::TemporaryFile installName;
    juce::File install = installName.getFile();
    juce::File previousLog = Virodad::AppLog::getLogFile();
    juce::File logFile;

    void SetUp() override
    {
        const auto controllers = install.getChildFile ("Controllers");
        const auto standIn = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/controller_runtime_standin.py");
        const auto runtime = controllers.getChildFile ("fl_compat").getChildFile ("_runtime.py");
        runtime.getParentDirectory().createDirectory();
        ASSERT_TRUE (standIn.copyFileTo (runtime));
        // Folder and file name without ".py" make up the script's id, "Zed Pads/device_ZedPads",
        // which the tests pass to applyConfiguredMidiPorts.
        const auto script = controllers.getChildFile ("Zed Pads").getChildFile ("device_ZedPads.py");
        script.getParentDirectory().createDirectory();
        ASSERT_TRUE (script.replaceWithText ("# name=Zed Pad 25\n"));
        Virodad::Platform::setInstallPathSetting (install.getFullPathName());
        ShellHomeFixture::SetUp();
        // The log lies under the base fixture's home folder, so this comes after the base SetUp.
        logFile = home.getChildFile ("log.txt");
        Virodad::AppLog::setLogFile (logFile);
    }
    void TearDown() override
    {
        Virodad::AppLog::setLogFile (previousLog);
        Virodad::Platform::setInstallPathSetting ({});
        install.deleteRecursively();
        ShellHomeFixture::TearDown();
    }
    // Joins the text of the .log files directly in the folder, read afresh at each call. Without
    // such files it returns an empty string, so it can be polled before the script has written
    // anything.
    juce::String driverLog() const
    {
        const auto folder = home.getChildFile ("Documents/Virodad/ControllerLogs");
        juce::String text;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.log"))
            text << entry.getFile().loadFileAsString();
        return text;
    }
};

TEST_F (ControllerScriptSignIn, AScriptTheProgramStartsIsLetInWithTheRunsTokenAndAWrongOneIsRefused)
{
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    // Spreads runs over ports 20000 to 39999 by the clock: a counter of 1234567 leaves 14567 and
    // gives port 34567.
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    // Outside test mode: the server has its generated password.
    auto shell = VirodadTest::makeShell (engine, devices, false, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
    // At least, not exactly, the wanted port: the server tries the following ones when that one is
    // taken.
    ASSERT_GE (shell->getControlServerPort(), wanted);
    ASSERT_TRUE (shell->getRemotePassword().isNotEmpty());

    auto& midi = *shell->getMidiController();
    // The device functions are replaced before the ports are applied, so the test does not depend
    // on the machine's MIDI devices. The id "zed-1" is what ties this input to the configured port
    // below.
    midi.availableInputs = [] { return juce::Array<juce::MidiDeviceInfo> {juce::MidiDeviceInfo ("Zed Pad 25", "zed-1")}; };
    midi.availableOutputs = [] { return juce::Array<juce::MidiDeviceInfo>(); };
    midi.openDevice = [] (const juce::String&, juce::MidiInputCallback&) { return std::make_unique<QuietInput>(); };
    // The user ticks the pad and its script in the MIDI settings.
    shell->applyConfiguredMidiPorts ({{"zed-1", "Zed Pad 25", true, 1, "Zed Pads/device_ZedPads"}}, {});

    // An ERROR ends the wait as well, so a failing script is reported by the checks below without
    // using up the 30 seconds.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return driverLog().contains ("DONE") || driverLog().contains ("ERROR"); },
                                                 30000))
        << driverLog() << "\n" << logFile.loadFileAsString();
    const auto seen = driverLog();
    const auto token = Virodad::localClientTokenForThisRun();
    // Asserted before the token is searched for, so the checks that it appears nowhere look for a
    // real value.
    ASSERT_EQ (token.length(), 64);
    EXPECT_TRUE (seen.contains ("TOKEN present")) << seen;
    EXPECT_TRUE (seen.contains ("HELLO authRequired=True")) << seen;
    EXPECT_TRUE (seen.contains ("WRONG AUTH_FAILED")) << seen;
    EXPECT_TRUE (seen.contains ("RIGHT {\"authenticated\": true}")) << seen;
    EXPECT_TRUE (seen.contains ("COMMAND ok=True")) << seen;
    // The script's arguments are logged as a quoted list, so the searched text runs from the end
    // of one argument into the next.
    EXPECT_TRUE (seen.contains ("--ws-url\", \"wss://127.0.0.1:" + juce::String (shell->getControlServerPort()) + "/v1/control"))
        << "the port the server listens on: " << seen;
    EXPECT_FALSE (seen.fromFirstOccurrenceOf ("ARGV", false, false).upToFirstOccurrenceOf ("\n", false, false).contains (token))
        << "the command line carries no token";

    // The window is closed before the log is read, so the absence of the token also covers what
    // shutting down writes.
    shell.reset();
    VirodadTest::pumpMessages (20);
    const auto log = logFile.loadFileAsString();
    EXPECT_TRUE (log.contains ("[Controllers] Started driver 'Zed Pad 25'")) << log;
    EXPECT_FALSE (log.contains ("controller scripts send none and will be refused")) << log;
    EXPECT_FALSE (log.contains (token));
    EXPECT_FALSE (Virodad::settingsFile().loadFileAsString().contains (token));
}

TEST_F (ControllerScriptSignIn, ARunningScriptStopsWhenNoPortOfTheNewRangeCanBeOpened)
{
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    const auto wanted = 20000 + (int) (juce::Time::getMillisecondCounter() % 20000);
    auto shell = VirodadTest::makeShell (engine, devices, false, Virodad::GpuStartupOverride::none, {}, {}, {}, wanted, true);
    ASSERT_GE (shell->getControlServerPort(), wanted);

    auto& midi = *shell->getMidiController();
    midi.availableInputs = [] { return juce::Array<juce::MidiDeviceInfo> {juce::MidiDeviceInfo ("Zed Pad 25", "zed-1")}; };
    midi.availableOutputs = [] { return juce::Array<juce::MidiDeviceInfo>(); };
    midi.openDevice = [] (const juce::String&, juce::MidiInputCallback&) { return std::make_unique<QuietInput>(); };
    shell->applyConfiguredMidiPorts ({{"zed-1", "Zed Pad 25", true, 1, "Zed Pads/device_ZedPads"}}, {});
    // The driver must be running before the port moves, or there would be nothing to stop.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return logFile.loadFileAsString().contains ("[Controllers] Started driver 'Zed Pad 25'"); }, 10000))
        << logFile.loadFileAsString();

    // Another program holds all ten ports of the range the user picks next.
    const int moved = wanted + 200;
    // The array keeps the sockets listening until the test ends. With moved 200 above wanted, its
    // ports moved to moved + 9 stay clear of the ten the running server chose from.
    juce::OwnedArray<juce::StreamingSocket> taken;
    for (int port = moved; port < moved + Virodad::controlServerPortAttempts; ++port)
        taken.add (new juce::StreamingSocket())->createListener (port, "127.0.0.1");
    // No messages are pumped between this call and the checks, so the failed start and the
    // driver's stop must both be done and logged when it returns.
    shell->setRemotePort (moved);
    EXPECT_LT (shell->getControlServerPort(), 0) << "no server";

    const auto log = logFile.loadFileAsString();
    EXPECT_TRUE (log.contains ("[WS CONTROL] Failed to start on ports " + juce::String (moved) + "-" + juce::String (moved + 9))) << log;
    EXPECT_TRUE (log.contains ("Stopped driver 'Zed Pads/device_ZedPads' (runtime shutdown")) << log;
}
} // namespace
