/*
 * Starts the scanner program as a child process and judges it from outside: by its exit code or
 * signal, its standard output, and the result, status and log files it leaves. The fixture keeps
 * those files in one temporary folder and builds the command line. A test usually lets the child
 * end before reading them; the parent-death test polls the status file of a child still running.
 * The exit codes checked are 0 for an examined file, even one with an error to report, 1 for a
 * missing path or file, and 3 for a parent that is gone.
 */
#include "fixtures/clap/TestClapProbe.h"
#include "scanner/BinaryFixtures.h"
#include "support/ChildRun.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace
{
using VirodadTest::runChild;

// Takes the bare name: "VirodadTestClap" gives clap/VirodadTestClap.clap below the test plug-in
// folder.
juce::File testClap (const char* name)
{
    return juce::File (VIRODAD_TEST_PLUGIN_DIR).getChildFile ("clap").getChildFile (juce::String (name) + ".clap");
}

class ZurozuvuTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    juce::File dir() const { return folder.getFile(); }
    juce::File result() const { return dir().getChildFile ("x.scanresult.json"); }
    // The status name is the whole result name with ".status" added, here
    // x.scanresult.json.status, not the result name with its extension replaced.
    juce::File status() const { return juce::File (result().getFullPathName() + ".status"); }
    // SetUp creates the temporary folder but not "logs", so a log line read from here also shows
    // that the scanner made the folder itself.
    juce::File log() const { return dir().getChildFile ("logs/scan.log"); }

    void SetUp() override { dir().createDirectory(); }
    void TearDown() override { dir().deleteRecursively(); }

    // The program and the plug-in path come first, the options after them. Extras go last, so a
    // test can add options without disturbing the values of the fixed ones.
    juce::StringArray scanArgs (const juce::String& plugin, const juce::StringArray& extra = {}) const
    {
        juce::StringArray args{VIRODAD_ZUROZUVU,           plugin,  "--result-file",
                               result().getFullPathName(), "--log", log().getFullPathName()};
        args.addArray (extra);
        return args;
    }
    // A missing or unreadable result parses to a void value. Looking up a property of it gives
    // void again, and getArray() gives null, which is why tests check the array pointer before
    // using it.
    juce::var resultDocument() const { return juce::JSON::parse (result().loadFileAsString()); }
    // Gives the empty string while there is no status file, because an index outside a StringArray
    // yields one. Tests can therefore poll it before the scanner has written anything.
    juce::String phase() const { return juce::StringArray::fromLines (status().loadFileAsString())[0]; }
};

TEST_F (ZurozuvuTest, NoArgumentsWritesOneLineAndExitsOne)
{
    const auto run = runChild ({VIRODAD_ZUROZUVU}, 20000);
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 1);
    // The whole output is compared, with its line feed, so an extra log line on standard output
    // would fail here.
    EXPECT_EQ (run.output, "{\"error\": \"No plugin path provided\"}\n");
}

TEST_F (ZurozuvuTest, GoodClapListsEveryTypeWithItsFacts)
{
    // The parent named is this test process, which outlives the scan, so watching it must not end
    // the scan early.
    const auto run = runChild (scanArgs (testClap ("VirodadTestClap").getFullPathName(),
                                         {"--verbose", "--parent-pid", juce::String ((int)getpid())}),
                               30000);
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 0);
    EXPECT_FALSE (juce::File (result().getFullPathName() + ".part").exists());

    const auto doc = resultDocument();
    EXPECT_EQ (doc["bundlePath"].toString(), testClap ("VirodadTestClap").getFullPathName());
    const auto* plugins = doc["plugins"].getArray();
    ASSERT_NE (plugins, nullptr);
    ASSERT_EQ (plugins->size(), 3);
    EXPECT_EQ ((*plugins)[0]["name"].toString(), "Test Gain");
    EXPECT_EQ ((*plugins)[0]["type"].toString(), "Effect");
    EXPECT_EQ ((*plugins)[1]["type"].toString(), "Instrument");
    EXPECT_EQ ((*plugins)[2]["type"].toString(), "MidiEffect");
    EXPECT_EQ ((int)(*plugins)[0]["audioOutBuses"], 1);
    EXPECT_EQ ((*plugins)[1]["presets"][0]["name"].toString(), "Test Synth");
    // Standard output carries the same document.
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (run.output)), juce::JSON::toString (doc));

    // The status file holds the latest phase, so after a full scan it names the last step of the
    // last type. The log, in contrast, keeps the earlier lines.
    EXPECT_EQ (phase(), "reading the presets of org.virodad.test.echo");
    const auto logText = log().loadFileAsString();
    EXPECT_TRUE (logText.contains ("[INFO] Scanning: " + testClap ("VirodadTestClap").getFullPathName() + "\r\n"));
    // An entry runs over several lines: each break is CR LF and the continuation is indented by
    // seven spaces.
    EXPECT_TRUE (logText.contains ("[INFO] Found: Test Synth (CLAP)\r\n       manufacturer=Virodad Tests"));
}

TEST_F (ZurozuvuTest, NoPresetsLeavesPresetsEmpty)
{
    const auto run = runChild (scanArgs (testClap ("VirodadTestClap").getFullPathName(), {"--no-presets"}), 30000);
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 0);
    const auto doc = resultDocument();
    // The loop below dereferences the array, so a missing one has to stop the test here.
    ASSERT_NE (doc["plugins"].getArray(), nullptr);
    EXPECT_EQ (doc["plugins"].getArray()->size(), 3);
    for (const auto& entry : *doc["plugins"].getArray())
        EXPECT_EQ (entry["presets"].getArray()->size(), 0);
    // Without presets the last step is the creation of the last type, where the full scan above
    // ends with reading that type's presets.
    EXPECT_EQ (phase(), "creating org.virodad.test.echo");
    EXPECT_FALSE (log().loadFileAsString().contains ("Preset enumeration start"));
}

TEST_F (ZurozuvuTest, FilesThatAreNoPluginOrMissing)
{
    const auto textClap = dir().getChildFile ("notes.clap");
    // The text has 73 characters, more than the 64 bytes of a 64-bit ELF header, so the file
    // cannot be turned away merely for being too short.
    textClap.replaceWithText ("these are notes, not a plug-in; long enough to be more than an ELF header");
    const auto textVst3 = dir().getChildFile ("notes.vst3");
    textVst3.replaceWithText ("these are notes, not a plug-in; long enough to be more than an ELF header");
    const auto armClap = dir().getChildFile ("arm.clap");
    VirodadTest::writeElfFile (armClap, 0xb7);

    // A file that is not there gives code 1. A file that was looked at and found unusable gives
    // code 0, with the reason and a type in the result. The result document is written in both
    // cases.
    const struct
    {
        juce::String path;
        int code;
        const char* errorStart;
        const char* type;
    } cases[] = {
        {dir().getChildFile ("missing.clap").getFullPathName(), 1, "Plugin file not found", ""},
        // An empty first argument is still a path: it names no file.
        {"", 1, "Plugin file not found", ""},
        {textClap.getFullPathName(), 0, "The plugin file could not be loaded: Failed to load ", "Invalid"},
        {textVst3.getFullPathName(), 0, "Incompatible CPU architecture - it is not a Linux binary for this CPU (",
         "Incompatible"},
        {armClap.getFullPathName(), 0, "Incompatible: built for ARM64, this app is x64", "Incompatible"},
    };
    for (const auto& c : cases)
    {
        // Without this a case whose scan wrote nothing would be judged by the document of the case
        // before it.
        result().deleteFile();
        const auto run = runChild (scanArgs (c.path), 30000);
        ASSERT_TRUE (run.exited) << c.path;
        EXPECT_EQ (run.code, c.code) << c.path;
        const auto doc = resultDocument();
        // Just the start is compared, because the rest of a message can carry details such as the
        // loader's own text.
        EXPECT_TRUE (doc["error"].toString().startsWith (c.errorStart)) << doc["error"].toString();
        EXPECT_EQ (doc["type"].toString(), c.type) << c.path;
    }
    // Nothing was loaded for the foreign binary, so no phase was ever written.
    status().deleteFile();
    // The table's cases share one status file, so it is deleted before this run; otherwise a phase
    // left by an earlier case would be taken for one of this scan.
    runChild (scanArgs (armClap.getFullPathName()), 30000);
    EXPECT_FALSE (status().exists());
}

TEST_F (ZurozuvuTest, CrashWhileLoadingLeavesNoResultAndTheLoadingPhase)
{
    const auto run = runChild (scanArgs (testClap ("VirodadTestClapCrashOnLoad").getFullPathName()), 30000);
    // A process ended by a signal has no exit code. Checking the time-out as well tells a crash of
    // the plug-in from a child that runChild had to stop.
    EXPECT_FALSE (run.exited);
    EXPECT_FALSE (run.timedOut);
    EXPECT_NE (run.signal, 0);
    EXPECT_FALSE (result().exists());
    EXPECT_EQ (phase(), "loading the plugin file");
}

TEST_F (ZurozuvuTest, ParentDeathEndsAHangingScanWithCodeThree)
{
    // A sleeping process plays the parent, so that it can be killed while the test itself lives on
    // to watch the scanner.
    const auto parent = VirodadTest::startChild ({"/bin/sleep", "60"});
    ASSERT_GT (parent, 0);
    const auto scanner = VirodadTest::startChild (
        scanArgs (testClap ("VirodadTestClapHangOnLoad").getFullPathName(), {"--parent-pid", juce::String (parent)}));
    ASSERT_GT (scanner, 0);

    // Waits up to 500 times 20 ms, ten seconds, for the scanner to report the load.
    for (int i = 0; i < 500 && phase() != "loading the plugin file"; ++i)
        juce::Thread::sleep (20);
    ASSERT_EQ (phase(), "loading the plugin file");
    // The phase is written before the load starts, as the crash test shows, so the scanner gets
    // another 300 ms to enter the call that hangs.
    juce::Thread::sleep (300);

    kill (parent, SIGKILL);
    // A killed child stays a zombie until it is reaped, and its pid still exists until then. A
    // scanner that looks for the pid would go on finding it.
    waitpid (parent, nullptr, 0);
    const auto start = juce::Time::getMillisecondCounter();
    const auto end = VirodadTest::waitChild (scanner, 10000);
    EXPECT_TRUE (end.exited);
    EXPECT_EQ (end.code, 3);
    // The plug-in's load does not return, so the exit has to come from the watch on the parent.
    // Two seconds bound its reaction; the ten seconds above merely keep the test from hanging.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
    EXPECT_FALSE (result().exists());
}

TEST_F (ZurozuvuTest, ParentThatDoesNotExistEndsAtOnce)
{
    const auto gone = VirodadTest::startChild ({"/bin/true"});
    // The child is waited for first, so the number passed on belongs to a process that has ended.
    VirodadTest::waitChild (gone, 10000);
    const auto run = runChild (
        scanArgs (testClap ("VirodadTestClap").getFullPathName(), {"--parent-pid", juce::String (gone)}), 30000);
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 3);
    // No output, result or status: the parent is checked before the scan does any of its work.
    EXPECT_TRUE (run.output.isEmpty());
    EXPECT_FALSE (result().exists());
    EXPECT_FALSE (status().exists());
}

TEST_F (ZurozuvuTest, ResultFileAsLastArgumentIsIgnored)
{
    // Two faulty options at once: a parent pid that is no number and an option without its value.
    // The scan must run as if neither were given, so its document appears on standard output and
    // the folder stays empty.
    const auto run = runChild ({VIRODAD_ZUROZUVU, testClap ("VirodadTestClap").getFullPathName(), "--parent-pid",
                                "not-a-number", "--result-file"},
                               30000);
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 0);
    EXPECT_EQ (juce::JSON::parse (run.output)["plugins"].getArray()->size(), 3);
    EXPECT_EQ (dir().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (ZurozuvuTest, EmptyResultAndLogValuesWriteNoFiles)
{
    // Run from an empty working folder: an empty value must not name that folder.
    const auto work = dir().getChildFile ("work");
    ASSERT_TRUE (work.createDirectory());
    // The shell script takes "sh" as $0 and the working folder as $1. After the shift, "$@" is the
    // scanner with its arguments, and the empty ones survive because of the quotes. exec replaces
    // the shell, so the exit code is the scanner's own.
    const auto run =
        runChild ({"/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", work.getFullPathName(), VIRODAD_ZUROZUVU,
                   testClap ("VirodadTestClap").getFullPathName(), "--result-file", "", "--log", ""},
                  30000);
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 0);
    EXPECT_EQ (juce::JSON::parse (run.output)["plugins"].getArray()->size(), 3);
    EXPECT_TRUE (work.isDirectory());
    EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    // The one entry is the "work" folder itself; the count does not go into subfolders.
    EXPECT_EQ (dir().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
} // namespace

namespace
{
TEST_F (ZurozuvuTest, GoodVst3BundlesAreScanned)
{
    const struct
    {
        const char* bundle;
        const char* name;
        const char* type;
        bool midiIn;
    } cases[] = {{VIRODAD_TEST_VST3_GAIN, "VirodadTestVst3Gain", "Effect", false},
                 {VIRODAD_TEST_VST3_SYNTH, "VirodadTestVst3Synth", "Instrument", true}};
    for (const auto& c : cases)
    {
        // The result file is shared by both bundles, so the second must not be judged by the first
        // one's document.
        result().deleteFile();
        const auto run = runChild (scanArgs (c.bundle, {"--verbose"}), 60000);
        ASSERT_TRUE (run.exited) << c.bundle;
        EXPECT_EQ (run.code, 0);
        const auto doc = resultDocument();
        const auto* plugins = doc["plugins"].getArray();
        ASSERT_NE (plugins, nullptr) << result().loadFileAsString();
        ASSERT_EQ (plugins->size(), 1);
        const auto& entry = (*plugins)[0];
        EXPECT_EQ (entry["name"].toString(), c.name);
        EXPECT_EQ (entry["format"].toString(), "VST3");
        EXPECT_EQ (entry["type"].toString(), c.type);
        EXPECT_EQ ((bool)entry["midiIn"], c.midiIn);
        // For these VST3 bundles the phase carries the plug-in's name, where the CLAP scans above
        // carry its id.
        EXPECT_EQ (phase(), juce::String ("reading the presets of ") + c.name);
        // The bundle's Linux binary was checked before the load.
        EXPECT_FALSE (log().loadFileAsString().contains ("Incompatible"));
    }
}
} // namespace

namespace
{
// Reads the number as 0xRRGGBB. The casts keep the low eight bits: 0x123456 gives red 0x12, green
// 0x34 and blue 0x56.
juce::Colour colourOf (unsigned rgb)
{
    return juce::Colour ((juce::uint8) (rgb >> 16), (juce::uint8) (rgb >> 8), (juce::uint8)rgb);
}

// Allows 12 steps per channel for what scaling and storing do to a colour: 100 and 112 match, 100
// and 113 do not. Alpha is not compared, so a test that cares checks it separately.
bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 12 && std::abs (a.getGreen() - b.getGreen()) <= 12 &&
           std::abs (a.getBlue() - b.getBlue()) <= 12;
}
} // namespace

// The test CLAP's "draws" editor paints a native X11 child window with Xlib;
// no component snapshot sees that, so the cover comes from the X server.
TEST_F (ZurozuvuTest, CoverOfAnEditorThatDrawsInANativeWindowShowsWhatItDrew)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (xvfb-run)";
    juce::StringPairArray environment;
    // The covers go below the home folder, so giving the child this one keeps them inside the
    // test's folder; the path check further down relies on it.
    environment.set ("HOME", dir().getFullPathName());
    environment.set ("VIRODAD_TEST_CLAP_GUI", "draws");
    const auto run = runChild (
        scanArgs (testClap ("VirodadTestClap").getFullPathName(), {"--screenshot", "--no-presets", "--verbose"}), 90000,
        environment);
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 0);

    const auto doc = resultDocument();
    const auto* plugins = doc["plugins"].getArray();
    ASSERT_NE (plugins, nullptr);
    ASSERT_EQ (plugins->size(), 3);
    // Only the gain type has an editor.
    EXPECT_FALSE ((*plugins)[1].hasProperty ("screenshotPath"));
    EXPECT_FALSE ((*plugins)[2].hasProperty ("screenshotPath"));
    for (const auto& entry : *plugins)
    {
        if (entry["name"].toString() != "Test Gain")
            continue;
        const juce::File cover (entry["screenshotPath"].toString());
        ASSERT_TRUE (cover.existsAsFile()) << entry["name"].toString() << "\n" << log().loadFileAsString();
        EXPECT_TRUE (cover.getFullPathName().startsWith (dir().getFullPathName()));
        EXPECT_TRUE (cover.getFullPathName().contains ("/Virodad/plugin_covers/"));
        const auto image = juce::ImageFileFormat::loadFrom (cover);
        ASSERT_TRUE (image.isValid());
        // 600 by 400 drawn, 320 by 213 kept.
        EXPECT_EQ (image.getWidth(), 320);
        // The height follows from the width: 400 * 320 / 600 is 213.3, cut to 213.
        EXPECT_EQ (image.getHeight(), 213);
        // The three points lie well inside the left half, the upper right and the lower right of
        // the 320 by 213 image, away from the edges where scaling mixes neighbouring colours.
        EXPECT_TRUE (near (image.getPixelAt (80, 106), colourOf (testClapEditorLeft)))
            << image.getPixelAt (80, 106).toString();
        EXPECT_TRUE (near (image.getPixelAt (240, 50), colourOf (testClapEditorRightTop)))
            << image.getPixelAt (240, 50).toString();
        EXPECT_TRUE (near (image.getPixelAt (240, 160), colourOf (testClapEditorRightBottom)))
            << image.getPixelAt (240, 160).toString();
        EXPECT_EQ (image.getPixelAt (80, 106).getAlpha(), 255);
        EXPECT_TRUE (log().loadFileAsString().contains ("[INFO] Screenshot saved: " + cover.getFullPathName()));
    }
}

TEST_F (ZurozuvuTest, CoverThatCannotBeWrittenIsNotReported)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (xvfb-run)";
    juce::StringPairArray environment;
    environment.set ("HOME", dir().getFullPathName());
    environment.set ("VIRODAD_TEST_CLAP_GUI", "draws");
    // Returns the gain type's entry, or a void value after recording a failure. It uses EXPECT
    // because the ASSERT macros return without a value, which a lambda with a result cannot do.
    const auto scan = [&]
    {
        result().deleteFile();
        const auto run = runChild (
            scanArgs (testClap ("VirodadTestClap").getFullPathName(), {"--screenshot", "--no-presets", "--verbose"}),
            90000, environment);
        EXPECT_TRUE (run.exited);
        EXPECT_EQ (run.code, 0);
        const auto doc = resultDocument();
        if (const auto* plugins = doc["plugins"].getArray())
            for (const auto& entry : *plugins)
                if (entry["name"].toString() == "Test Gain")
                    return entry;
        // The failure has to be recorded here: a void value has no "screenshotPath" either, so the
        // last check of this test would pass without any scan result.
        ADD_FAILURE() << "no gain type\n" << result().loadFileAsString();
        return juce::var();
    };

    const juce::File cover (scan()["screenshotPath"].toString());
    ASSERT_TRUE (cover.existsAsFile());

    // The cover's name taken by a folder: the next scan cannot write it and must not name it.
    ASSERT_TRUE (cover.deleteFile());
    ASSERT_TRUE (cover.createDirectory());
    EXPECT_FALSE (scan().hasProperty ("screenshotPath")) << log().loadFileAsString();
    // The scanner must also not have removed the folder to make room for its image.
    EXPECT_TRUE (cover.isDirectory());
}

TEST_F (ZurozuvuTest, ABundleWithLinksBackToItselfIsListedOnceAndReported)
{
    const auto bundle = dir().getChildFile ("Loop.vst3");
    bundle.getChildFile ("Contents/x86_64-linux").createDirectory();
    // Two links back to the bundle: a walk that follows them without care never ends.
    ASSERT_TRUE (bundle.createSymbolicLink (bundle.getChildFile ("Contents/up"), true));
    // The second link sits one level deeper. The four entries counted below are Contents,
    // Contents/up, Contents/x86_64-linux and Contents/x86_64-linux/top; going through either link
    // would count them again.
    ASSERT_TRUE (bundle.createSymbolicLink (bundle.getChildFile ("Contents/x86_64-linux/top"), true));
    // An endless walk would run into the 20 seconds and show as a child that did not exit.
    const auto run = runChild (scanArgs (bundle.getFullPathName(), {"--verbose"}), 20000);
    ASSERT_TRUE (run.exited);
    EXPECT_EQ (run.code, 0);
    EXPECT_TRUE (resultDocument()["error"].toString().isNotEmpty());
    // Each real folder is listed once: the bundle's own four entries.
    EXPECT_TRUE (log().loadFileAsString().contains ("[INFO] Bundle contents (first 50): 4"))
        << log().loadFileAsString();
}
