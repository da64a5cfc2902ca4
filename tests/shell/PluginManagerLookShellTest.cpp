// The plug-in manager opened from the running program's Settings menu, and the
// details of one of its rows, wear the program's dialog look: the themed title
// bar, the shared button, check box, text box, menu and combo box looks.

#include "dialogs/SettingsDialogsController.h"
#include "plugins/PluginCatalog.h"
#include "plugins/PluginDatabase.h"
#include "shell/ProjectWindowFixture.h"
#include "theme/ThemePalette.h"
#include "widgets/GuardableDialogWindow.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedDialogLookAndFeel.h"

#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Walks the tree depth first and keeps going below a match, so nested matches are found as well.
// The root itself is not tested, and the cast also accepts subclasses of Type.
template <typename Type>
void collect (juce::Component& root, std::vector<Type*>& found)
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child))
            found.push_back (typed);
        collect (*child, found);
    }
}

// The pointers are not owned and hold only while the tree keeps those components, so collect again
// after anything that may rebuild or close the window.
template <typename Type>
std::vector<Type*> all (juce::Component& root)
{
    std::vector<Type*> found;
    collect (root, found);
    return found;
}

// Matches the exact title among windows that are showing. Returns null when there is none, so it
// can serve as a condition to poll while a window opens.
juce::Component* desktopWindowNamed (const juce::String& name)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing() && c->getName() == name)
            return c;
    return nullptr;
}

// Does nothing unless the environment variable names a folder, so normal runs write no pictures.
void saveShot (juce::Component& window, const char* file)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        return;
    const auto image = window.createComponentSnapshot (window.getLocalBounds(), false);
    juce::File target (juce::File (dir).getChildFile (file));
    // A JUCE FileOutputStream on an existing file starts at its end, so an old picture would
    // otherwise stay in front of the new one.
    target.deleteFile();
    juce::FileOutputStream out (target);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

class PluginManagerLookShell : public VirodadTest::ProjectWindowFixture
{
protected:
    // A test that stops at a failed assertion can leave the details window open, so it is deleted
    // here while the shell is still alive. If the test closed it, the SafePointer is already null
    // and nothing is deleted twice. The catalog folder is a static setting and is reset last, so
    // that it does not carry over to other tests.
    void TearDown() override
    {
        if (details != nullptr)
            delete details.getComponent();
        ProjectWindowFixture::TearDown();
        Virodad::PluginCatalog::setFolder ({});
    }

    juce::Component::SafePointer<juce::Component> details;
};

TEST_F (PluginManagerLookShell, TheManagerAndItsDetailsWearTheDialogLook)
{
    ASSERT_TRUE (openWindow ({}));
    const auto catalog = home.getChildFile ("plugin-catalog");
    catalog.createDirectory();
    // The catalog is pointed into the test's home before the database is saved or the manager
    // opened.
    Virodad::PluginCatalog::setFolder (catalog);

    PluginListModel::PluginInfo echo;
    echo.name = "Tape Echo";
    echo.path = "/opt/audio/TapeEcho.clap";
    echo.type = "Effect";
    echo.format = "CLAP";
    echo.manufacturer = "Quiet Lab";
    echo.uid = 90417;
    echo.numInputs = echo.numOutputs = 2;
    echo.scannerOutput = "{\"plugins\":[{\"name\":\"Tape Echo\"}]}";
    // A crashed entry next to the good one, copied from it with only the differing fields changed.
    // The list thus has more than one row, and the test must find the effect's row itself.
    auto broken = echo;
    broken.name = "Broken Synth";
    broken.path = "/opt/audio/Broken.vst3";
    broken.type = "Crashed";
    broken.format = "VST3";
    broken.uid = 0;
    broken.error = "The scanner process died";
    ASSERT_TRUE (Virodad::savePluginDatabase ({broken, echo}, {}, {}));

    const int settingsMenu = shell->getMenuBarNames().indexOf ("Settings");
    // indexOf gives -1 for a missing menu, which would otherwise be passed on as a menu index.
    ASSERT_GE (settingsMenu, 0);
    chooseMenuItem (settingsMenu, "Plugins...");
    auto* window = shell->getSettingsDialogs()->getPluginSettingsWindow();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window->isShowing(); }, 3000));
    auto* dialog = window->getDialog();
    ASSERT_NE (dialog, nullptr);
    pumpMessages (5);

    const auto& palette = ThemePalette::instance();
    auto& dialogLook = Virodad::ThemedDialog::getLookAndFeel();
    auto& buttonLook = Virodad::ThemedControls::InstrumentButtonLF::instance();

    // The title bar is the themed one, drawn by the window itself.
    EXPECT_FALSE (window->isUsingNativeTitleBar());
    EXPECT_EQ (window->getTitleBarHeight(), 28);
    {
        const auto image = window->createComponentSnapshot (window->getLocalBounds(), false);
        const auto expected = palette.accent.primary.withMultipliedBrightness (0.5f);
        // The probe is at half the width and 4 pixels down, inside the 28-pixel title bar. The
        // colour must match exactly: the primary accent at half brightness.
        const auto probe = image.getPixelAt (window->getWidth() / 2, 4);
        EXPECT_EQ (probe.getARGB(), expected.getARGB()) << "the title bar is not the dialogs' one";
    }
    saveShot (*window, "plugin-manager.png");

    // Buttons, toggles and the filter box.
    int themedButtons = 0;
    // The look is checked only on buttons whose caption matches, so a missing or renamed button
    // would be skipped silently. The count of 4 after the loop catches that.
    for (auto* button : all<juce::TextButton> (*dialog))
    {
        const auto text = button->getButtonText();
        if (text == "Add..." || text == "Remove" || text == "Defaults" || text == "Close")
        {
            EXPECT_EQ (&button->getLookAndFeel(), &buttonLook) << text;
            ++themedButtons;
        }
        // This button is held to its text colour instead of the shared look, and is not part of
        // the count.
        if (text == "Scan Plugins")
        {
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), palette.dialog.subduedText);
        }
    }
    EXPECT_EQ (themedButtons, 4);
    const auto toggles = all<juce::ToggleButton> (*dialog);
    // The exact number keeps the loop below from passing on an empty list.
    ASSERT_EQ (toggles.size(), 3u);
    for (auto* toggle : toggles)
        EXPECT_EQ (&toggle->getLookAndFeel(), &dialogLook) << toggle->getButtonText();
    const auto editors = all<juce::TextEditor> (*dialog);
    ASSERT_EQ (editors.size(), 1u);
    EXPECT_EQ (&editors.front()->getLookAndFeel(), &dialogLook);

    // A double click on the effect's row opens its details in a themed dialog window.
    juce::ListBox* plugins = nullptr;
    // The dialog may hold other list boxes, so the plug-in list is recognised by the model it
    // shows.
    for (auto* list : all<juce::ListBox> (*dialog))
        if (list->getModel() == &dialog->getListModel())
            plugins = list;
    ASSERT_NE (plugins, nullptr);
    // The row is looked up by name, since the order on screen need not be the order in which the
    // entries were saved. It stays -1 if the effect is not shown.
    int echoRow = -1;
    for (int i = 0; i < dialog->getListModel().getNumRows(); ++i)
        if (dialog->getListModel().visibleRow (i)->name == "Tape Echo")
            echoRow = i;
    ASSERT_GE (echoRow, 0);
    // The row as drawn: the component under the pointer there.
    const auto rowAt = [&]
    { return plugins->getComponentAt (120, plugins->getRowPosition (echoRow, true).getCentreY()); };
    auto* row = rowAt();
    ASSERT_NE (row, nullptr);
    // getComponentAt returns the list itself when no child lies at that point, so a non-null
    // result alone does not prove that a row was hit.
    ASSERT_NE (row, plugins);
    // The last argument is the click count, 2 for a double click.
    row->mouseDoubleClick (VirodadTest::mouseEventOn (*row, {120.0f, 8.0f}, {}, 2));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return desktopWindowNamed ("Plugin Details: Tape Echo") != nullptr; }, 3000));
    // Kept in the fixture, not in a local, so TearDown can remove the window if one of the next
    // assertions ends the test.
    details = desktopWindowNamed ("Plugin Details: Tape Echo");
    auto* detailsWindow = dynamic_cast<Virodad::ThemedDialog::GuardableDialogWindow*> (details.getComponent());
    ASSERT_NE (detailsWindow, nullptr) << "not the program's dialog window";
    EXPECT_EQ (&detailsWindow->getLookAndFeel(), &dialogLook);
    EXPECT_EQ (detailsWindow->getTitleBarHeight(), 28);
    EXPECT_TRUE (detailsWindow->isCurrentlyModal());
    pumpMessages (5);
    saveShot (*detailsWindow, "plugin-details.png");

    int detailButtons = 0;
    // Counted for the same reason as in the manager: 5 proves that every expected button was there
    // to be checked.
    for (auto* button : all<juce::TextButton> (*detailsWindow))
    {
        const auto text = button->getButtonText();
        if (text == "Close" || text == "Copy Path" || text == "Open Folder" || text == "Scan Only" || text == "Remove")
        {
            EXPECT_EQ (&button->getLookAndFeel(), &buttonLook) << text;
            ++detailButtons;
        }
    }
    EXPECT_EQ (detailButtons, 5);
    const auto detailToggles = all<juce::ToggleButton> (*detailsWindow);
    ASSERT_EQ (detailToggles.size(), 1u);
    EXPECT_EQ (&detailToggles.front()->getLookAndFeel(), &dialogLook);
    const auto boxes = all<juce::ComboBox> (*detailsWindow);
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes.front()->findColour (juce::ComboBox::backgroundColourId), palette.dialog.inputBg);

    // Its Close button closes it.
    for (auto* button : all<juce::TextButton> (*detailsWindow))
        if (button->getButtonText() == "Close")
        {
            // triggerClick only posts the click, so the window closes later, while messages are
            // pumped below.
            button->triggerClick();
            break;
        }
    // The SafePointer becomes null only when the window is deleted, so a window that was merely
    // hidden would fail here. `detailsWindow` must not be used after this.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return details == nullptr; }, 3000)) << "Close left the details open";

    // The row's context menu has the dialogs' look too.
    row = rowAt();
    // The row is fetched afresh, because a list box may replace or reuse its row components
    // between the two uses.
    ASSERT_NE (row, nullptr);
    row->mouseDown (VirodadTest::mouseEventOn (*row, {120.0f, 8.0f}, juce::ModifierKeys::rightButtonModifier));
    row->mouseUp (VirodadTest::mouseEventOn (*row, {120.0f, 8.0f}, juce::ModifierKeys::rightButtonModifier));
    // JUCE shows a popup menu as a plain component on the desktop, while document and dialog
    // windows are TopLevelWindows. A showing desktop component that is not a TopLevelWindow is
    // therefore taken to be the menu.
    juce::Component* menuWindow = nullptr;
    EXPECT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i);
                    c != nullptr && c->isShowing() && dynamic_cast<juce::TopLevelWindow*> (c) == nullptr)
                    menuWindow = c;
            return menuWindow != nullptr;
        },
        3000))
        << "no context menu";
    // The wait above is an EXPECT, so the test goes on without a menu and still reaches the
    // dismissal below.
    if (menuWindow != nullptr)
    {
        EXPECT_EQ (&menuWindow->getLookAndFeel(), &dialogLook);
    }
    // An open menu would reach into whatever runs next; the pumping lets its closing finish.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (5);
}
// Starts with a settings file holding one folder of the user's own, presses Defaults and compares
// the dialog's search paths before and after.
TEST_F (PluginManagerLookShell, DefaultsListsTheStandardFoldersNotTheUsersOwn)
{
    ShellHomeFixture::SetUp(); // the home folder, so the settings file can be written first
    ASSERT_TRUE (Virodad::settingsFile().replaceWithText (
        "<VirodadSettings clapPathsSeeded=\"1\"><PluginPaths><Path>/opt/own-plugins</Path></PluginPaths>"
        "</VirodadSettings>"));
    ASSERT_TRUE (openWindow ({}));
    const auto catalog = home.getChildFile ("plugin-catalog");
    catalog.createDirectory();
    Virodad::PluginCatalog::setFolder (catalog);

    chooseMenuItem (shell->getMenuBarNames().indexOf ("Settings"), "Plugins...");
    auto* window = shell->getSettingsDialogs()->getPluginSettingsWindow();
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window->isShowing(); }, 3000));
    auto* dialog = window->getDialog();
    ASSERT_NE (dialog, nullptr);
    // Proves that the folder was read from the settings; otherwise its absence after the click
    // would say nothing about Defaults.
    ASSERT_TRUE (dialog->searchPaths.contains ("/opt/own-plugins"));

    juce::TextButton* defaults = nullptr;
    for (auto* button : all<juce::TextButton> (*dialog))
        if (button->getButtonText() == "Defaults")
            defaults = button;
    ASSERT_NE (defaults, nullptr);
    click (*defaults);
    pumpMessages (5);

    EXPECT_FALSE (dialog->searchPaths.contains ("/opt/own-plugins")) << dialog->searchPaths.joinIntoString (" ");
    // Both expected folders are Linux system locations.
    EXPECT_TRUE (dialog->searchPaths.contains ("/usr/lib/vst3"));
    EXPECT_TRUE (dialog->searchPaths.contains ("/usr/lib/clap"));
}
} // namespace
