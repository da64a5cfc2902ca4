// The plug-in settings window of the running program shares its stars with the
// browser: a plug-in starred in the browser shows its star in the window's list,
// and a star clicked there reaches the browser (and is saved with it).

#include "browser/BrowserPanel.h"
#include "widgets/CommandSet.h"
#include "dialogs/SettingsDialogsController.h"
#include "plugins/PluginCatalog.h"
#include "plugins/PluginDatabase.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;

// Gives each test a plug-in catalog folder of its own under the fixture's home, so the tests
// neither read nor change a catalog from elsewhere.
class PluginStarsShell : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once: the catalog folder stays unset and GoogleTest
        // skips the test body, but still runs TearDown.
        ASSERT_TRUE (openWindow ({}));
        catalog = home.getChildFile ("plugin-catalog");
        catalog.createDirectory();
        Virodad::PluginCatalog::setFolder (catalog);
    }
    void TearDown() override
    {
        // The catalog folder is set through a static function and so outlives this fixture. It is
        // cleared only after the base class has done its own teardown, and the next test starts
        // without this one's path.
        ProjectWindowFixture::TearDown();
        Virodad::PluginCatalog::setFolder ({});
    }
    juce::File catalog;
};

TEST_F (PluginStarsShell, TheWindowsStarsAreTheBrowsers)
{
    PluginListModel::PluginInfo pad, comp;
    pad.name = "Warm Pad";
    pad.path = "/opt/plugins/WarmPad.vst3";
    pad.type = "Instrument";
    pad.uid = 77;
    pad.format = "VST3";
    // Only the format carries over from the copy; name, path, type and uid are all replaced, so
    // the two entries describe distinct plug-ins.
    comp = pad;
    comp.name = "Glue";
    comp.path = "/opt/plugins/Glue.vst3";
    comp.type = "Effect";
    comp.uid = 12;
    // Saved before the settings window opens, because the rows looked up below must come from this
    // database.
    ASSERT_TRUE (Virodad::savePluginDatabase ({pad, comp}, {}, {}));
    ASSERT_TRUE (pad.canBeStarred());
    shell->getBrowserPanel().toggleStar (pad.starKey());

    ASSERT_TRUE (shell->getMainCommands().execute ("settings.plugins").succeeded);
    pumpMessages (10);
    auto* window = shell->getSettingsDialogs()->getPluginSettingsWindow();
    ASSERT_NE (window, nullptr);
    auto* dialog = window->getDialog();
    ASSERT_NE (dialog, nullptr);
    // Returns a pointer to the row inside the dialog's own list, not to a copy, or null when no
    // row has the name. It is called anew for each check, so no pointer is kept across a star
    // change that might rebuild the list.
    const auto rowOf = [&] (const juce::String& name) -> PluginListModel::PluginInfo*
    {
        for (auto& r : dialog->getListModel().plugins)
            if (r.name == name)
                return &r;
        return nullptr;
    };
    ASSERT_NE (rowOf ("Warm Pad"), nullptr);
    EXPECT_TRUE (rowOf ("Warm Pad")->isFavourite) << "starred in the browser";
    EXPECT_FALSE (rowOf ("Glue")->isFavourite);

    dialog->togglePluginStar (*rowOf ("Glue"));
    EXPECT_TRUE (shell->getBrowserPanel().isStarred (comp.starKey())) << "starred in the window";
    EXPECT_TRUE (rowOf ("Glue")->isFavourite);
    // No messages are pumped after the toggle, so the star must already be in the settings file
    // when togglePluginStar returns.
    EXPECT_TRUE (Virodad::settingsFile().loadFileAsString().contains (comp.starKey()));
}

// A star given in the browser while the window is open shows in its list at once.
TEST_F (PluginStarsShell, AStarGivenInTheBrowserShowsInTheOpenWindow)
{
    PluginListModel::PluginInfo lead;
    lead.name = "Saw Lead";
    lead.path = "/opt/plugins/SawLead.clap";
    lead.type = "Instrument";
    lead.uid = 5081;
    lead.format = "CLAP";
    ASSERT_TRUE (Virodad::savePluginDatabase ({lead}, {}, {}));

    ASSERT_TRUE (shell->getMainCommands().execute ("settings.plugins").succeeded);
    pumpMessages (10);
    auto* window = shell->getSettingsDialogs()->getPluginSettingsWindow();
    ASSERT_NE (window, nullptr);
    auto* dialog = window->getDialog();
    ASSERT_NE (dialog, nullptr);
    // Exactly one entry makes front() the saved plug-in in all the checks below; on an empty list
    // front() would be undefined.
    ASSERT_EQ (dialog->getListModel().plugins.size(), 1u);
    EXPECT_FALSE (dialog->getListModel().plugins.front().isFavourite);

    shell->getBrowserPanel().toggleStar (lead.starKey());
    pumpMessages (5);
    EXPECT_TRUE (dialog->getListModel().plugins.front().isFavourite) << "starred in the browser, not in the window";

    // The same call takes the star back: the row goes from false to true to false without the
    // window being reopened.
    shell->getBrowserPanel().toggleStar (lead.starKey());
    pumpMessages (5);
    EXPECT_FALSE (dialog->getListModel().plugins.front().isFavourite) << "unstarred in the browser, still in the window";
}

// The browser's starred-only toggle is a controller-linkable toggle: a right
// click offers the controller menu, whose "Reset" switches the filter off.
TEST_F (PluginStarsShell, TheStarredOnlyToggleOffersTheControllerMenu)
{
    auto& browser = shell->getBrowserPanel();
    auto& toggle = browser.getStarToggle();
    ASSERT_TRUE (toggle.isShowing());
    // The filter is switched on first, otherwise "Reset" would have nothing to undo and the last
    // checks would pass without it.
    click (toggle);
    pumpMessages (5);
    ASSERT_TRUE (browser.isStarredOnly());

    clickAt (toggle, toggle.getLocalBounds().getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
    pumpMessages (5);
    const auto items = openMenuTexts();
    EXPECT_TRUE (items.contains ("Reset")) << items.joinIntoString (" | ");
    EXPECT_TRUE (items.contains ("Link to controller...")) << items.joinIntoString (" | ");
    EXPECT_TRUE (browser.isStarredOnly()) << "a right click does not switch the filter";

    ASSERT_TRUE (chooseOpenMenuItem ("Reset"));
    pumpMessages (10);
    // The button's own state and the browser's filter are checked separately, since one could
    // change without the other.
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_FALSE (browser.isStarredOnly());
}
} // namespace
