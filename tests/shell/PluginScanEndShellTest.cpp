// A plug-in scan started from the running program's plug-in settings window
// ends the same way whether or not it found files to examine: the folders are
// kept, the store hears of the scan and the lists the program reads drop the
// plug-ins whose files are gone.

#include "dialogs/SettingsDialogsController.h"
#include "plugins/PluginCatalog.h"
#include "plugins/PluginDatabase.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class PluginScanEndShell : public VirodadTest::ProjectWindowFixture
{
protected:
    void TearDown() override
    {
        ProjectWindowFixture::TearDown();
        Virodad::PluginCatalog::setFolder ({});
    }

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
    const auto emptyFolder = home.getChildFile ("empty-plugins");
    emptyFolder.createDirectory();

    // Listed by an earlier scan; its file has since been deleted.
    PluginListModel::PluginInfo gone;
    gone.name = "Gone Reverb";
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
    for (const auto& row : dialog->getListModel().plugins)
        EXPECT_NE (row.name, "Gone Reverb") << "its file is gone";

    EXPECT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().project.lastPluginScanTime > 0; }, 3000))
        << "the store never heard of the scan's end";
    EXPECT_EQ (shell->getStore().getUndoCount(), 0u);
    EXPECT_TRUE (Virodad::settingsFile().loadFileAsString().contains (emptyFolder.getFullPathName()))
        << "the scanned folders are kept before the window is closed";
    for (const auto& entry : Virodad::PluginCatalog::listEntries ({}))
        EXPECT_NE (entry.name, "Gone Reverb") << "the program's plug-in list still offers it";
}
} // namespace
