#include "dialogs/SettingsDialogsController.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
struct Calls
{
    juce::StringArray storedPaths;
    int saves = 0, finished = 0;
    juce::StringArray statuses;
};

Virodad::SettingsDialogsController::Dependencies recordingDeps (Calls& calls)
{
    Virodad::SettingsDialogsController::Dependencies d;
    d.getPluginSearchPaths = [] { return juce::StringArray{"/opt/vst3"}; };
    d.setPluginSearchPaths = [&calls] (const juce::StringArray& paths) { calls.storedPaths = paths; };
    d.saveSettings = [&calls] { ++calls.saves; };
    d.pluginScanFinished = [&calls] { ++calls.finished; };
    d.pluginScanStatus = [&calls] (const juce::String& text, bool stopped)
    { calls.statuses.add ((stopped ? "stopped: " : "complete: ") + text); };
    return d;
}

TEST (SettingsDialogsController, ThePluginWindowIsMadeOnceAndShownOnRequest)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    Calls calls;
    Virodad::SettingsDialogsController controller (recordingDeps (calls));
    EXPECT_EQ (controller.getPluginSettingsWindow(), nullptr);

    auto* hidden = controller.ensurePluginSettingsWindow (false);
    ASSERT_NE (hidden, nullptr);
    auto* window = controller.getPluginSettingsWindow();
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (hidden->searchPaths, juce::StringArray{"/opt/vst3"});
    // A scan ending while the window is hidden is told through the shell.
    hidden->onScanFinished ("3 plugins", false);
    EXPECT_EQ (calls.statuses, juce::StringArray{"complete: 3 plugins"});

    EXPECT_EQ (controller.ensurePluginSettingsWindow (true), hidden);
    EXPECT_EQ (controller.ensurePluginSettingsWindow (true), hidden);
    EXPECT_EQ (controller.getPluginSettingsWindow(), window);
    EXPECT_TRUE (window->isVisible());
    // While it is visible the window shows the outcome itself.
    hidden->onScanFinished ("stopped by user", true);
    EXPECT_EQ (calls.statuses.size(), 1);

    // Folders are stored and saved at once, the shell's refresh follows a turn later.
    hidden->onSearchPathsChanged ({"/a", "/b"});
    EXPECT_EQ (calls.storedPaths, (juce::StringArray{"/a", "/b"}));
    EXPECT_EQ (calls.saves, 1);
    EXPECT_EQ (calls.finished, 0);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return calls.finished == 1; }));
}

TEST (SettingsDialogsController, ARefreshPostedBeforeTheControllerWentDoesNothing)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    Calls calls;
    {
        Virodad::SettingsDialogsController controller (recordingDeps (calls));
        controller.ensurePluginSettingsWindow (false)->onSearchPathsChanged ({"/a"});
    }
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (calls.saves, 1);
    EXPECT_EQ (calls.finished, 0);

    // Empty callbacks are skipped.
    Virodad::SettingsDialogsController bare ({});
    auto* dialog = bare.ensurePluginSettingsWindow (false);
    ASSERT_NE (dialog, nullptr);
    dialog->onSearchPathsChanged ({"/a"});
    dialog->onScanFinished ("x", false);
    VirodadTest::pumpMessages (20);
}
} // namespace
