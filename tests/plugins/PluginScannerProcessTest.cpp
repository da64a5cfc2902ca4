#include "plugins/ClapTestSupport.h"
#include "plugins/PluginScannerProcess.h"
#include "plugins/clap/ClapEntryLibrary.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include <signal.h>

using namespace Virodad;

namespace
{
// Owns what a request from make only points to: the counters, the scanning flag and, through the
// sink, the rows. It has to outlive the examination and stay at the same address.
struct Examined
{
    std::map<juce::String, PluginRows> rows;
    ScanCounters counters;
    std::atomic<bool> scanning{true};
    juce::File folder = juce::File::createTempFile ("scan-files");
    juce::File log;

    Examined() { folder.createDirectory(); }
    ~Examined() { folder.deleteRecursively(); }

    // Takes log as it is at the time of the call, so a test that wants a log sets it first. The
    // template row supplies the path and the name that a failed file is still listed under.
    PluginExamination make (const juce::String& path)
    {
        PluginExamination e;
        e.pluginPath = path;
        e.scannerFile = juce::File (VIRODAD_SCANNER_STANDIN);
        e.scanLogFile = log;
        e.templateRow.name = juce::File (path).getFileNameWithoutExtension();
        e.templateRow.path = path;
        e.counters = &counters;
        e.sink = [this] (const juce::String& p, const PluginRows& r) { rows[p] = r; };
        e.scanning = &scanning;
        e.stallTimeoutMs = 1500;
        return e;
    }

    // The content is the same for each of these files, so the stem alone selects the behaviour.
    juce::String behaviourFile (const char* stem)
    {
        auto f = folder.getChildFile (juce::String (stem) + ".clap");
        f.replaceWithText ("x");
        return f.getFullPathName();
    }
};

// Counted in a folder of the test's own: other test processes scan at the
// same time and leave their files in the shared temp folder for a moment.
int workFiles (const juce::File& folder)
{
    // The star at the end also finds names that go on after .json.
    return folder.findChildFiles (juce::File::findFiles, false, "*.scanresult.json*").size();
}
} // namespace

TEST (PluginScannerProcess, AGoodFileBecomesOneRowPerPlugin)
{
    Examined x;
    const auto path = VirodadTest::testClapFile ("VirodadTestClap").getFullPathName();
    auto e = x.make (path);
    PluginInfo previous;
    // The synth is the second plugin in the file, while its previous row is the first and only one
    // given, so a match by position would mark the wrong row.
    previous.uid = Virodad::Clap::clapPluginUid ("org.virodad.test.synth");
    previous.isFavourite = true;
    previous.typeOverride = "Effect";
    e.previousRows = {previous};
    const auto work = x.folder.getChildFile ("work");
    ASSERT_TRUE (work.createDirectory());
    e.workFolder = work;

    EXPECT_EQ (examinePluginFile (e), ExaminationEnd::finished);
    const auto& rows = x.rows[path];
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].name, "Test Gain");
    EXPECT_EQ (rows[0].type, "Effect");
    EXPECT_EQ (rows[0].format, "CLAP");
    // The scanned type stays although the override says Effect. The counters go by the scanned
    // type as well, otherwise there would be 2 effects and no instrument.
    EXPECT_EQ (rows[1].type, "Instrument");
    EXPECT_TRUE (rows[1].isFavourite); // same uid as the previous row
    EXPECT_EQ (rows[1].typeOverride, "Effect");
    EXPECT_FALSE (rows[0].isFavourite);
    EXPECT_EQ (rows[2].type, "MidiEffect");
    EXPECT_TRUE (rows[0].scannerOutput.startsWith ("[stand-in] log line before the document"));
    EXPECT_EQ (x.counters.effectCount.load(), 1);
    EXPECT_EQ (x.counters.instrumentCount.load(), 1);
    EXPECT_EQ (x.counters.midiEffectCount.load(), 1);
    EXPECT_EQ (workFiles (work), 0); // result, part and status files are gone
}

TEST (PluginScannerProcess, FailuresBecomeRowsWithReasons)
{
    Examined x;
    // The logs folder does not exist yet, so the examination has to create it along with the file.
    x.log = x.folder.getChildFile ("logs/scan.log");
    const auto crashing = VirodadTest::testClapFile ("VirodadTestClapCrashOnLoad").getFullPathName();
    const auto hanging = VirodadTest::testClapFile ("VirodadTestClapHangOnLoad").getFullPathName();
    struct Case
    {
        juce::String path;
        juce::String type, errorStart, output;
    };
    const Case cases[] = {
        {crashing, "Crashed", "The scanner process died", "(Scanner exited without a result)"},
        {hanging, "Crashed", "Timed out after 1 s while loading the plugin file", "(Process killed after timeout)"},
        {x.behaviourFile ("garbage"), "Invalid", "Invalid scanner output", "Raw output:\nthis is not what the host expects"},
        {x.behaviourFile ("error"), "Incompatible", "built for another processor", ""},
        {x.behaviourFile ("silent"), "Crashed", "The scanner process died (exit code 0x5) while loading the plugin file",
         "(Scanner exited without a result)"},
        {x.behaviourFile ("window"), "Crashed",
         "Timed out after 1 s while showing its editor - the plugin had a window open: \"Register now\"",
         "(Process killed after timeout)"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (examinePluginFile (x.make (c.path)), ExaminationEnd::finished);
        const auto& rows = x.rows[c.path];
        ASSERT_EQ (rows.size(), 1u) << c.path;
        EXPECT_EQ (rows[0].type, c.type) << c.path;
        EXPECT_TRUE (rows[0].error.startsWith (c.errorStart)) << rows[0].error;
        // An empty output in the table means that it is not checked, not that it has to be empty.
        if (c.output.isNotEmpty())
        {
            EXPECT_EQ (rows[0].scannerOutput, c.output) << c.path;
        }
        EXPECT_EQ (rows[0].path, c.path);
    }
    // Crashing, hanging, silent and window: a timeout counts as a crash, so four of the six cases
    // end up here. Each of the other two has its own counter.
    EXPECT_EQ (x.counters.crashedCount.load(), 4);
    EXPECT_EQ (x.counters.invalidCount.load(), 1);
    EXPECT_EQ (x.counters.incompatibleCount.load(), 1);

    const auto log = x.log.loadFileAsString();
    EXPECT_TRUE (log.contains ("[stand-in] examining " + crashing)); // the scanner's own lines
    EXPECT_TRUE (log.contains ("[CRASHED] " + crashing + " reason=The scanner process died"));
    EXPECT_TRUE (log.contains ("[CRASHED] " + hanging + " reason=timeout: Timed out after"));
    EXPECT_TRUE (log.contains ("reason=Invalid scanner output"));
}

TEST (PluginScannerProcess, AScannerThatKeepsChangingPhaseIsNotKilled)
{
    Examined x;
    const auto path = x.behaviourFile ("phases"); // 2.4 s in six phases, each shorter than the 1.5 s stall limit
    // Six phases in 2.4 s are about 0.4 s each. The limit starts again whenever the phase changes;
    // measured over the whole run, 1.5 s would be exceeded.
    EXPECT_EQ (examinePluginFile (x.make (path)), ExaminationEnd::finished);
    ASSERT_EQ (x.rows[path].size(), 1u);
    EXPECT_EQ (x.rows[path][0].name, "Slow");
}

// A scanner that leaves its result but goes on running is ended before the
// rows and the log line are written: it may still be appending to the log.
TEST (PluginScannerProcess, AScannerStillRunningAfterItsResultIsEndedBeforeTheRows)
{
    Examined x;
    x.log = x.folder.getChildFile ("logs/scan.log");
    const auto path = x.behaviourFile ("linger");
    auto e = x.make (path);
    // Far above the 10 s allowed below, so a quick return shows that the result ended the wait and
    // not the stall limit.
    e.stallTimeoutMs = 20000;
    const auto work = x.folder.getChildFile ("work");
    ASSERT_TRUE (work.createDirectory());
    e.workFolder = work;
    // Starts as true, so the test also fails when the sink is not called or its assertion ends the
    // lambda early.
    bool scannerAliveAtRows = true;
    e.sink = [&] (const juce::String& p, const PluginRows& r)
    {
        const auto pids = work.findChildFiles (juce::File::findFiles, false, "*.pid");
        ASSERT_EQ (pids.size(), 1);
        // Signal 0 sends nothing and only asks whether the process exists. An ended child that
        // nobody has waited for still exists, so the scanner must be both ended and waited for by
        // now.
        scannerAliveAtRows = ::kill ((pid_t) pids[0].loadFileAsString().getIntValue(), 0) == 0;
        x.rows[p] = r;
    };
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_EQ (examinePluginFile (e), ExaminationEnd::finished);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u);
    ASSERT_EQ (x.rows[path].size(), 1u);
    EXPECT_EQ (x.rows[path][0].error, "no plug-in inside");
    EXPECT_FALSE (scannerAliveAtRows);
    // This has to be the last line of the log; a scanner still running could have written after
    // it.
    EXPECT_TRUE (x.log.loadFileAsString().trimEnd().endsWith ("[INVALID] " + path + " error=no plug-in inside"));
    // Cleared first, so that the count below looks only at what else was left in the folder.
    for (const auto& f : work.findChildFiles (juce::File::findFiles, false, "*.pid"))
        f.deleteFile();
    EXPECT_EQ (workFiles (work), 0);
}

TEST (PluginScannerProcess, StoppingKillsTheScannerWithoutARow)
{
    Examined x;
    const auto path = x.behaviourFile ("window");
    auto e = x.make (path);
    // The limit is so long that only the flag, cleared after 300 ms, can end the run within the 5
    // s allowed below.
    e.stallTimeoutMs = 60000;
    std::thread stopper ([&] {
        juce::Thread::sleep (300);
        x.scanning = false;
    });
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_EQ (examinePluginFile (e), ExaminationEnd::stopped);
    // Joined while x still exists, because the thread writes to its flag.
    stopper.join();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
    // The sink was not called at all: even an empty list of rows would have made an entry for the
    // path.
    EXPECT_TRUE (x.rows.empty());
}

TEST (PluginScannerProcess, AScannerThatCannotStartGivesAnInvalidRow)
{
    Examined x;
    auto e = x.make ("/p/A.clap");
    e.scannerFile = juce::File ("/nowhere/Zurozuvu");
    // A failed start is no separate kind of end. It counts as finished and gives the file a row
    // with the reason.
    EXPECT_EQ (examinePluginFile (e), ExaminationEnd::finished);
    ASSERT_EQ (x.rows["/p/A.clap"].size(), 1u);
    EXPECT_EQ (x.rows["/p/A.clap"][0].error, "Failed to start scanner");
    EXPECT_EQ (x.rows["/p/A.clap"][0].type, "Invalid");
}

TEST (PluginScannerProcess, DocumentsBecomeRows)
{
    Examined x;
    auto e = x.make ("/p/A.vst3");
    PluginInfo previous;
    previous.isBlacklisted = true; // comes with the template
    e.templateRow.isBlacklisted = true;
    e.previousRows = {previous};
    struct Case
    {
        const char* json;
        size_t rows;
        const char* firstType;
    };
    // An error wins over the plugins beside it. An empty list is a valid result with no rows. In
    // the third document the number 3 is skipped and two objects remain, the first without a type,
    // which becomes Effect. An object without a plugins list is itself taken as one plugin.
    const Case cases[] = {
        {R"({"error": "broken", "plugins": [{"name": "x"}]})", 1, "Invalid"},
        {R"({"plugins": []})", 0, nullptr},
        {R"({"plugins": [3, {"uid": 9}, {"type": "Instrument"}]})", 2, "Effect"},
        {R"({"name": "Single", "type": "MidiEffect"})", 1, "MidiEffect"},
    };
    for (const auto& c : cases)
    {
        // Cleared each time, so that the count below proves a call of the sink for this document,
        // even one with no rows.
        x.rows.clear();
        EXPECT_TRUE (interpretScanResult (e, juce::JSON::parse (c.json), c.json));
        ASSERT_EQ (x.rows.count ("/p/A.vst3"), 1u) << c.json;
        const auto& rows = x.rows["/p/A.vst3"];
        ASSERT_EQ (rows.size(), c.rows) << c.json;
        if (c.firstType != nullptr)
        {
            EXPECT_EQ (rows[0].type, c.firstType);
            EXPECT_EQ (rows[0].scannerOutput, c.json);
            EXPECT_TRUE (rows[0].isBlacklisted);
        }
    }
    // Still holds the rows of the last document in the table, so a case added at the end would
    // change what is checked here.
    const auto& last = x.rows["/p/A.vst3"];
    EXPECT_EQ (last[0].format, "VST3");
    EXPECT_EQ (last[0].name, "Single");
    // A failed JSON parse gives an empty var like this one. The false return tells the caller that
    // the text held no result.
    EXPECT_FALSE (interpretScanResult (e, {}, "text"));
}

TEST (PluginScannerProcess, StatusText)
{
    EXPECT_EQ (describeScanStatus (parseScanStatus ("")), "");
    EXPECT_EQ (describeScanStatus (parseScanStatus ("  loading  \n")), " while loading");
    // The first line is the phase, here empty. Each later line that is not blank is a window
    // title, with the spaces around it removed. Two titles give the plural wording; the single
    // window in the failure table gives "a window open".
    EXPECT_EQ (describeScanStatus (parseScanStatus ("\nA\n\n B ")), " - the plugin had windows open: \"A\", \"B\"");
}

TEST (PluginScannerProcess, AVst3BundleIsExaminedToo)
{
    Examined x;
    // This path comes from the build and names a bundle, which goes through the same examination
    // as the single CLAP files above.
    const juce::String path (VIRODAD_TEST_VST3_SYNTH);
    EXPECT_EQ (examinePluginFile (x.make (path)), ExaminationEnd::finished);
    ASSERT_EQ (x.rows[path].size(), 1u);
    EXPECT_EQ (x.rows[path][0].name, "VirodadTestVst3Synth");
    EXPECT_EQ (x.rows[path][0].format, "VST3");
    EXPECT_EQ (x.rows[path][0].type, "Instrument");
}
