// Settings > MIDI Settings... offers the controller scripts the program found:
// those installed beside it and those in the user's own scripts folder.

#include "shell/ops/OpsShellFixture.h"

#include "dialogs/MidiSettingsDialog.h"
#include "platform/InstallPath.h"

#include <gtest/gtest.h>

namespace
{
// Builds a throwaway installation and a user's scripts folder, starts the shell over them and
// reads the driver choices from the dialog that the MIDI settings menu item opens. The scripts and
// the install path have to be in place before the base SetUp makes the shell, because scripts are
// not looked for again later. The dialog is examined through an input row the tests add, since no
// real device is needed to see the choices.
void writeScript (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text));
}

class MidiSettingsDrivers : public VirodadTest::OpsShellFixture
{
protected:
    // The temporary file serves just for its unused name; install becomes a folder there once
    // writeScript creates its parents. It must be declared first, as members are initialised in
    // order.
    juce::TemporaryFile installName;
    juce::File install = installName.getFile();

    void SetUp() override
    {
        // The installation is read when the shell is made.
        const auto controllers = install.getChildFile ("Controllers");
        writeScript (controllers.getChildFile ("fl_compat").getChildFile ("_runtime.py"), "# runtime\n");
        writeScript (controllers.getChildFile ("Zed Pads").getChildFile ("device_ZedPads.py"),
                     "# name=Zed Pad 25\n# supportedHardwareIds=00 20 6B\n");
        // The choice takes its text from the "# name=" line, not from the path: device_mine.py is
        // listed as "My Own Knobs".
        writeScript (userScripts().getChildFile ("Mine").getChildFile ("device_mine.py"), "# name=My Own Knobs\n");
        Virodad::Platform::setInstallPathSetting (install.getFullPathName());
        OpsShellFixture::SetUp();
    }
    // SetUp calls this before the base SetUp, so home must be usable as soon as the fixture is
    // constructed.
    juce::File userScripts() const
    {
        return home.getChildFile ("Documents").getChildFile ("Virodad").getChildFile ("Controllers");
    }
    void TearDown() override
    {
        // The base goes first, so the installation still exists while the shell is taken down.
        OpsShellFixture::TearDown();
        Virodad::Platform::setInstallPathSetting ({});
        install.deleteRecursively();
    }

    // The window the menu item opens; the caller owns it.
    std::unique_ptr<juce::DialogWindow> openFromMenu()
    {
        const auto names = shell->getMenuBarNames();
        for (int i = 0; i < names.size(); ++i)
        {
            // The iterator also enters submenus, and an item's text is compared only up to a tab,
            // so a shortcut shown after it does not matter.
            const auto menu = shell->getMenuForIndex (i, names[i]);
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                if (it.getItem().text.upToFirstOccurrenceOf ("\t", false, false) == "MIDI Settings...")
                {
                    shell->menuItemSelected (it.getItem().itemID, i);
                    VirodadTest::pumpMessages (20);
                    if (shell->getOpenDialogWindows().empty())
                        return {};
                    // The newest window is last in the list. If it is not a dialog window the cast
                    // gives null, which the callers check.
                    return std::unique_ptr<juce::DialogWindow> (
                        dynamic_cast<juce::DialogWindow*> (shell->getOpenDialogWindows().back().get()));
                }
        }
        return {};
    }
};

// The driver choices of an input row, as its combo box lists them.
juce::StringArray driverChoices (MidiSettingsDialog& dialog)
{
    dialog.inputRows().push_back ({"usb-1", "Zed Pad 25", true, 1, {}});
    auto& table = dialog.inputTable();
    table.updateContent();
    juce::StringArray items;
    // Columns are counted from 1 here but getColumnIdOfIndex counts from 0, hence the subtraction.
    // Items of all combo boxes in the row are collected, so the callers ask just whether a name is
    // contained.
    for (int column = 1; column <= table.getHeader().getNumColumns (false); ++column)
        if (auto* combo = dynamic_cast<juce::ComboBox*> (table.getCellComponent (table.getHeader().getColumnIdOfIndex (column - 1, false), 0)))
            for (int i = 0; i < combo->getNumItems(); ++i)
                items.add (combo->getItemText (i));
    return items;
}

TEST_F (MidiSettingsDrivers, TheDialogListsTheInstalledAndTheUsersScriptsFoundOnce)
{
    auto window = openFromMenu();
    ASSERT_NE (window, nullptr);
    auto* dialog = dynamic_cast<MidiSettingsDialog*> (window->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_FALSE (dialog->noteLabel().getText().startsWith ("No controller scripts found"))
        << dialog->noteLabel().getText();
    const auto choices = driverChoices (*dialog);
    EXPECT_TRUE (choices.contains ("Zed Pad 25")) << choices.joinIntoString (" | ");
    EXPECT_TRUE (choices.contains ("My Own Knobs")) << choices.joinIntoString (" | ");
    // Deleting the window makes the second look use a newly made dialog; the dialog pointer is
    // invalid until it is set again below.
    window.reset();

    // A script added later is not looked for again until the program restarts.
    writeScript (userScripts().getChildFile ("Later").getChildFile ("device_later.py"), "# name=Later Keys\n");
    window = openFromMenu();
    ASSERT_NE (window, nullptr);
    dialog = dynamic_cast<MidiSettingsDialog*> (window->getContentComponent());
    ASSERT_NE (dialog, nullptr);
    const auto again = driverChoices (*dialog);
    EXPECT_TRUE (again.contains ("Zed Pad 25"));
    EXPECT_FALSE (again.contains ("Later Keys"));
}
} // namespace
