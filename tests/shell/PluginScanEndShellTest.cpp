// A plug-in scan started from the running program's plug-in settings window
// ends the same way whether or not it found files to examine: the folders are
// kept, the store hears of the scan and the lists the program reads drop the
// plug-ins whose files are gone.

#include "dialogs/SettingsDialogsController.h"
#include "plugins/PluginCatalog.h"
#include "plugins/PluginDatabase.h"
#include "browser/BrowserPanel.h"
#include "plugins/clap/ClapEntryLibrary.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Points the catalog at a folder in the test's home, and resets that static setting only after the
// window has been torn down.
class PluginScanEndShell : public VirodadTest::ProjectWindowFixture
{
protected:
    void TearDown() override
    {
        ProjectWindowFixture::TearDown();
        Virodad::PluginCatalog::setFolder ({});
    }

    // Depth-first search that returns the first text button with exactly this caption, testing a
    // child before its descendants. Returns null if there is none; the root itself is not
    // considered.
    static juce::TextButton* buttonTitled (juce::Component& root, const juce::String& text)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;
            if (auto* found = buttonTitled (*child, text))
                return found;
        }
        return nullptr;
    }
};

TEST_F (PluginScanEndShell, AScanWithNothingToExamineStillEndsInTheProgram)
{
    ASSERT_TRUE (openWindow ({}));
    const auto catalog = home.getChildFile ("plugin-catalog");
    catalog.createDirectory();
    Virodad::PluginCatalog::setFolder (catalog);
    // The folder exists but holds nothing, so the scan has a place to search and no file to hand
    // to the scanner.
    const auto emptyFolder = home.getChildFile ("empty-plugins");
    emptyFolder.createDirectory();

    // Listed by an earlier scan; its file has since been deleted.
    PluginListModel::PluginInfo gone;
    gone.name = "Gone Reverb";
    // Nothing is created at this path, so the saved entry refers to a file that does not exist.
    gone.path = home.getChildFile ("removed/GoneReverb.vst3").getFullPathName();
    gone.type = "Effect";
    gone.uid = 31;
    gone.format = "VST3";
    ASSERT_TRUE (Virodad::savePluginDatabase ({gone}, {}, {}));

    const int settingsMenu = shell->getMenuBarNames().indexOf ("Settings");
    ASSERT_GE (settingsMenu, 0);
    chooseMenuItem (settingsMenu, "Plugins...");
    auto* window = shell->getSettingsDialogs()->getPluginSettingsWindow();
    ASSERT_NE (window, nullptr);
    auto* dialog = window->getDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->setScannerFile (juce::File (VIRODAD_SCANNER_STANDIN));
    dialog->searchPaths = {emptyFolder.getFullPathName()};
    auto* scan = buttonTitled (*dialog, "Scan Plugins");
    ASSERT_NE (scan, nullptr);

    scan->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !dialog->isScanning(); }, 5000));
    pumpMessages (10);
    // The dialog's own rows are checked here and the catalog's entries at the end, because the
    // program reads its list through the catalog and not from this window.
    for (const auto& row : dialog->getListModel().plugins)
        EXPECT_NE (row.name, "Gone Reverb") << "its file is gone";

    // The store may hear of the end only after the dialog has stopped scanning, hence a second
    // wait. Any time above zero counts.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().project.lastPluginScanTime > 0; }, 3000))
        << "the store never heard of the scan's end";
    // Recording the scan time must not become an undo step of the project.
    EXPECT_EQ (shell->getStore().getUndoCount(), 0u);
    // Read while the settings window is still open, so the folders cannot have been saved by
    // closing it.
    EXPECT_TRUE (Virodad::settingsFile().loadFileAsString().contains (emptyFolder.getFullPathName()))
        << "the scanned folders are kept before the window is closed";
    for (const auto& entry : Virodad::PluginCatalog::listEntries ({}))
        EXPECT_NE (entry.name, "Gone Reverb") << "the program's plug-in list still offers it";
}

// What a scan lists reaches the browser's effects when the scan ends, and its
// Refresh button reads the list again after another run of the program wrote it.
TEST_F (PluginScanEndShell, PluginsListedByAScanReachTheBrowserWithoutARestart)
{
    ASSERT_TRUE (openWindow ({}));
    const auto catalog = home.getChildFile ("plugin-catalog");
    catalog.createDirectory();
    Virodad::PluginCatalog::setFolder (catalog);
    const auto pluginFolder = home.getChildFile ("vst3");
    pluginFolder.createDirectory();
    // Builds a list entry and also creates its file, "Night Echo" becoming NightEcho.vst3, because
    // entries whose files are gone are dropped when a scan ends. The content is only placeholder
    // text, since this file is never loaded here.
    const auto entry = [&] (const char* name, int uid)
    {
        PluginListModel::PluginInfo info;
        info.name = name;
        const auto file = pluginFolder.getChildFile (juce::String (name).removeCharacters (" ") + ".vst3");
        file.replaceWithText ("stand-in");
        info.path = file.getFullPathName();
        info.type = "Effect";
        info.uid = uid;
        info.format = "VST3";
        return info;
    };
    auto& browser = shell->getBrowserPanel();
    // Asks the browser anew on each call, so the same check works before and after a refresh.
    const auto listed = [&] (const juce::String& name)
    {
        for (const auto& e : browser.getEffects())
            if (e.name == name)
                return true;
        return false;
    };

    const auto echo = entry ("Night Echo", 41);
    ASSERT_TRUE (Virodad::savePluginDatabase ({echo}, {}, {}));
    // Saving the database alone must not change the browser; this makes the check after the click
    // a test of the Refresh button.
    ASSERT_FALSE (listed ("Night Echo"));
    click (browser.getRefreshButton());
    pumpMessages (5);
    EXPECT_TRUE (listed ("Night Echo")) << "Refresh left the effects as they were";

    const int settingsMenu = shell->getMenuBarNames().indexOf ("Settings");
    ASSERT_GE (settingsMenu, 0);
    chooseMenuItem (settingsMenu, "Plugins...");
    auto* window = shell->getSettingsDialogs()->getPluginSettingsWindow();
    ASSERT_NE (window, nullptr);
    auto* dialog = window->getDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->setScannerFile (juce::File (VIRODAD_SCANNER_STANDIN));
    // The stand-in scanner finds two effects in a file of this name.
    const auto scanned = home.getChildFile ("clap");
    scanned.createDirectory();
    scanned.getChildFile ("pair.clap").replaceWithText ("stand-in");
    // Replaces the search paths, so only the folder with pair.clap is scanned and not the one
    // holding Night Echo.
    dialog->searchPaths = {scanned.getFullPathName()};
    auto* scan = buttonTitled (*dialog, "Scan Plugins");
    ASSERT_NE (scan, nullptr);
    scan->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !dialog->isScanning(); }, 5000));
    // Waits for the store as well as for the dialog, because the browser is to be updated by the
    // end of the scan without anyone pressing Refresh again.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().project.lastPluginScanTime > 0; }, 3000));
    pumpMessages (5);
    // The catalog is checked before the browser, which separates a scan that listed nothing from a
    // browser that was not told. On failure the names found are printed.
    juce::StringArray catalogued;
    for (const auto& e : Virodad::PluginCatalog::listEntries ({}))
        catalogued.add (e.name);
    ASSERT_TRUE (catalogued.contains ("Left")) << catalogued.joinIntoString ("|");
    EXPECT_TRUE (listed ("Left") && listed ("Right")) << "the scan's plug-ins wait for a restart";
}

#if defined(VIRODAD_ZUROZUVU) && defined(VIRODAD_TEST_CLAP)
// The program's own scanner examines a CLAP file found in a searched folder:
// every plug-in of the file is listed once, under the identity projects use,
// and the program's lists and loaders find each of them.
TEST_F (PluginScanEndShell, ARealScanListsEveryPluginOfAClapFileForTheProgram)
{
    ASSERT_TRUE (openWindow ({}));
    const auto catalog = home.getChildFile ("plugin-catalog");
    catalog.createDirectory();
    Virodad::PluginCatalog::setFolder (catalog);
    // Both the folder and the file name contain a space, so paths must get through to the scanner
    // process in one piece. Only the parent "Sound Tools" is searched, so the scan also has to go
    // down into "clap".
    const auto folder = home.getChildFile ("Sound Tools/clap");
    ASSERT_TRUE (folder.createDirectory());
    const auto pack = folder.getChildFile ("Odd Pack.clap");
    ASSERT_TRUE (juce::File (VIRODAD_TEST_CLAP).copyFileTo (pack));

    const int settingsMenu = shell->getMenuBarNames().indexOf ("Settings");
    ASSERT_GE (settingsMenu, 0);
    chooseMenuItem (settingsMenu, "Plugins...");
    auto* window = shell->getSettingsDialogs()->getPluginSettingsWindow();
    ASSERT_NE (window, nullptr);
    auto* dialog = window->getDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->setScannerFile (juce::File (VIRODAD_ZUROZUVU));
    dialog->searchPaths = {home.getChildFile ("Sound Tools").getFullPathName()};
    auto* scan = buttonTitled (*dialog, "Scan Plugins");
    ASSERT_NE (scan, nullptr);
    // The progress line is periodic interface work: it runs on the program's frame clock.
    const auto clockEntries = shell->getFrameClock().getNumEntriesForTesting();
    // Scanning is asserted directly after this without pumping messages, so the click has to take
    // effect at once.
    click (*scan);
    ASSERT_TRUE (dialog->isScanning());
    // Exactly one entry more than before the click: the progress line registers once.
    EXPECT_EQ (shell->getFrameClock().getNumEntriesForTesting(), clockEntries + 1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !dialog->isScanning(); }, 60000));
    pumpMessages (10);

    struct Expected
    {
        const char* name;
        const char* id;
        const char* type;
    };
    // The third plug-in is expected under its id as its name, so its row is found by the id.
    const Expected expected[] = {{"Test Gain", "org.virodad.test.gain", "Effect"},
                                 {"Test Synth", "org.virodad.test.synth", "Instrument"},
                                 {"org.virodad.test.echo", "org.virodad.test.echo", "MidiEffect"}};
    const auto& rows = dialog->getListModel().plugins;
    // Together with the loop, which finds three different names, exactly 3 rows means that no
    // plug-in is listed twice.
    ASSERT_EQ (rows.size(), 3u) << dialog->getStatusText();
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        const auto found = std::find_if (rows.begin(), rows.end(), [&] (const auto& r) { return r.name == e.name; });
        ASSERT_NE (found, rows.end());
        EXPECT_EQ (found->type, e.type);
        EXPECT_EQ (found->format, "CLAP");
        EXPECT_EQ (found->path, pack.getFullPathName());
        EXPECT_EQ (found->fileOrIdentifier, pack.getFullPathName());
        // The number is worked out from the CLAP id text, so the scan and the rest of the program
        // must arrive at the same one.
        EXPECT_EQ (found->uid, Virodad::Clap::clapPluginUid (e.id));

        // All three plug-ins share one path, so the path alone cannot tell them apart; the uid
        // picks the right one.
        const auto load = Virodad::PluginCatalog::findByIdentifier (pack.getFullPathName(), found->uid);
        EXPECT_EQ (load.name, e.name) << "a loader would examine the file again";
        EXPECT_EQ (load.format, "CLAP");
        EXPECT_EQ (load.uid, found->uid);
        bool listed = false;
        // Asking by type also checks that the entry is filed under the right kind, not just
        // present somewhere.
        for (const auto& entry : Virodad::PluginCatalog::listEntries (e.type))
            listed = listed || (entry.name == e.name && entry.uid == found->uid);
        EXPECT_TRUE (listed) << "not offered among the " << e.type << " plug-ins";
    }
    // Three plug-ins but only "1 new": that last number agrees with the single file examined, not
    // with the plug-ins in it.
    EXPECT_TRUE (dialog->getStatusText().startsWith ("1 instruments, 1 effects, 1 MIDI effects, 1 new"))
        << dialog->getStatusText();
    // A scan that ran to its end must not leave the catalog marked as incomplete.
    EXPECT_FALSE (Virodad::PluginCatalog::isScanIncomplete());
}
#endif
} // namespace
