#include "dialogs/SettingsDialogsController.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

// The plug-in settings window the controller makes carries the title users look for.
TEST (PluginScannerWindow, TheWindowTheControllerMakesIsTitledPluginScanner)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    Virodad::SettingsDialogsController controller ({});
    ASSERT_NE (controller.ensurePluginSettingsWindow (false), nullptr);
    auto* window = controller.getPluginSettingsWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), juce::String ("Plugin Scanner"));
}
