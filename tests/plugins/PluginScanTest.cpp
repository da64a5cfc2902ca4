#include "plugins/ClapTestSupport.h"
#include "plugins/PluginCatalog.h"
#include "plugins/ui/PluginSettingsDialog.h"
#include "plugins/clap/ClapEntryLibrary.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Virodad;

namespace
{
// The catalogue folder is static state, so SetUp must point it at the temporary folder before a
// dialog is made, and TearDown resets it before that folder is deleted. The members only name
// paths, because createTempFile creates nothing. root has to stay first, since the other two are
// built from it.
struct ScanFixture : ::testing::Test
{
    juce::File root = juce::File::createTempFile ("plugin-scan");
    juce::File plugins = root.getChildFile ("plugins");
    juce::File data = root.getChildFile ("data");

    void SetUp() override
    {
        plugins.createDirectory();
        PluginCatalog::setFolder (data);
    }
    void TearDown() override
    {
        PluginCatalog::setFolder ({});
        root.deleteRecursively();
    }

    // A failed assertion in here ends only this helper, not the test that called it. The new name
    // matters: the row of a file that crashes is named after it, without the extension.
    void install (const char* testModule, const char* as)
    {
        ASSERT_TRUE (VirodadTest::testClapFile (testModule).copyFileTo (plugins.getChildFile (as)));
    }

    // Each dialog loads the database anew, so a second one stands for the next start of the
    // program. The short stall limit keeps hanging modules cheap; a test that needs the scan to
    // stay busy raises it afterwards.
    std::unique_ptr<PluginSettingsDialog> makeDialog()
    {
        auto dialog = std::make_unique<PluginSettingsDialog> (juce::StringArray (plugins.getFullPathName()));
        dialog->setScannerFile (juce::File (VIRODAD_SCANNER_STANDIN));
        dialog->setScanStallTimeout (1500);
        return dialog;
    }

    // Waits by pumping messages on the test's own thread instead of just sleeping, and gives up
    // after ms.
    static bool waitForScan (PluginSettingsDialog& dialog, int ms = 30000)
    {
        return VirodadTest::pumpMessagesUntil ([&] { return !dialog.isScanning(); }, ms);
    }

    // Sorted, so the checks do not depend on the order of the list. The comparison is case
    // sensitive, which puts "Test Synth" before "org.virodad.test.echo".
    static std::vector<juce::String> rowsOf (PluginSettingsDialog& dialog)
    {
        std::vector<juce::String> rows;
        for (const auto& r : dialog.getListModel().plugins)
            rows.push_back (juce::File (r.path).getFileName() + ":" + r.name + ":" + r.type);
        std::sort (rows.begin(), rows.end());
        return rows;
    }
};
} // namespace

TEST_F (ScanFixture, GoodCrashingAndHangingFilesGiveTheirOwnRows)
{
    install ("VirodadTestClap", "Good.clap");
    install ("VirodadTestClapCrashOnLoad", "Crash.clap");
    install ("VirodadTestClapHangOnLoad", "Hang.clap");
    auto dialog = makeDialog();
    juce::String finished;
    dialog->onScanFinished = [&] (const juce::String& text, bool) { finished = text; };
    dialog->startBackgroundScan (false);
    ASSERT_TRUE (waitForScan (*dialog));

    const std::vector<juce::String> expected{"Crash.clap:Crash:Crashed", "Good.clap:Test Gain:Effect",
                                             "Good.clap:Test Synth:Instrument",
                                             "Good.clap:org.virodad.test.echo:MidiEffect", "Hang.clap:Hang:Crashed"};
    EXPECT_EQ (rowsOf (*dialog), expected);
    // The "3 new" are the three files, not the three good plugins: the resumed scan in the next
    // test calls its single hanging file "1 new, 1 crashed".
    EXPECT_EQ (finished, "1 instruments, 1 effects, 1 MIDI effects, 3 new, 2 crashed");
    for (const auto& r : dialog->getListModel().plugins)
    {
        if (r.path.endsWith ("Hang.clap"))
        {
            // The limit of 1500 ms is given in whole seconds, 1500 / 1000 = 1.
            EXPECT_TRUE (r.error.startsWith ("Timed out after 1 s while loading the plugin file")) << r.error;
        }
        if (r.path.endsWith ("Crash.clap"))
        {
            EXPECT_TRUE (r.error.startsWith ("The scanner process died")) << r.error;
        }
        EXPECT_FALSE (r.fileSignature.isEmpty());
    }
    EXPECT_FALSE (PluginCatalog::isScanIncomplete());
    EXPECT_FALSE (dialog->isDatabaseDirty());

    // Everyone else sees the new rows through the catalogue.
    EXPECT_EQ (PluginCatalog::listEntries ("Instrument").size(), 1u);
    EXPECT_EQ (PluginCatalog::findByIdentifier (plugins.getChildFile ("Good.clap").getFullPathName(),
                                                Clap::clapPluginUid ("org.virodad.test.gain"))
                   .name,
               "Test Gain");

    // A second start-up scan has nothing new to look at, and drops a file that is gone.
    plugins.getChildFile ("Hang.clap").deleteFile();
    auto again = makeDialog();
    // Loading brings back all five saved rows; the row of the deleted file goes when the scan is
    // started.
    EXPECT_EQ (rowsOf (*again).size(), 5u);
    again->startBackgroundScan (false);
    // With nothing to examine no scan begins, so the outcome can be checked without waiting. The
    // file that crashed is already listed and is not tried again.
    EXPECT_FALSE (again->isScanning());
    EXPECT_EQ (again->getStatusText(), "No plugins to scan for current options.");
    EXPECT_EQ (rowsOf (*again).size(), 4u);
    auto reloaded = makeDialog();
    EXPECT_EQ (rowsOf (*reloaded).size(), 4u);
}

TEST_F (ScanFixture, AnInterruptedScanIsResumedAtTheNextStart)
{
    install ("VirodadTestClap", "A-Good.clap");
    install ("VirodadTestClapHangOnLoad", "B-Hang.clap");
    {
        auto dialog = makeDialog();
        // The first file's rows have to reach the disk while the second file still hangs, so the
        // checkpoints must not wait for an interval to pass.
        dialog->setCheckpointInterval (0);
        dialog->setScanStallTimeout (20000); // the scan will not end by itself during the test
        dialog->startBackgroundScan (false);
        ASSERT_TRUE (dialog->isScanning());
        // Wait for the checkpoint that holds the first file's rows, then end "the process".
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
            [&] { return PluginCatalog::databaseFile().loadFileAsString().contains ("Test Gain"); }, 10000));
    }
    // Leaving the block destroyed the dialog in the middle of its scan, and the mark has to
    // outlive it.
    EXPECT_TRUE (PluginCatalog::isScanIncomplete());

    auto resumed = makeDialog();
    EXPECT_EQ (rowsOf (*resumed).size(), 3u);
    juce::String finished;
    resumed->onScanFinished = [&] (const juce::String& text, bool) { finished = text; };
    // The three saved rows stay as they are. Only B-Hang.clap is examined, with the short limit of
    // makeDialog again, which gives 3 + 1 = 4 rows.
    resumed->startBackgroundScan (false);
    ASSERT_TRUE (waitForScan (*resumed));
    EXPECT_EQ (finished, "0 instruments, 0 effects, 1 new, 1 crashed"); // only the file not yet listed
    EXPECT_EQ (rowsOf (*resumed).size(), 4u);
    EXPECT_FALSE (PluginCatalog::isScanIncomplete());
}

TEST_F (ScanFixture, OptionsChooseWhatIsExaminedAgain)
{
    install ("VirodadTestClap", "Good.clap");
    install ("VirodadTestClapCrashOnLoad", "Crash.clap");
    auto dialog = makeDialog();
    dialog->startBackgroundScan (false);
    ASSERT_TRUE (waitForScan (*dialog));

    // Disable one row of the good file: the whole file is then kept, never re-examined by a full scan.
    dialog->rescanErrorsToggle().setToggleState (true, juce::dontSendNotification);
    // The toggles are set without notification, as the scan goes by their state once it is
    // started. With errors on and new files off, only Crash.clap is picked.
    dialog->searchNewToggle().setToggleState (false, juce::dontSendNotification);
    juce::String finished;
    dialog->onScanFinished = [&] (const juce::String& text, bool) { finished = text; };
    dialog->scanPlugins();
    ASSERT_TRUE (waitForScan (*dialog));
    EXPECT_EQ (finished, "0 instruments, 0 effects, 1 crashed"); // only the failed file
    EXPECT_TRUE (dialog->getScanLogFile().loadFileAsString().contains ("[CRASHED] "));

    dialog->rescanValidToggle().setToggleState (true, juce::dontSendNotification);
    dialog->rescanErrorsToggle().setToggleState (false, juce::dontSendNotification);
    // One disabled plugin keeps its whole file from being examined, so the totals below come from
    // the three rows that were kept. Crash.clap is left out too, because errors are now off.
    dialog->setPluginDisabled (plugins.getChildFile ("Good.clap").getFullPathName(),
                               Clap::clapPluginUid ("org.virodad.test.synth"), true);
    dialog->scanPlugins();
    ASSERT_TRUE (waitForScan (*dialog));
    EXPECT_EQ (finished, "1 instruments, 1 effects, 1 MIDI effects, 3 unchanged");
    // No file was examined this time, so there is no log and the dialog returns an empty File.
    EXPECT_EQ (dialog->getScanLogFile(), juce::File());
}

TEST_F (ScanFixture, StoppingKeepsEveryPreviousRow)
{
    install ("VirodadTestClap", "A-Good.clap");
    install ("VirodadTestClapHangOnLoad", "B-Hang.clap");
    auto dialog = makeDialog();
    dialog->setScanStallTimeout (1000);
    dialog->startBackgroundScan (false);
    ASSERT_TRUE (waitForScan (*dialog));
    ASSERT_EQ (rowsOf (*dialog).size(), 4u);

    // The first scan had to end by itself to give 3 + 1 rows. Now the limit is far above the 1500
    // ms of pumping below, so the hanging file is still running when the scan is stopped.
    dialog->setScanStallTimeout (20000);
    dialog->rescanValidToggle().setToggleState (true, juce::dontSendNotification);
    dialog->rescanErrorsToggle().setToggleState (true, juce::dontSendNotification);
    bool stoppedFlag = false;
    dialog->onScanFinished = [&] (const juce::String&, bool stopped) { stoppedFlag = stopped; };
    dialog->scanPlugins(); // both files again; the hanging one keeps the scan busy
    VirodadTest::pumpMessages (1500);
    dialog->stopScan();
    // No messages are pumped after stopScan: the callback has run and the status is set by the
    // time it returns.
    EXPECT_FALSE (dialog->isScanning());
    EXPECT_TRUE (stoppedFlag);
    EXPECT_TRUE (dialog->getStatusText().startsWith ("Scan stopped: "));
    // The hanging file got no new result, yet its old row is still there.
    EXPECT_EQ (rowsOf (*dialog).size(), 4u);
}

TEST (PluginScanFiles, BundlesAreOnePathAndOtherFoldersAreSearched)
{
    const auto root = juce::File::createTempFile ("collect");
    // create also makes the folders above the file. The folder named .vst3 must come out as one
    // path, without a search inside it.
    root.getChildFile ("Synth.vst3/Contents/x86_64-linux/Synth.so").create();
    // The upper-case extension shows that the match ignores case.
    root.getChildFile ("Deep/Inner/Fx.CLAP").create();
    root.getChildFile ("readme.txt").create();
    juce::StringArray found;
    PluginSettingsDialog::collectPluginFiles (root, {".vst3", ".clap"}, found);
    // The order in which a folder is walked is not fixed, so the list is sorted before it is
    // compared.
    found.sort (true);
    EXPECT_EQ (found, juce::StringArray (root.getChildFile ("Deep/Inner/Fx.CLAP").getFullPathName(),
                                         root.getChildFile ("Synth.vst3").getFullPathName()));
    EXPECT_EQ (PluginSettingsDialog::mainBinaryOf (root.getChildFile ("Synth.vst3").getFullPathName()),
               root.getChildFile ("Synth.vst3/Contents/x86_64-linux/Synth.so"));
    EXPECT_EQ (PluginSettingsDialog::mainBinaryOf ("/nowhere"), juce::File());
    root.deleteRecursively();
}

TEST_F (ScanFixture, LinkedFoldersAreWalkedOnceEvenWhenTheyLeadBackUp)
{
    plugins.getChildFile ("a.clap").create();
    const auto other = root.getChildFile ("other");
    other.getChildFile ("b.clap").create();
    // Links are followed, but a folder already walked is not walked again.
    ASSERT_TRUE (other.createSymbolicLink (plugins.getChildFile ("Linked"), true));
    // b.clap is reached through Linked, while again leads back to plugins and would list a.clap a
    // second time. The result is 1 + 1 = 2 files.
    ASSERT_TRUE (plugins.createSymbolicLink (plugins.getChildFile ("again"), true));
    auto dialog = makeDialog();
    dialog->startBackgroundScan (false);
    EXPECT_EQ (dialog->getStatusText(), "Found 2 plugins...");
    // The count is in the status as soon as the start call returns. The files are empty, so the
    // scan is stopped rather than waited for.
    dialog->stopScan();
    EXPECT_FALSE (dialog->isScanning());
}

TEST (PluginScanFiles, ABundleWithLinksBackUpHasOneMainBinary)
{
    const auto root = juce::File::createTempFile ("bundle-links");
    const auto bundle = root.getChildFile ("Synth.vst3");
    const auto binary = bundle.getChildFile ("Contents/x86_64-linux/Synth.so");
    binary.create();
    binary.appendText ("binary");
    // Two links back to the bundle: followed without care the walk never ends.
    ASSERT_TRUE (bundle.createSymbolicLink (bundle.getChildFile ("Contents/up"), true));
    ASSERT_TRUE (bundle.createSymbolicLink (bundle.getChildFile ("Contents/x86_64-linux/top"), true));

    // Held by a shared pointer that the thread copies, because a walk that does not end would
    // still use it after the failed test has returned.
    struct Outcome
    {
        std::atomic<bool> done{false};
        juce::File found;
    };
    auto outcome = std::make_shared<Outcome>();
    const auto path = bundle.getFullPathName();
    std::thread ([outcome, path] {
        outcome->found = PluginSettingsDialog::mainBinaryOf (path);
        // Stored last: whoever reads done as true may then read found without a data race.
        outcome->done = true;
    }).detach(); // left behind (and ended with the process) only when the walk does not end
    const auto start = juce::Time::getMillisecondCounter();
    // Polled with a limit, since joining the thread would hang the test along with the walk. The
    // unsigned difference stays right when the counter wraps.
    while (!outcome->done && juce::Time::getMillisecondCounter() - start < 10000)
        juce::Thread::sleep (10);
    ASSERT_TRUE (outcome->done.load());
    EXPECT_EQ (outcome->found, binary);
    root.deleteRecursively();
}
