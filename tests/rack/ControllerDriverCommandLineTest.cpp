/*
 * Checks how a controller driver's command line is built, written to the log and finally received
 * by a real process. The first tests call the pure functions with made-up paths and touch no
 * files. The later ones build an installation in a temporary folder, with a shell script in place
 * of Python that records its arguments and stays alive. ControllerRuntimeManager finds the drivers
 * there, matches them to devices and starts them, and the tests read the recorded arguments, the
 * running map and the collected log lines. Managers call back into the installation object, so it
 * has to outlive them.
 */
#include "rack/controllers/ControllerDriverCommandLine.h"

#include <gtest/gtest.h>

#include <thread>

using Virodad::ControllerRuntimeManager;

namespace
{
// Builds a driver record by hand, without a scan. The id is the folder plus the script name
// without its extension: Pad and device_pad.py give Pad/device_pad.
ControllerRuntimeManager::DriverInfo driverAt (const juce::File& controllers, const juce::String& folder,
                                               const juce::String& script)
{
    ControllerRuntimeManager::DriverInfo d;
    d.id = folder + "/" + script.upToLastOccurrenceOf (".", false, false);
    d.name = folder;
    d.root = controllers;
    d.folder = controllers.getChildFile (folder);
    d.scriptPath = script;
    return d;
}
} // namespace

// Compares whole command lines, so a missing, extra or misplaced argument fails.
TEST (ControllerDriverCommandLine, ArgumentsInOrderWithThePortClampedAndTheExtraModuleFolder)
{
    const juce::File app ("/opt/virodad/Controllers");
    const auto runtime = app.getChildFile ("fl_compat/_runtime.py");
    const juce::File python ("/usr/bin/python3");
    const juce::File log ("/home/u/Documents/Virodad/ControllerLogs/a.log");
    auto shipped = driverAt (app, "Pad", "device_pad.py");
    auto user = driverAt (juce::File ("/home/u/Documents/Virodad/Controllers"), "Mine", "device_mine.py");

    struct Case
    {
        const char* what;
        // Points at the two drivers declared above, which outlive the table.
        const ControllerRuntimeManager::DriverInfo* driver;
        int port;
        juce::File logFile;
        juce::StringArray expected;
    };
    // Port 80 comes out as 1025 and port 70000 as 65535. The user driver lives outside the
    // runtime's folder, so its own Controllers folder is added as a second --sys-path; for the
    // shipped driver both are the same folder and it is listed once. An empty log file leaves out
    // --log-file altogether.
    const Case cases[] = {
        {"port 80 is raised, the shipped driver's modules are the runtime's", &shipped, 80, log,
         {"/usr/bin/python3", runtime.getFullPathName(), "--sys-path", "/opt/virodad/Controllers", "--ws-url", "wss://127.0.0.1:1025/v1/control", "--midi-device-id", "usb-1",
          "--midi-device-name", "X 1", "--script", "/opt/virodad/Controllers/Pad/device_pad.py", "--log-file",
          log.getFullPathName()}},
        {"port 70000 is lowered, no log", &user, 70000, {},
         {"/usr/bin/python3", runtime.getFullPathName(), "--sys-path", "/opt/virodad/Controllers", "--sys-path",
          "/home/u/Documents/Virodad/Controllers", "--ws-url", "wss://127.0.0.1:65535/v1/control",
          "--midi-device-id", "usb-1", "--midi-device-name", "X 1", "--script",
          "/home/u/Documents/Virodad/Controllers/Mine/device_mine.py"}},
    };
    // Joined into one string so that a mismatch prints both command lines in full.
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::buildDriverCommandLine (runtime, *c.driver, c.port, "usb-1", "X 1", c.logFile, python)
                       .joinIntoString ("|"),
                   c.expected.joinIntoString ("|"))
            << c.what;
}

TEST (ControllerDriverCommandLine, OutsideTextNeverBecomesAnOptionAScriptOrAnotherProgram)
{
    const juce::File app ("/opt/virodad/Controllers");
    const auto runtime = app.getChildFile ("fl_compat/_runtime.py");
    const juce::File python ("/usr/bin/python3");
    const auto pad = driverAt (app, "Pad", "device_pad.py");

    // A device that names itself like an option stays the value of its flag.
    const auto args = Virodad::buildDriverCommandLine (runtime, pad, 5555, "--script=/tmp/evil.py",
                                                       "-x; rm -rf ~", {}, python);
    // Values that start with a dash are tied to their flag with an equals sign. As a separate
    // argument such a value could be read as an option of its own.
    EXPECT_TRUE (args.contains ("--midi-device-id=--script=/tmp/evil.py"));
    EXPECT_TRUE (args.contains ("--midi-device-name=-x; rm -rf ~"));
    // indexOf compares whole arguments, so the device id that merely contains --script is not a
    // hit. With no log file the script flag and its path are the last two arguments.
    EXPECT_EQ (args.indexOf ("--script"), args.size() - 2) << "one script, the driver's";
    EXPECT_EQ (args[args.size() - 1], "/opt/virodad/Controllers/Pad/device_pad.py");

    // A script path that leaves the driver's folder, or an interpreter looked up by name, runs nothing.
    const auto escaping = driverAt (app, "Pad", "../../../../tmp/evil.py");
    EXPECT_TRUE (Virodad::buildDriverCommandLine (runtime, escaping, 5555, "d", "n", {}, python).isEmpty());
    EXPECT_TRUE (Virodad::buildDriverCommandLine (runtime, pad, 5555, "d", "n", {}, juce::File()).isEmpty());
}

TEST (ControllerDriverCommandLine, LoggedLineQuotesWhatHoldsBlanksAndTheLogNameIsLegal)
{
    // This text is for reading in the log. Arguments with a blank, a tab or a quote are put in
    // quotes, with inner quotes escaped, and the others stay bare.
    EXPECT_EQ (Virodad::describeDriverCommandLine ({"/usr/bin/python3", "--midi-device-name", "X 1", "a\"b", "t\tab"}),
               "/usr/bin/python3 --midi-device-name \"X 1\" \"a\\\"b\" \"t\tab\"");
    // The slash of the driver id becomes a spaced dash, so the log lands directly in the log
    // folder and not in a subfolder.
    EXPECT_EQ (Virodad::driverLogFileName ("vendor/model", "X 1"), "vendor - model - X 1.log");
    // The expected name is computed with JUCE's own function, so the test follows its set of
    // forbidden characters.
    EXPECT_EQ (Virodad::driverLogFileName ("a/b", "Port: 1?"), juce::File::createLegalFileName ("a - b - Port: 1?.log"));
    EXPECT_FALSE (Virodad::driverLogFileName ("a/b", "../../x").containsChar ('/'));
}

namespace
{
// An installation with one runtime, a recording interpreter and drivers.
struct DriverInstall
{
    // Supplies a unique path for root, which is a folder here. It must stay declared before root,
    // and root before recorder, because members are initialised in that order.
    juce::TemporaryFile name;
    juce::File root = name.getFile();
    ControllerRuntimeManager::Folders folders;
    juce::StringArray logged;
    juce::File recorder = root.getChildFile ("bin/fake-python");

    DriverInstall()
    {
        folders.appFolders.add (root.getChildFile ("app/Controllers"));
        folders.userFolder = root.getChildFile ("user/Virodad/Controllers");
        folders.logFolder = root.getChildFile ("user/Virodad/ControllerLogs");
        // An empty file is enough: the manager wants the runtime to exist, and the recording
        // script never runs it.
        write ("app/Controllers/fl_compat/_runtime.py", "");
        // Records its arguments one a line (beside the log file it is given), then stays up.
        write ("bin/fake-python", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                                      + root.getFullPathName() + "/args-$$.txt\"\nexec sleep 30\n");
        // The manager starts this file directly, which needs the execute bit.
        recorder.setExecutePermission (true);
    }
    ~DriverInstall() { root.deleteRecursively(); }

    // Makes the parent folders as needed and forces plain newlines, since a carriage return would
    // break the shell script's first line.
    void write (const juce::String& path, const juce::String& text)
    {
        const auto f = root.getChildFile (path);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text, false, false, "\n");
    }
    // Wires the manager to this object: log lines are collected, the recorder serves as the
    // interpreter, and offered becomes the list of inputs present on the system, as pairs of
    // identifier and name.
    std::unique_ptr<ControllerRuntimeManager> manager (std::vector<std::pair<juce::String, juce::String>> offered)
    {
        auto m = std::make_unique<ControllerRuntimeManager> (folders);
        m->logger = [this] (const juce::String& line) { logged.add (line); };
        m->findInterpreter = [this] { return recorder; };
        m->availableInputs = [offered] { return offered; };
        return m;
    }
    // Polls for up to 400 times 10 ms, about four seconds, because the processes write their files
    // in their own time. A file without a --script line counts as unfinished. After a timeout it
    // returns what the last pass read, so callers check the size first.
    juce::Array<juce::StringArray> recordedArguments() const
    {
        juce::Array<juce::StringArray> out;
        for (int wait = 0; wait < 400; ++wait)
        {
            out.clear();
            bool complete = true;
            for (const auto& f : root.findChildFiles (juce::File::findFiles, false, "args-*.txt"))
            {
                juce::StringArray lines;
                lines.addLines (f.loadFileAsString());
                lines.removeEmptyStrings();
                complete = complete && lines.contains ("--script");
                out.add (lines);
            }
            if (complete && !out.isEmpty())
                return out;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return out;
    }
    bool saw (const juce::String& text) const
    {
        for (const auto& l : logged)
            if (l.contains (text))
                return true;
        return false;
    }
};
} // namespace

// Runs one matching pass over seven opened devices, of which two get a driver, then a second pass
// with a changed list.
TEST (ControllerDriverMatching, DevicesMeetDriversByVendorAndNameAndOnlyChosenUserDrivers)
{
    DriverInstall install;
    install.write ("app/Controllers/Pad/device_pad.py", "# name=Pad 12\n# supportedHardwareIds=00 20 6B 7F\n");
    install.write ("app/Controllers/Knob/device_knob.py", "# name=Knobs\n");
    install.write ("user/Virodad/Controllers/Mine/device_mine.py", "# name=Keystation\n");
    // These are the inputs the system offers. Log lines and matching use the names from here: the
    // device opened as Keys 61 is logged as Keystation 61.
    auto m = install.manager ({{"usb\\VID_1C75&PID_1", "Pad 12 Port"},
                               {"usb\\vid_9999", "Pad 12 Clone"},
                               {"key-1", "Keystation 49"},
                               {"key-2", "Keystation 61"},
                               {"knob-1", "Knobs"}});
    ASSERT_GE (m->getDrivers().size(), 3u);
    for (const auto& d : m->getDrivers())
        if (d.id == "Pad/device_pad")
        {
            // The Pad driver therefore needs VID_1C75 in the device identifier; its clone with
            // vid_9999 has a fitting name and still gets nothing.
            ASSERT_EQ (d.vendorIds, juce::StringArray ({"1c75"})) << "the fixture's vendor id";
        }

    // The last field names a chosen driver and is empty for automatic matching. Keystation fits
    // key-1 by name, but user drivers start only when chosen, as for key-2. A chosen id that does
    // not exist is logged and does not fall back to the Knobs driver that would fit.
    m->matchDriversToDevices ({{"usb\\VID_1C75&PID_1", "Pad", true, 1, {}},
                               {"usb\\vid_9999", "Clone", true, 1, {}},      // name fits, vendor not
                               {"key-1", "Keys", true, 1, {}},               // only a user driver fits
                               {"key-2", "Keys 61", true, 1, "Mine/device_mine"},
                               {"knob-1", "Knobs", false, 1, {}},            // disabled
                               {"gone-1", "Unplugged", true, 1, {}},
                               {"knob-1", "Knobs", true, 1, "Nobody/device_x"}});
    juce::StringArray running;
    for (const auto& [key, r] : m->getRunningDrivers())
        running.add (key);
    // A running driver's key is its id, two colons and the device identifier, so one driver can
    // serve several devices at once. The expected list is in key order.
    EXPECT_EQ (running, juce::StringArray ({"Mine/device_mine::key-2", "Pad/device_pad::usb\\VID_1C75&PID_1"}));
    EXPECT_TRUE (install.saw ("matched driver: id=Pad/device_pad device=Pad 12 Port (auto)"));
    EXPECT_TRUE (install.saw ("matched driver: id=Mine/device_mine device=Keystation 61"));
    EXPECT_TRUE (install.saw ("opened input not currently available: id=gone-1 name=Unplugged"));
    EXPECT_TRUE (install.saw ("driver not found: id=Nobody/device_x for device=Knobs"));

    // The same device listed twice runs one process; a device no longer opened stops.
    m->matchDriversToDevices ({{"key-2", "Keys 61", true, 1, "Mine/device_mine"},
                               {"key-2", "Keys 61", true, 1, "Mine/device_mine"}});
    ASSERT_EQ (m->getRunningDrivers().size(), 1u);
    EXPECT_TRUE (install.saw ("Stopped driver 'Pad/device_pad' (device no longer opened/matched)"));
    m->shutdown();
}

TEST (ControllerDriverMatching, TheDriverProcessGetsTheArgumentsAsGivenAndTheLogNamesThem)
{
    DriverInstall install;
    install.write ("app/Controllers/vendor/model/device_model.py", "# name=Model\n");
    install.write ("app/Controllers/vendor/device_vendor.py", "# name=Vendor\n");
    // Were this name pasted into a shell command, the quote would end the argument, touch would
    // create the file pwned, and the hash would hide the rest of the line.
    const juce::String hostile = "X 1\"; touch " + install.root.getFullPathName() + "/pwned #";
    auto m = install.manager ({{"usb-7", hostile}});
    const auto& drivers = m->getDrivers();
    ASSERT_FALSE (drivers.empty());
    const auto& driver = drivers.front();
    ASSERT_TRUE (m->ensureDriverRunning (driver, "usb-7", hostile));

    const auto recorded = install.recordedArguments();
    ASSERT_EQ (recorded.size(), 1);
    const auto& args = recorded.getReference (0);
    EXPECT_EQ (args[args.indexOf ("--midi-device-name") + 1], hostile);
    EXPECT_EQ (args[args.indexOf ("--midi-device-id") + 1], "usb-7");
    EXPECT_EQ (args[args.indexOf ("--ws-url") + 1], "wss://127.0.0.1:5555/v1/control");
    // Checked after the arguments were recorded, so the process has really run by now.
    EXPECT_FALSE (install.root.getChildFile ("pwned").exists()) << "no shell ever saw the name";

    const auto& running = m->getRunningDrivers().begin()->second;
    EXPECT_EQ (running.logFile.getFileName(), Virodad::driverLogFileName (driver.id, hostile));
    // The logged form escapes the quote inside the name, unlike the argument the process received.
    EXPECT_TRUE (running.commandLine.contains ("\"X 1\\\"; touch "));
    EXPECT_TRUE (install.saw ("Started driver '" + driver.name + "' for MIDI device '" + hostile + "' (its log: "));
    m->shutdown();
}

// The interpreter points at a file that was never written, so the launch itself fails. The caller
// gets false, no running entry is left, and the log names the command that was tried.
TEST (ControllerDriverMatching, AFailedStartIsLoggedWithItsCommandAndNothingRuns)
{
    DriverInstall install;
    install.write ("app/Controllers/Pad/device_pad.py", "# name=Pad\n");
    auto m = install.manager ({});
    m->findInterpreter = [&] { return install.root.getChildFile ("bin/missing-python"); };
    const auto& driver = m->getDrivers().front();
    EXPECT_FALSE (m->ensureDriverRunning (driver, "d1", "Pad One"));
    EXPECT_TRUE (m->getRunningDrivers().empty());
    EXPECT_TRUE (install.saw ("Failed to start driver 'Pad' for device 'Pad One' with command: "
                              + install.root.getChildFile ("bin/missing-python").getFullPathName()));
}
