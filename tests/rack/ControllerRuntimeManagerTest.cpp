/*
 * Checks ControllerRuntimeManager from the folder scan to the end of a driver process, plus the
 * search for the Python interpreter. Discovery tests write small script trees into a temporary
 * folder and read back the drivers and log lines. Runtime tests start real Python processes but
 * replace the manager's clock, so run times and cool-downs are exact while the processes finish in
 * their own time; they are skipped where python3 is not installed. The manager logs into the tree
 * object, so the tree must live longer than the manager.
 */
#include "rack/controllers/ControllerRuntimeManager.h"

#include <gtest/gtest.h>

#include <thread>

using Virodad::ControllerRuntimeManager;

namespace
{
// A temporary tree: an installation's "Controllers", the user's folder and the logs.
struct ControllerTree
{
    // Gives root its unique path and so must stay declared before it.
    juce::TemporaryFile name;
    juce::File root = name.getFile();
    ControllerRuntimeManager::Folders folders;
    juce::StringArray logged;

    ControllerTree()
    {
        folders.appFolders.add (root.getChildFile ("app/Controllers"));
        folders.userFolder = root.getChildFile ("user/Virodad/Controllers");
        folders.logFolder = root.getChildFile ("user/Virodad/ControllerLogs");
    }
    ~ControllerTree() { root.deleteRecursively(); }

    juce::File write (const juce::String& path, const juce::String& text)
    {
        const auto f = root.getChildFile (path);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text, false, false, "\n");
        return f;
    }
    // Writes the file whose presence makes the manager scan at all. The default body keeps a
    // started driver alive for 30 seconds, longer than the tests need; other bodies can be passed
    // in to make it exit.
    void runtime (const juce::String& body = "import time\ntime.sleep(30)\n") { write ("app/Controllers/fl_compat/_runtime.py", body); }

    // The interpreter path is fixed, so tests that start a process first check python(). Those
    // that just scan or match do not need it to exist.
    std::unique_ptr<ControllerRuntimeManager> manager()
    {
        auto m = std::make_unique<ControllerRuntimeManager> (folders);
        m->logger = [this] (const juce::String& line) { logged.add (line); };
        m->findInterpreter = [] { return juce::File ("/usr/bin/python3"); };
        return m;
    }
    bool saw (const juce::String& text) const
    {
        for (const auto& l : logged)
            if (l.contains (text))
                return true;
        return false;
    }
};

// Returns an empty File where python3 is not installed, which the process tests take as the sign
// to skip.
juce::File python()
{
    const juce::File f ("/usr/bin/python3");
    return f.existsAsFile() ? f : juce::File();
}
} // namespace

// A driver script is present, so the empty list is due to the missing runtime. The user folder is
// not created either, as long as no driver could run from it.
TEST (ControllerDriverDiscovery, WithoutTheRuntimeNothingIsScannedOrCreated)
{
    ControllerTree tree;
    tree.write ("app/Controllers/Pad12/device_pad12.py", "# name=Pad 12\n");
    auto m = tree.manager();
    EXPECT_TRUE (m->getDrivers().empty());
    EXPECT_TRUE (tree.saw ("[Controllers] no fl_compat runtime found next to the app - no controller drivers can run"));
    EXPECT_FALSE (tree.folders.userFolder.exists());
}

// Two of the scripts become drivers; the other files each break one rule and must be named in the
// log together with the reason.
TEST (ControllerDriverDiscovery, FindsDriversWithTheirTokensAndReportsWhatIsNot)
{
    ControllerTree tree;
    tree.runtime();
    tree.write ("app/Controllers/device_loose.py", "# name=Loose\n");
    tree.write ("app/Controllers/Pad12.zip", "");
    tree.write ("app/Controllers/Zipped/Pad12.zip", "");
    // Starts with a byte order mark and a plain comment, and writes the key in capitals with odd
    // spacing; the header is still read. Two hardware ids are given, separated by a comma.
    tree.write ("app/Controllers/Pad12/sub/device_pad.py",
                juce::String::fromUTF8 ("\xef\xbb\xbf") + "# some comment\n#NAME = Pad 12 Mk2 DEV\n# supportedHardwareIds = F0 7E 7F 06 02 00 20 6B 02 00 04, 00 20 6B 02\nimport x\n");
    tree.write ("app/Controllers/Late/device_late.py", juce::String::repeatedString ("#\n", 30) + "# name=Too Late\n");
    // The first line of code ends the header, so a name after it does not count.
    tree.write ("app/Controllers/Code/device_code.py", "import os\n# name=After Code\n");
    tree.write ("app/Controllers/Twin/device_twin.py", "# name=Twin Shipped\n");
    tree.write ("user/Virodad/Controllers/Twin/device_twin.py", "# name=Twin Mine\n");

    auto m = tree.manager();
    const auto& drivers = m->getDrivers();
    EXPECT_TRUE (tree.folders.userFolder.isDirectory()) << "the user folder is made";
    ASSERT_EQ (drivers.size(), 2u) << tree.logged.joinIntoString ("\n");

    // The user folder is scanned before the app folders, so its Twin comes first and the shipped
    // one with the same id is reported as shadowed.
    const auto& twin = drivers[0];
    EXPECT_EQ (twin.id, "Twin/device_twin");
    EXPECT_EQ (twin.name, "Twin Mine") << "the user's copy shadows the shipped one";
    EXPECT_TRUE (twin.inUserFolder);

    const auto& pad = drivers[1];
    // The id leaves out the inner folder sub, while the script path keeps it relative to the
    // driver's own folder.
    EXPECT_EQ (pad.id, "Pad12/device_pad");
    EXPECT_EQ (pad.scriptPath, "sub/device_pad.py");
    EXPECT_EQ (pad.name, "Pad 12 Mk2 DEV");
    // Tokens are lower case, once with blanks and once without, and the trailing DEV is dropped.
    EXPECT_EQ (pad.tokens, juce::StringArray ({"pad 12 mk2", "pad12mk2"}));
    // Both hardware ids lead to the same vendor, which is listed once.
    EXPECT_EQ (pad.vendorIds, juce::StringArray ({"1c75"}));
    EXPECT_FALSE (pad.inUserFolder);

    EXPECT_TRUE (tree.saw ("device_loose.py - scripts must sit in a folder of their own under Controllers"));
    EXPECT_TRUE (tree.saw ("Pad12.zip - unpack it into a folder of its own under Controllers"));
    EXPECT_TRUE (tree.saw ("Zipped/Pad12.zip - a zipped script is not read - unpack it"));
    EXPECT_TRUE (tree.saw ("device_late.py - no '# name=' line at the top of the file"));
    EXPECT_TRUE (tree.saw ("device_code.py - no '# name=' line"));
    EXPECT_TRUE (tree.saw ("driver shadowed (already found in an earlier root): Twin/device_twin"));
    EXPECT_TRUE (tree.saw ("discovered driver: Pad12/device_pad name=Pad 12 Mk2 DEV tokens=pad 12 mk2|pad12mk2 vids=1c75 root="));
}

// Calls matchDriver directly with the device name, its identifier and the chosen driver id. An
// empty choice means automatic matching, which passes over drivers from the user folder.
TEST (ControllerDriverDiscovery, UserFolderDriversRunOnlyWhenChosen)
{
    ControllerTree tree;
    tree.runtime();
    tree.write ("user/Virodad/Controllers/Mine/device_mine.py", "# name=Keystation\n");
    tree.write ("app/Controllers/Ship/device_ship.py", "# name=Launch Board\n# supportedHardwareIds=00 20 6B 7F\n");
    auto m = tree.manager();
    EXPECT_EQ (m->matchDriver ("Keystation 49", "usb-1", {}), nullptr) << "a name match never starts user code";
    const auto* chosen = m->matchDriver ("Keystation 49", "usb-1", "Mine/device_mine");
    ASSERT_NE (chosen, nullptr);
    EXPECT_TRUE (tree.saw ("running the user-folder driver 'Mine/device_mine' chosen for device 'Keystation 49'"));
    // A driver that lists vendor ids wants one of them in the identifier and a token in the name.
    ASSERT_NE (m->matchDriver ("My LAUNCH board", "USB\\VID_1C75&PID_0001", {}), nullptr);
    EXPECT_EQ (m->matchDriver ("My LAUNCH board", "x", {}), nullptr);
    EXPECT_EQ (m->matchDriver ("Other", "USB\\VID_1C75&PID_0001", {}), nullptr);
}

// The scripts share one file name, but each folder gives its driver an id of its own, so none
// shadows another.
TEST (ControllerDriverDiscovery, TwoHundredFoldersAreFoundInOneScan)
{
    ControllerTree tree;
    tree.runtime();
    for (int i = 0; i < 200; ++i)
        tree.write ("app/Controllers/D" + juce::String (i) + "/device_d.py", "# name=Driver " + juce::String (i) + "\n");
    auto m = tree.manager();
    EXPECT_EQ (m->getDrivers().size(), 200u);
}

TEST (ControllerRuntime, BackOffsDoubleToSixteenSecondsThenThirty)
{
    // Indexed by the number of earlier failures: 0 waits 1000 ms and 4 waits 16000 ms. The next
    // doubling would be 32000, and from there on the wait stays at 30000.
    const int64_t expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ (ControllerRuntimeManager::backoffMs (n), expected[n]) << n;
}

// Lets a driver exit quickly seven times and checks failure count, cool-down and log, then lets
// one long run wipe the record.
TEST (ControllerRuntime, QuickExitsCoolDownAndLongRunsForgetThem)
{
    if (python() == juce::File())
        GTEST_SKIP() << "no python3";
    ControllerTree tree;
    // Exits at once after writing marked lines to the log it is given.
    tree.runtime ("import sys\nlog = sys.argv[sys.argv.index('--log-file') + 1]\n"
                  "open(log, 'w').write('noise\\n[FL-Compat] hello\\nsame\\nsame\\nsame\\n')\n");
    tree.write ("app/Controllers/Pad/device_pad.py", "# name=Pad\n");
    auto m = tree.manager();
    int64_t now = 100000;
    // The manager reads time from this variable, so it moves on just where the test changes it.
    m->clock = [&now] { return now; };
    const auto& driver = m->getDrivers().front();
    const auto key = ControllerRuntimeManager::makeKey (driver.id, "dev1");

    const int64_t expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (int run = 0; run < 7; ++run)
    {
        ASSERT_TRUE (m->ensureDriverRunning (driver, "dev1", "Pad One")) << run;
        // Waits up to 2.5 real seconds for the process to end. The manager's clock stands still
        // meanwhile.
        for (int i = 0; i < 500 && m->isRunning (key); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        // Makes the run look 500 ms long. In the first round the driver starts at 100000 and is
        // reaped at 100500, so it may start again at 101500.
        now += 500;
        m->reapExitedDrivers();
        const auto& record = m->getFailureRecords().at (key);
        EXPECT_EQ (record.failures, run + 1);
        EXPECT_EQ (record.retryAtMs - now, expected[run]) << run;
        EXPECT_FALSE (m->ensureDriverRunning (driver, "dev1", "Pad One")) << "cooling down";
        // Jumps to the exact end of the cool-down; the start at the top of the next round shows
        // that this moment already counts as over.
        now = record.retryAtMs;
    }
    EXPECT_TRUE (tree.saw ("Driver 'Pad/device_pad' exited quickly runtimeMs=500 backoffMs=30000 failures=7"));
    // Neighbouring lines with the same text are folded into one with a count.
    EXPECT_TRUE (tree.saw ("Driver output [Pad/device_pad]: noise | [FL-Compat] hello | same (x3)"));
    EXPECT_TRUE (tree.saw ("it had already exited, code 0"));

    // A run of 8 s or more ends the history.
    ASSERT_TRUE (m->ensureDriverRunning (driver, "dev1", "Pad One"));
    for (int i = 0; i < 500 && m->isRunning (key); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // The process itself ended long ago. The length of a run is taken from the clock at reaping,
    // so this one counts as 8000 ms and its failure record is erased.
    now += 8000;
    m->reapExitedDrivers();
    EXPECT_EQ (m->getFailureRecords().count (key), 0u);
}

// One driver runs for three devices. The first is stopped by hand and the other two by shutdown,
// and the reason in the log tells them apart.
TEST (ControllerRuntime, ShutdownStopsEveryDriver)
{
    if (python() == juce::File())
        GTEST_SKIP() << "no python3";
    ControllerTree tree;
    tree.runtime(); // stays up
    tree.write ("app/Controllers/Pad/device_pad.py", "# name=Pad\n");
    auto m = tree.manager();
    const auto& driver = m->getDrivers().front();
    for (const auto* device : {"a", "b", "c"})
        ASSERT_TRUE (m->ensureDriverRunning (driver, device, juce::String ("Pad ") + device));
    EXPECT_TRUE (m->isRunning (ControllerRuntimeManager::makeKey (driver.id, "b")));
    m->stopDriver (ControllerRuntimeManager::makeKey (driver.id, "a"), "device no longer opened/matched");
    // The run was short, but a stop on request must not start a cool-down, or the device could not
    // be opened again at once.
    EXPECT_EQ (m->getFailureRecords().size(), 0u) << "not a quick exit";
    m->shutdown();
    EXPECT_TRUE (m->getRunningDrivers().empty());
    int stops = 0;
    for (const auto& l : tree.logged)
        stops += l.contains ("Stopped driver 'Pad/device_pad' (runtime shutdown)") ? 1 : 0;
    // Two and not three, because device a was logged with the other reason.
    EXPECT_EQ (stops, 2);
}

TEST (ControllerRuntime, LogDigestKeepsMarkedLinesAndTheTail)
{
    juce::StringArray lines;
    for (int i = 0; i < 40; ++i)
        lines.add ("[FL-Compat] line " + juce::String (i));
    lines.add ("a");
    lines.add ("b");
    lines.add ("c");
    lines.add ("   ");
    // Of 43 lines with text, the digest keeps 28: the last 25 marked ones, numbers 15 to 39, and
    // then a, b and c. The blank line is dropped, and carriage returns do not end up in the text.
    const auto digest = ControllerRuntimeManager::extractCompatLogLines (lines.joinIntoString ("\r\n"));
    juce::StringArray parts;
    parts.addTokens (digest, "|", {});
    parts.trim();
    ASSERT_EQ (parts.size(), 28);
    EXPECT_EQ (parts[0], "[FL-Compat] line 15");
    EXPECT_EQ (parts[24], "[FL-Compat] line 39");
    EXPECT_EQ (parts[27], "c");

    juce::TemporaryFile file;
    juce::String text = "first partial line that must go\n";
    // Makes the file longer than the 65536 bytes that are read back, so the first line falls
    // outside the tail. The text is plain ASCII, so characters equal bytes.
    while (text.length() < 70000)
        text << "filler " << text.length() << "\n";
    text << "last\n";
    file.getFile().replaceWithText (text, false, false, "\n");
    const auto tail = ControllerRuntimeManager::readLogTail (file.getFile());
    EXPECT_LE (tail.getNumBytesAsUTF8(), 65536u);
    // The cut may fall inside a line; the rest of that line is left out so that the tail begins
    // with a whole one.
    EXPECT_TRUE (tail.startsWith ("filler ")) << "starts at a line boundary: " << tail.substring (0, 40);
    EXPECT_TRUE (tail.endsWith ("last\n"));
    EXPECT_EQ (ControllerRuntimeManager::readLogTail (juce::File ("/nonexistent/log")), "");
}

#include "platform/PythonPath.h"

TEST (ControllerRuntime, ThePythonInterpreterIsNeverTakenFromTheWorkingFolder)
{
    juce::TemporaryFile name;
    const auto folder = name.getFile();
    folder.createDirectory();
    // Its path is compared but the file is never run.
    const auto local = folder.getChildFile ("python3");
    local.replaceWithText ("#!/bin/sh\n");
    // PATH and the working folder belong to the whole process and would leak into later tests, so
    // both are saved here and restored at the end.
    const auto savedPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    const auto savedWorking = juce::File::getCurrentWorkingDirectory();

    // A relative PATH entry would resolve against the folder the program starts in.
    folder.setAsCurrentWorkingDirectory();
    // Three entries that depend on the working folder: the dot, the relative bin, and the empty
    // one after the last colon, which POSIX reads as the current folder.
    setenv ("PATH", ".:bin:", 1);
    Virodad::Platform::setPythonPathSetting ({});
    EXPECT_NE (Virodad::Platform::findPythonInterpreter(), local);

    Virodad::Platform::setPythonPathSetting (local.getFullPathName());
    EXPECT_EQ (Virodad::Platform::findPythonInterpreter(), local) << "the setting wins";
    Virodad::Platform::setPythonPathSetting ("python3");
    EXPECT_NE (Virodad::Platform::findPythonInterpreter(), local) << "a relative setting is not looked up";

    Virodad::Platform::setPythonPathSetting ({});
    setenv ("PATH", savedPath.toRawUTF8(), 1);
    // Leaves the temporary folder before it is deleted.
    savedWorking.setAsCurrentWorkingDirectory();
    folder.deleteRecursively();
}

// A key given empty does not end the header: a later line of that key still
// names the driver, as long as it lies within the first thirty lines.
TEST (ControllerDriverDiscovery, AnEmptyKeyLeavesTheHeaderOpenForALaterLine)
{
    ControllerTree tree;
    tree.runtime();
    // The name key appears twice, first empty and then filled, with another key between them. The
    // filled one has to win, and the empty one must not get the script rejected.
    tree.write ("app/Controllers/Keys/device_keys.py",
                "# name =\n# supportedHardwareIds = 00 20 6B 7F\n# name = Keys 49 (dev)\nimport x\n");
    tree.write ("app/Controllers/Ids/device_ids.py",
                "# name = Ids Only\n# supportedHardwareIds =\n# supportedHardwareIds = 00 20 6b 01\n");

    auto m = tree.manager();
    const auto& drivers = m->getDrivers();
    ASSERT_EQ (drivers.size(), 2u) << tree.logged.joinIntoString ("\n");
    for (const auto& d : drivers)
    {
        if (d.id == "Keys/device_keys")
        {
            EXPECT_EQ (d.name, "Keys 49 (dev)");
            // The part in brackets is dropped, and the first word alone serves as a third token.
            EXPECT_EQ (d.tokens, juce::StringArray ({"keys 49", "keys49", "keys"}));
        }
        else
        {
            EXPECT_EQ (d.id, "Ids/device_ids");
            EXPECT_EQ (d.name, "Ids Only");
        }
        // The two headers differ in the last byte and in the case of the hex digits, yet both give
        // this vendor id.
        EXPECT_EQ (d.vendorIds, juce::StringArray ({"1c75"})) << d.id;
    }
}
