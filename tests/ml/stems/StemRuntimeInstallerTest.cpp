#include "ml/stems/PipProgressLines.h"
#include "ml/stems/StemRuntimeInstaller.h"

#include "ml/stems/StemTestSupport.h"

#include "Common/PythonChildProcess.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sys/stat.h>
#include <thread>

using Virodad::StemRuntimeInstaller;

namespace
{
// A download's status takes the package name from in front of the version, drops the path of an
// address and keeps the size in brackets when the line has one. Lines with nothing to show give an
// empty status.
TEST (StemRuntimeInstaller, PipLinesBecomeStatuses)
{
    // "-weird" has no name in front of its hyphen, so that row expects the general word "files". A
    // Collecting line keeps its version condition but loses the "(from ...)" part.
    const std::pair<const char*, const char*> cases[] = {
        {"Downloading torchaudio-2.1.0-cp311-cp311-manylinux1_x86_64.whl (2.4 MB)", "Downloading torchaudio (2.4 MB)..."},
        {"  Downloading https://download.example/whl/cpu/torchaudio-2.1.0-cp311-linux_x86_64.whl (2.4 MB)",
         "Downloading torchaudio (2.4 MB)..."},
        {"Downloading demucs-4.0.1.tar.gz", "Downloading demucs..."},
        {"Downloading -weird (1 kB)", "Downloading files..."},
        {"Collecting demucs==4.0.1", "Resolving demucs==4.0.1..."},
        {"  Collecting numpy<2 (from demucs)", "Resolving numpy<2..."},
        {"Installing collected packages: torch, demucs", "Installing packages..."},
        {"  Building wheel for demucs (setup.py): started", "Building packages..."},
        {"Requirement already satisfied: numpy in ./site", ""},
        {"Successfully installed demucs-4.0.1", ""},
    };
    for (const auto& [line, status] : cases)
        EXPECT_EQ (Virodad::describePipProgressLine (line), juce::String (status)) << line;
}

// Calls with 9 and 10 sit on either side of the limit. From ten seconds on, minutes and two-digit
// seconds follow after two blanks: 75 is 1 * 60 + 15, shown as (1:15).
TEST (StemRuntimeInstaller, ElapsedTimeJoinsTheStatusFromTenSeconds)
{
    EXPECT_EQ (StemRuntimeInstaller::withElapsed ("Working...", 9), "Working...");
    EXPECT_EQ (StemRuntimeInstaller::withElapsed ("Working...", 10), "Working...  (0:10)");
    EXPECT_EQ (StemRuntimeInstaller::withElapsed ("Working...", 75), "Working...  (1:15)");
}

TEST (StemRuntimeSources, OnlyHttpsOrTheLoopbackIsDownloadedFrom)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://bootstrap.pypa.io/get-pip.py", true},
        {"http://127.0.0.1:8000/get-pip.py", true},
        {"http://localhost/get-pip.py", true},
        {"http://bootstrap.pypa.io/get-pip.py", false},
        {"http://localhost:80@elsewhere.example/get-pip.py", false},
        {"https://user@host.example/x", false},
        {"ftp://host.example/get-pip.py", false},
        {"file:///tmp/get-pip.py", false},
        {"get-pip.py", false},
        {"", false},
    };
    for (const auto& [address, accepted] : cases)
        EXPECT_EQ (Virodad::isAcceptedDownloadAddress (address), accepted) << address;
}

// The settings' sources: each case changes one value and names what comes out
// (an address, its digest) or the refusal that keeps the built-in one.
TEST (StemRuntimeSources, SettingsAreTakenOnlyWithHttpsAndADigest)
{
    // "ab" 32 times gives the 64 hex digits of a SHA-256 digest. The mirror row puts in the
    // upper-case copy and expects the lower-case one back, so digests must be brought to lower
    // case on the way in.
    const juce::String hex (juce::String::repeatedString ("ab", 32)), upper = hex.toUpperCase();
    // The settings are written in the order bootstrap address, its digest, per-version base, wheel
    // index, per-version digests. The strings and the count after them are what must come out;
    // digest38 stays empty where no digest for 3.8 was accepted.
    struct Case
    {
        const char* name;
        Virodad::StemSourceSettings settings;
        juce::String bootstrapUrl, bootstrapSha256, perVersionBase, digest38, torchIndex;
        int refusals;
    };
    // Rows that expect a default compare with this object instead of repeating the address, so a
    // changed built-in address needs no edit here.
    const Virodad::StemRuntimeSources builtIn;
    // A refusal is counted per cause, not per value lost: the http base takes its 3.8 digest with
    // it and counts once. In the row with three versions, "3.8/../../x" is no version and "nope"
    // is no digest, which makes 2, while the good 3.8 entry still comes through. The version
    // becomes part of the script's path, so one with slashes would change the address.
    const Case cases[] = {
        {"nothing set", {}, builtIn.bootstrapUrl, "", builtIn.perVersionBaseUrl, "", builtIn.torchIndexUrl, 0},
        {"a mirror with its digest", {"https://mirror.example/get-pip.py", upper, "https://mirror.example/", "", {{"3.8", hex}}},
         "https://mirror.example/get-pip.py", hex, "https://mirror.example/", hex, builtIn.torchIndexUrl, 0},
        {"the built-in address with a digest", {"", hex, "", "", {}}, builtIn.bootstrapUrl, hex, builtIn.perVersionBaseUrl, "",
         builtIn.torchIndexUrl, 0},
        {"plain http elsewhere", {"http://mirror.example/get-pip.py", hex, "", "", {}}, builtIn.bootstrapUrl, "",
         builtIn.perVersionBaseUrl, "", builtIn.torchIndexUrl, 1},
        {"an address without a digest", {"https://mirror.example/get-pip.py", "", "", "", {}}, builtIn.bootstrapUrl, "",
         builtIn.perVersionBaseUrl, "", builtIn.torchIndexUrl, 1},
        {"a short digest", {"https://mirror.example/get-pip.py", "abc123", "", "", {}}, builtIn.bootstrapUrl, "",
         builtIn.perVersionBaseUrl, "", builtIn.torchIndexUrl, 1},
        {"a digest of other letters", {"", juce::String::repeatedString ("zz", 32), "", "", {}}, builtIn.bootstrapUrl, "",
         builtIn.perVersionBaseUrl, "", builtIn.torchIndexUrl, 1},
        {"per-version digests under an http base go with it", {"", "", "http://mirror.example/", "", {{"3.8", hex}}},
         builtIn.bootstrapUrl, "", builtIn.perVersionBaseUrl, "", builtIn.torchIndexUrl, 1},
        {"a version that is no version", {"", "", "", "", {{"3.8/../../x", hex}, {"3.9", "nope"}, {"3.8", hex}}},
         builtIn.bootstrapUrl, "", builtIn.perVersionBaseUrl, hex, builtIn.torchIndexUrl, 2},
        {"a wheel index on the loopback", {"", "", "", "http://127.0.0.1:9000/whl", {}}, builtIn.bootstrapUrl, "",
         builtIn.perVersionBaseUrl, "", "http://127.0.0.1:9000/whl", 0},
        {"a wheel index over http", {"", "", "", "http://download.example/whl", {}}, builtIn.bootstrapUrl, "",
         builtIn.perVersionBaseUrl, "", builtIn.torchIndexUrl, 1},
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop so that each row counts its refusals from zero.
        juce::StringArray refused;
        const auto s = Virodad::stemRuntimeSourcesFrom (c.settings, refused);
        EXPECT_EQ (s.bootstrapUrl, c.bootstrapUrl) << c.name;
        EXPECT_EQ (s.bootstrapSha256, c.bootstrapSha256) << c.name;
        EXPECT_EQ (s.perVersionBaseUrl, c.perVersionBase) << c.name;
        EXPECT_EQ (s.perVersionDigest ("3.8"), c.digest38) << c.name;
        EXPECT_EQ (s.torchIndexUrl, c.torchIndex) << c.name;
        EXPECT_EQ (refused.size(), c.refusals) << c.name << ": " << refused.joinIntoString ("; ");
    }
}

// Gives major and minor version of the system's Python, such as 3.11. The fixture uses it both as
// the folder name of the per-version script and as the key of that script's digest, so the two
// cannot drift apart.
juce::String pythonVersion()
{
    juce::ChildProcess p;
    // The arguments go over as a list, without a shell, so the quotes and percent signs of the
    // one-line script reach Python as written.
    p.start (juce::StringArray{"/usr/bin/python3", "-c", "import sys; sys.stdout.write('%d.%d' % sys.version_info[:2])"});
    return p.readAllProcessOutput().trim();
}

// A valid script that prints a refusal and exits with 1. It stands in for a bootstrap that
// downloads and matches its digest but will not run on this interpreter.
constexpr const char* refusingBootstrap = "import sys\nprint('ERROR: This script does not work on this Python.')\nsys.exit(1)\n";

// A user's home, a served bootstrap site, a stand-in pip and the installer
// run on this thread with its reports recorded.
class StemInstall : public ::testing::Test
{
protected:
    // The order matters: the scripts must be on disk before their digests are taken, and the
    // server must run before its base address can go into sources. A test that serves another
    // script afterwards has to renew the digest as well.
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on half a
        // fixture.
        for (auto* f : {&served, &control, &bin, &bootstrapParent})
            ASSERT_TRUE (f->createDirectory().wasOk());
        serve ("get-pip.py", VirodadTest::stemPythonFolder().getChildFile ("get_pip_standin.py").loadFileAsString());
        serve ("pip/" + version + "/get-pip.py",
               VirodadTest::stemPythonFolder().getChildFile ("get_pip_standin.py").loadFileAsString());
        server = std::make_unique<VirodadTest::LocalFileServer> (served);
        ASSERT_TRUE (server->isRunning());
        sources.bootstrapUrl = server->baseUrl() + "get-pip.py";
        sources.bootstrapSha256 = Virodad::sha256OfFile (served.getChildFile ("get-pip.py"));
        sources.perVersionBaseUrl = server->baseUrl();
        sources.perVersionSha256[version] = Virodad::sha256OfFile (served.getChildFile ("pip/" + version + "/get-pip.py"));
        // No file is put at this address; it matters as an argument in the recorded pip command.
        sources.torchIndexUrl = server->baseUrl() + "whl/cpu";
        sources.bootstrapParent = bootstrapParent;
    }

    // Makes the parent folder first, since the path may have folders in it, and overwrites what is
    // there. That is how a test swaps a script after SetUp.
    void serve (const juce::String& path, const juce::String& text)
    {
        served.getChildFile (path).getParentDirectory().createDirectory();
        served.getChildFile (path).replaceWithText (text);
    }

    // Writes an interpreter with or without pip, then runs the installer and returns when it is
    // done. pipPresent therefore decides whether the bootstrap steps happen. Neither reports nor
    // cancel is reset here, so a second call in one test adds to the reports of the first.
    StemRuntimeInstaller::Result install (bool pipPresent)
    {
        VirodadTest::InterpreterChoice choice;
        choice.pip = pipPresent;
        choice.control = control;
        const auto python = VirodadTest::writeInterpreter (bin, choice);
        StemRuntimeInstaller::Hooks hooks;
        hooks.showProgress = [this] (const juce::String& text, double fraction)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            reports.push_back ({text, fraction});
        };
        // Asked while run() is busy, and set from a second thread in the cancel test, hence the
        // atomic.
        hooks.cancelRequested = [this] { return cancel.load(); };
        hooks.shouldStop = [] { return false; };
        return StemRuntimeInstaller (python, sources, hooks).run();
    }

    // Folds neighbouring equal fractions into one, since a step may report several texts: 0.55,
    // 0.55, 0.7 gives 0.55, 0.7. A fraction that came back later would be listed again, so a step
    // backwards shows up.
    std::vector<double> fractions()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::vector<double> out;
        for (const auto& r : reports)
            if (out.empty() || out.back() != r.second)
                out.push_back (r.second);
        return out;
    }

    juce::StringArray pipCalls() const
    {
        juce::StringArray lines;
        control.getChildFile ("calls.txt").readLines (lines);
        lines.removeEmptyStrings();
        return lines;
    }

    // Worked out on each call and not stored, because the folder follows HOME, which the
    // apostrophe test changes half way.
    juce::File packages() const { return Virodad::userPythonPackagesFolder(); }
    // The temporary folder handed to pip, next to the packages folder. It must be gone after
    // success, failure and cancel alike.
    juce::File staging() const { return packages().getSiblingFile ("PythonPackages-install-tmp"); }

    // Members are built in this order and destroyed in reverse: the folders below need home, and
    // the server stops before the folder it serves is removed.
    VirodadTest::TemporaryHome home;
    VirodadTest::StemLog log;
    const juce::String version = pythonVersion();
    juce::File served = home.folder().getChildFile ("served"), control = home.folder().getChildFile ("control"),
               bin = home.folder().getChildFile ("bin"), bootstrapParent = home.folder().getChildFile ("tmp");
    std::unique_ptr<VirodadTest::LocalFileServer> server;
    Virodad::StemRuntimeSources sources;
    std::mutex mutex;
    std::vector<std::pair<juce::String, double>> reports;
    std::atomic<bool> cancel{false};
};

TEST_F (StemInstall, WithPipPresentTheTwoInstallsRunIntoThePackagesFolderStagedBesideIt)
{
    const auto result = install (true);
    ASSERT_TRUE (result.success) << result.error << "\n" << result.combinedOutput;
    // The bootstrap test sees 0.2, 0.3 and 0.4 before these two; with pip in place the run starts
    // at the first install.
    EXPECT_EQ (fractions(), (std::vector<double>{0.55, 0.7})) << "no bootstrap steps";
    EXPECT_TRUE (bootstrapParent.findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty()) << "no bootstrap folder";
    EXPECT_TRUE (packages().getChildFile ("torch/__init__.py").existsAsFile());
    EXPECT_TRUE (packages().getChildFile ("demucs/pretrained.py").existsAsFile());
    EXPECT_FALSE (staging().exists()) << "removed at the end";

    const auto calls = pipCalls();
    // Must be an ASSERT: with fewer calls the JSON below would hold no "args" array, and
    // getArray() would give a null pointer to loop over.
    ASSERT_EQ (calls.size(), 3);
    EXPECT_TRUE (calls[0].contains ("\"--version\""));
    // The order is the version query, then setuptools, then the packages themselves.
    const auto setuptools = juce::JSON::parse (calls[1]), main = juce::JSON::parse (calls[2]);
    EXPECT_EQ (setuptools["tmpdir"].toString(), staging().getFullPathName());
    juce::StringArray args;
    for (const auto& a : *main["args"].getArray())
        args.add (a.toString());
    // Comparing the whole command fixes each flag and its place. --no-build-isolation makes pip
    // build with the tools already installed, which is why setuptools has to go in by a call of
    // its own before this one. "numpy<2" arrives in one piece, not read by a shell as a
    // redirection.
    EXPECT_EQ (args.joinIntoString (" "),
               "install --upgrade --no-warn-script-location --disable-pip-version-check --progress-bar off --target "
                   + packages().getFullPathName() + " --extra-index-url " + sources.torchIndexUrl
                   + " --no-build-isolation torch torchaudio demucs==4.0.1 soundfile numpy<2");
    EXPECT_TRUE (result.combinedOutput.contains ("Successfully installed torch"));
    EXPECT_TRUE (log.contains ("[INFO] DemucsInstall - pip is already installed."));
    std::lock_guard<std::mutex> lock (mutex);
    EXPECT_TRUE (std::any_of (reports.begin(), reports.end(), [] (auto& r) { return r.first == "Downloading torchaudio (2.4 MB)..."; }));
}

// A download line indented deeper than pip's usual two blanks still names
// what is downloaded: the status comes from the line with its blanks trimmed.
TEST_F (StemInstall, ADeeperIndentedDownloadLineStillGivesItsStatus)
{
    control.createDirectory();
    control.getChildFile ("indent").replaceWithText ("1");
    const auto result = install (true);
    ASSERT_TRUE (result.success) << result.error << "\n" << result.combinedOutput;
    std::lock_guard<std::mutex> lock (mutex);
    EXPECT_TRUE (std::any_of (reports.begin(), reports.end(), [] (auto& r) { return r.first == "Downloading torchaudio (2.4 MB)..."; }));
}

// pip's output reaches the installer in pieces as the pipe gives them: a line
// cut between two reads is still one line, logged and turned into one status.
TEST_F (StemInstall, ALineSplitAcrossTwoReadsIsStillOneLine)
{
    control.createDirectory();
    control.getChildFile ("split").replaceWithText ("1");
    const auto result = install (true);
    ASSERT_TRUE (result.success) << result.error << "\n" << result.combinedOutput;
    EXPECT_TRUE (log.contains ("Downloading https://files.example/packages/torchaudio-2.1.0-cp311-linux_x86_64.whl (2.4 MB)"));
    std::lock_guard<std::mutex> lock (mutex);
    juce::StringArray statuses;
    // The same status can be reported more than once, so repeats are dropped before the list is
    // searched and printed.
    for (const auto& r : reports)
        statuses.addIfNotAlreadyThere (r.first);
    EXPECT_TRUE (statuses.contains ("Downloading torchaudio (2.4 MB)...")) << statuses.joinIntoString ("\n");
    for (const auto& status : statuses)
    {
        if (status.startsWith ("Downloading "))
        {
            EXPECT_EQ (status, "Downloading torchaudio (2.4 MB)...") << "no status from half a line";
        }
    }
}

TEST_F (StemInstall, MissingPipIsBootstrappedFromAPrivateFolderThatGoesAfterwards)
{
    const auto result = install (false);
    ASSERT_TRUE (result.success) << result.error << "\n" << result.combinedOutput;
    // 0.2 to 0.4 belong to the bootstrap, and the two installs follow as they do when pip was
    // there from the start.
    EXPECT_EQ (fractions(), (std::vector<double>{0.2, 0.3, 0.4, 0.55, 0.7}));
    EXPECT_TRUE (packages().getChildFile ("pip/__main__.py").existsAsFile());
    EXPECT_TRUE (bootstrapParent.findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty()) << "removed after the step";
    // Cuts the download's destination out of the log: the text after "to: " up to the end of that
    // line.
    const auto line = log.lines().joinIntoString ("\n").fromFirstOccurrenceOf ("Downloading get-pip.py to: ", false, false)
                          .upToFirstOccurrenceOf ("\n", false, false).trim();
    // The start of the path is compared, which leaves the rest of the folder's name and the file
    // in it open.
    EXPECT_TRUE (line.startsWith (bootstrapParent.getChildFile ("virodad_demucs_bootstrap_").getFullPathName())) << line;
    EXPECT_TRUE (log.contains ("pip is missing and will be bootstrapped."));
}

TEST_F (StemInstall, ARefusedRootBootstrapRetriesWithTheScriptForThisPythonVersion)
{
    serve ("get-pip.py", refusingBootstrap);
    // Without the new digest the run would end at the checksum, and the script would not get the
    // chance to refuse.
    sources.bootstrapSha256 = Virodad::sha256OfFile (served.getChildFile ("get-pip.py"));
    const auto result = install (false);
    ASSERT_TRUE (result.success) << result.error;
    EXPECT_TRUE (log.contains ("Root get-pip.py refused this interpreter; retrying with the per-version bootstrap for Python " + version + "."));
    // Output of the refused attempt stays in the result even though the run as a whole succeeds.
    EXPECT_TRUE (result.combinedOutput.contains ("ERROR: This script does not work on this Python."));
    EXPECT_TRUE (packages().getChildFile ("pip/__main__.py").existsAsFile());
}

TEST_F (StemInstall, ADownloadThatDoesNotMatchItsChecksumIsDeletedAndNeverRun)
{
    // Has the length of a digest but is not the served script's, so the download itself works and
    // the comparison fails.
    sources.bootstrapSha256 = juce::String::repeatedString ("0", 64);
    const auto result = install (false);
    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.error, "Download of get-pip.py did not match its checksum.");
    EXPECT_FALSE (packages().getChildFile ("pip").exists()) << "the script never ran";
    // Searches subfolders too, so a script left behind inside a bootstrap folder would be found.
    EXPECT_TRUE (bootstrapParent.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    // The run ends at 0.3, short of the 0.4 that follows in a bootstrap that goes through.
    EXPECT_EQ (fractions().back(), 0.3);
}

TEST_F (StemInstall, AddressesWithoutHttpsOrAChecksumAreRefused)
{
    // sources goes straight to the installer here, not through stemRuntimeSourcesFrom, so these
    // are the installer's own refusals and not those of the settings.
    sources.bootstrapUrl = "http://bootstrap.example/get-pip.py";
    EXPECT_EQ (install (false).error, "Download of get-pip.py was refused: its address must use https.");
    // The good address is put back first, which leaves the missing digest as the one thing wrong.
    sources.bootstrapUrl = server->baseUrl() + "get-pip.py";
    sources.bootstrapSha256 = {};
    EXPECT_EQ (install (false).error, "Download of get-pip.py has no checksum to check it against.");
}

TEST_F (StemInstall, AnApostropheInTheFoldersChangesNothing)
{
    // A user named O'Brien: the download's destination and the packages
    // folder carry the quote; the code that downloads is fixed.
    VirodadTest::TemporaryHome quoted;
    const auto home2 = quoted.folder().getChildFile ("O'Brien's home");
    ASSERT_TRUE (home2.createDirectory().wasOk());
    // Moves the packages folder, while bin, control and served stay in the fixture's first home.
    setenv ("HOME", home2.getFullPathName().toRawUTF8(), 1);
    sources.bootstrapParent = home2.getChildFile ("it's temp");
    ASSERT_TRUE (sources.bootstrapParent.createDirectory().wasOk());
    const auto result = install (false);
    ASSERT_TRUE (result.success) << result.error << "\n" << result.combinedOutput;
    // Makes sure the run did use the quoted folder; otherwise the checks below could pass without
    // testing the quote.
    EXPECT_TRUE (packages().getFullPathName().contains ("O'Brien's home"));
    EXPECT_TRUE (packages().getChildFile ("pip/__main__.py").existsAsFile());
    EXPECT_TRUE (packages().getChildFile ("torch/__init__.py").existsAsFile());
}

TEST_F (StemInstall, AFailingCommandNamesItselfAndItsExitCode)
{
    const std::tuple<const char*, int, const char*> cases[] = {
        {"fail_setuptools", 3, "Failed to install Python build dependencies. (exit code 3)"},
        {"fail_torch", 1, "Failed to install the stem separation packages. (exit code 1)"},
    };
    for (const auto& [file, code, error] : cases)
    {
        control.getChildFile (file).replaceWithText (juce::String (code));
        const auto result = install (true);
        EXPECT_FALSE (result.success);
        EXPECT_EQ (result.error, juce::String (error));
        // The part after the underscore names the package, so fail_torch expects "Could not
        // install torch". The line break at the end of the output is trimmed before the
        // comparison.
        EXPECT_TRUE (result.combinedOutput.trimEnd().endsWith ("ERROR: Could not install " + juce::String (file).fromFirstOccurrenceOf ("_", false, false)))
            << result.combinedOutput;
        EXPECT_FALSE (staging().exists());
        // A leftover fail_setuptools would stop the next row at the earlier step, before torch is
        // reached.
        control.getChildFile (file).deleteFile();
    }
}

TEST_F (StemInstall, CancelKillsTheRunningPipAndRemovesTheStaging)
{
    control.getChildFile ("slow").create();
    // install() blocks this thread until the run ends, so the flag has to be set from another one.
    // The 800 ms let pip get started first.
    std::thread canceller (
        [this]
        {
            juce::Thread::sleep (800);
            cancel = true;
        });
    const auto started = juce::Time::getMillisecondCounter();
    const auto result = install (true);
    // Comes before the checks because a std::thread destroyed while still joinable ends the whole
    // program.
    canceller.join();
    // The limit lies well between the 800 ms and pip's minute, so staying under it shows that pip
    // was killed and not waited for. The unsigned difference stays right when the millisecond
    // counter wraps.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 6000u) << "pip sleeps for a minute";
    EXPECT_FALSE (result.success);
    EXPECT_EQ (result.error, "Stem separation runtime installation cancelled.");
    EXPECT_TRUE (log.contains ("[INFO] DemucsInstall - Install command cancelled by user."));
    EXPECT_FALSE (staging().exists());
}
} // namespace
