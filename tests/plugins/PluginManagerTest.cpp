/*
 * Checks the dialog that shows one plugin record and the manager dialog that lists, edits and
 * saves such records. The details tests build a record by hand, pass it in with optional callbacks
 * and read back rows, sizes, reports and painted pixels. The manager tests run on the fixture's
 * database folder and check the list, the status text, the layout or what was saved. Where a test
 * needs a database it writes it before making the dialog, because the rows are loaded during
 * construction.
 */
#include "plugins/DatabaseFolderFixture.h"
#include "plugins/PluginCatalog.h"
#include "plugins/ui/PluginDetailsDialog.h"
#include "plugins/ui/PluginManagerColours.h"
#include "plugins/ui/PluginSettingsDialog.h"
#include "widgets/ThemedButtons.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
// Sets only these fields; everything else keeps its default, so a test adds what it is about
// afterwards. The format is VST3 whatever the path says. With the default uid of 0 the details
// dialog leaves out its Unique ID row.
PluginListModel::PluginInfo row (const char* name, const char* path, const char* type, int uid = 0)
{
    PluginListModel::PluginInfo r;
    r.name = name;
    r.path = path;
    r.type = type;
    r.uid = uid;
    r.format = "VST3";
    return r;
}

using ManagerFixture = VirodadTest::DatabaseFolder;
} // namespace

TEST (PluginDetails, RowsFollowTheRecord)
{
    auto r = row ("Synth", "/p/Synth.vst3", "Incompatible");
    // For an incompatible record the details dialog shows this text as the architecture.
    r.error = "built for arm64";
    r.fileSize = 1048576;
    // 19 characters; the dialog shows the first 16 and three dots, so the part after the date is
    // cut off.
    r.fileSignature = "12345:2024-05-01T09";
    PluginDetailsDialog dialog (r, {}, {}, {}, {});
    EXPECT_FALSE (dialog.showsTypeRow());
    EXPECT_EQ (dialog.getHeight(), 580);
    EXPECT_EQ (dialog.getButton ("Remove"), nullptr); // no remove callback
    juce::StringArray labels;
    for (const auto& info : dialog.getRows())
        labels.add (info.label + "=" + info.value);
    EXPECT_TRUE (labels.contains ("Architecture=built for arm64"));
    EXPECT_TRUE (labels.contains ("File Size=1.0 MB"));
    EXPECT_TRUE (labels.contains ("File Signature=12345:2024-05-01..."));
    EXPECT_TRUE (labels.contains ("Disabled=No"));
    EXPECT_FALSE (labels.joinIntoString (",").contains ("Unique ID"));
    EXPECT_EQ (dialog.getOutputText(), "(No output captured)");

    EXPECT_EQ (PluginDetailsDialog::fileSizeText (1023), "1023 B");
    EXPECT_EQ (PluginDetailsDialog::fileSizeText (1024), "1 KB");
    // One byte below a megabyte: 1048575 / 1024 is 1023.99, and the fraction is dropped rather
    // than rounded up to 1024 KB.
    EXPECT_EQ (PluginDetailsDialog::fileSizeText (1048575), "1023 KB");
}

TEST (PluginDetails, TypeBoxAndToggleReportThroughTheCallbacks)
{
    auto r = row ("Keys", "/p/Keys.vst3", "Effect");
    r.typeOverride = "Instrument";
    juce::StringArray reported;
    std::vector<bool> disabled;
    PluginDetailsDialog dialog (
        r, [&] (bool d) { disabled.push_back (d); }, {}, [&] (const juce::String& t) { reported.add (t); },
        [] {});
    ASSERT_TRUE (dialog.showsTypeRow());
    EXPECT_EQ (dialog.getHeight(), 620);
    // The box opens on the override, not on the scanned type: Instrument is id 2, although the
    // record was scanned as Effect.
    EXPECT_EQ (dialog.getTypeBox().getSelectedId(), 2);
    EXPECT_EQ (dialog.getTypeBox().getItemText (0), "Auto (scanned: Effect)");
    // Id 1 is the automatic entry and is reported as an empty string. Synchronous notification
    // runs the callback inside setSelectedId, so both reports are there without a message loop.
    dialog.getTypeBox().setSelectedId (1, juce::sendNotificationSync);
    dialog.getTypeBox().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (reported, juce::StringArray ("", "MidiEffect"));
    // triggerClick only posts the click, so the message loop has to run for a moment before the
    // callback is called.
    dialog.getDisableToggle().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (disabled, std::vector<bool>{true});
    EXPECT_NE (dialog.getButton ("Remove"), nullptr);
}

TEST_F (ManagerFixture, EditsAreSavedAndMatchByPathAndUid)
{
    // Three records share one path and differ in uid, as several plugins in one file do; the
    // fourth has a path of its own.
    ASSERT_TRUE (savePluginDatabase ({row ("A", "/p/Multi.vst3", "Instrument", 1), row ("B", "/p/Multi.vst3", "Effect", 2),
                                      row ("C", "/p/Multi.vst3", "Effect", 3), row ("D", "/p/Other.vst3", "Effect", 4)},
                                     {}, {}));
    PluginSettingsDialog manager ({"/p"});
    ASSERT_EQ (manager.getListModel().plugins.size(), 4u);

    // Disabling goes by path and uid, so one row changes although the path fits three.
    manager.setPluginDisabled ("/p/Multi.vst3", 2, true);
    int disabledCount = 0;
    for (const auto& r : manager.getListModel().plugins)
        disabledCount += r.isBlacklisted ? 1 : 0;
    EXPECT_EQ (disabledCount, 1);

    // Removing goes by path alone: all three rows of the file leave and 4 - 3 = 1 stays. The edit
    // is saved at once, so nothing is dirty and a second dialog loads the same single row.
    manager.removePluginFromList ("/p/Multi.vst3");
    EXPECT_EQ (manager.getListModel().plugins.size(), 1u);
    EXPECT_EQ (manager.getStatusText(), "Removed from the list. Scan again to add it back.");
    EXPECT_FALSE (manager.isDatabaseDirty());
    PluginSettingsDialog reopened ({"/p"});
    EXPECT_EQ (reopened.getListModel().plugins.size(), 1u);
}

TEST_F (ManagerFixture, ATypeOverrideMovesTheFavourite)
{
    auto starred = row ("Piano", "/p/Piano.vst3", "Instrument", 9);
    starred.isFavourite = true;
    ASSERT_TRUE (savePluginDatabase ({starred}, {}, {}));
    PluginSettingsDialog manager ({"/p"});

    std::set<juce::String> keys;
    // Setting the callbacks starts the import, so the set is filled before any edit. The key holds
    // the type in lower case, the path and the name, which is why a change of type needs a new
    // key.
    manager.setStarCallbacks ([&] { return keys; },
                              [&] (const juce::String& key, bool on) {
                                  if (on)
                                      keys.insert (key);
                                  else
                                      keys.erase (key);
                              });
    // The old per-row flag is imported once into the favourites.
    EXPECT_EQ (keys, std::set<juce::String>{"star:instrument:/p/Piano.vst3:Piano"});

    // The set is compared as a whole, so the old key has to be erased as well as the new one
    // added.
    manager.setPluginTypeOverride ("/p/Piano.vst3", 9, "Effect");
    EXPECT_EQ (keys, std::set<juce::String>{"star:effect:/p/Piano.vst3:Piano"});
    // An empty override goes back to the scanned type, and the key goes back with it.
    manager.setPluginTypeOverride ("/p/Piano.vst3", 9, "");
    EXPECT_EQ (keys, std::set<juce::String>{"star:instrument:/p/Piano.vst3:Piano"});
    EXPECT_TRUE (manager.getListModel().plugins[0].isFavourite);

    manager.togglePluginStar (manager.getListModel().plugins[0]);
    EXPECT_TRUE (keys.empty());
    EXPECT_FALSE (manager.getListModel().plugins[0].isFavourite);
}

TEST_F (ManagerFixture, AnEmptyFolderListGetsTheDefaults)
{
    PluginSettingsDialog manager ({});
    EXPECT_TRUE (manager.searchPaths.contains ("/usr/lib/vst3"));
    EXPECT_TRUE (manager.searchPaths.contains ("/usr/lib/clap"));
    manager.setBounds (0, 0, 760, 450);
    manager.resized(); // the narrow layout holds together
}

// The bottom row at the default size and at the smallest window: the three
// toggles keep their widths while they fit and shrink together (their gaps
// kept) when they do not, so the last one is never cut off.
TEST_F (ManagerFixture, TheTogglesFitTheBottomRowAtEveryWindowWidth)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> valid, errors, fresh;
    };
    // The small widths are cut to whole pixels: 150 * 246 / 520 = 70.96 gives 70, 180 gives 85 and
    // 160 gives 75. With gaps of 10 px the second toggle starts at 258 + 70 + 10 = 338 and the
    // third at 338 + 85 + 10 = 433.
    const Case cases[] = {
        {1080, 639, {258, 607, 150, 22}, {418, 607, 180, 22}, {608, 607, 160, 22}},
        // The pane keeps the 230 px it took first; 266 px of room, 246 of them
        // for the toggles: each width times 246 / 520.
        {760, 450, {258, 418, 70, 22}, {338, 418, 85, 22}, {433, 418, 75, 22}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        PluginSettingsDialog manager ({"/p"});
        manager.setBounds (0, 0, 1080, 639);
        // Coming from the default size makes the small case a real shrink of a window that was
        // already laid out.
        manager.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (manager.rescanValidToggle().getBounds(), c.valid);
        EXPECT_EQ (manager.rescanErrorsToggle().getBounds(), c.errors);
        EXPECT_EQ (manager.searchNewToggle().getBounds(), c.fresh);
        for (auto* toggle : {&manager.rescanValidToggle(), &manager.rescanErrorsToggle(), &manager.searchNewToggle()})
            EXPECT_NE (dynamic_cast<ThemedControls::Checkbox*> (toggle), nullptr) << toggle->getButtonText();
        juce::Component* scan = nullptr;
        // The scan button is looked up by its text among the direct children.
        for (auto* child : manager.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "Scan Plugins")
                scan = b;
        ASSERT_NE (scan, nullptr);
        EXPECT_LE (manager.searchNewToggle().getRight() + 10, scan->getX());
        // For people to look at: the manager at this size.
        if (const auto shots = juce::File ("/tmp/shots/A9"); shots.isDirectory())
        {
            juce::Image image (juce::Image::ARGB, c.width, c.height, true);
            {
                juce::Graphics g (image);
                manager.paintEntireComponent (g, true);
            }
            const auto file = shots.getChildFile ("plugin-manager-" + juce::String (c.width) + ".png");
            // A stream on an existing file starts writing at its end, so an older picture has to
            // go first.
            file.deleteFile();
            if (auto out = file.createOutputStream())
                juce::PNGImageFormat().writeImageToStream (image, *out);
        }
    }
}

TEST_F (ManagerFixture, ADamagedDatabaseIsReportedAndKept)
{
    // Text that is not JSON makes loading fail. The dialog then starts with an empty list, and the
    // damaged file is kept once under a new name.
    ASSERT_TRUE (PluginCatalog::writeDatabaseText ("{ not json"));
    PluginSettingsDialog manager ({"/p"});
    EXPECT_TRUE (manager.getStatusText().startsWith ("The plugin list could not be read; it was kept as plugins.damaged-"));
    EXPECT_TRUE (manager.getListModel().plugins.empty());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "plugins.damaged-*.json").size(), 1);
}

TEST (PluginDetails, TheDisableToggleIsTheThemedCheckboxOverAPaintedTable)
{
    auto r = row ("Synth", "/p/Synth.vst3", "Crashed");
    r.error = "The scanner process died";
    PluginDetailsDialog dialog (r, {}, {}, {}, {});
    EXPECT_NE (dynamic_cast<Virodad::ThemedControls::Checkbox*> (&dialog.getDisableToggle()), nullptr);

    juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
    {
        juce::Graphics g (image);
        dialog.paintEntireComponent (g, true);
    }
    const auto shots = juce::File ("/tmp/shots/A");
    if (shots.isDirectory())
        if (auto out = shots.getChildFile ("plugin-details.png").createOutputStream())
        {
            // Going back to 0 and truncating does the same job as deleting the file first: nothing
            // of an older picture stays in it.
            out->setPosition (0);
            out->truncate();
            juce::PNGImageFormat().writeImageToStream (image, *out);
        }

    // The table starts 15 + 40 from the top; its rows 5 px lower, 24 px each; odd rows have their own fill.
    const auto& colours = Virodad::pluginManagerColours();
    // x = 18 is near the left edge of the table; y is the middle of the first row, 72, and of the
    // second, 96. Rows count from 0, so the second is the odd one.
    const auto even = image.getPixelAt (18, 55 + 5 + 12), odd = image.getPixelAt (18, 55 + 5 + 24 + 12);
    EXPECT_EQ (even.withAlpha (1.0f), colours.detailsTableBg.withAlpha (1.0f));
    // If the palette gives both kinds of row one colour, there is no difference to look for.
    if (colours.detailsRowAlt != colours.detailsTableBg)
    {
        EXPECT_NE (odd, even);
    }
}
