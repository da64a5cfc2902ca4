/*
 * Drives the settings dialogs controller through its dependency callbacks, which record what they
 * are told instead of touching real settings. The plugin tests get the dialog from the controller
 * and fire the dialog's own callbacks by hand, then look at what reached the recorder. Storing and
 * saving happen within the call, while the scan-finished refresh arrives by a later message, so
 * those tests pump messages. The theme test replaces the dialog launcher, captures the welcome
 * content and calls its theme callback directly.
 */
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

// The callbacks hold a reference to the recorder, so it must outlive the controller that gets
// them. The tests declare it first for that reason.
Virodad::SettingsDialogsController::Dependencies recordingDeps (Calls& calls)
{
    Virodad::SettingsDialogsController::Dependencies d;
    d.getPluginSearchPaths = [] { return juce::StringArray{"/opt/vst3"}; };
    d.setPluginSearchPaths = [&calls] (const juce::StringArray& paths) { calls.storedPaths = paths; };
    d.saveSettings = [&calls] { ++calls.saves; };
    d.pluginScanFinished = [&calls] { ++calls.finished; };
    // The flag is folded into the text, so one string comparison checks both: ("3 plugins", false)
    // is recorded as "complete: 3 plugins".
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

    // With false the dialog is built but its window stays hidden. The returned pointer is the
    // dialog inside, not the window.
    auto* hidden = controller.ensurePluginSettingsWindow (false);
    ASSERT_NE (hidden, nullptr);
    auto* window = controller.getPluginSettingsWindow();
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (hidden->searchPaths, juce::StringArray{"/opt/vst3"});
    // A scan ending while the window is hidden is told through the shell.
    hidden->onScanFinished ("3 plugins", false);
    EXPECT_EQ (calls.statuses, juce::StringArray{"complete: 3 plugins"});

    // Asking twice covers both showing a hidden window and asking again while it is visible. The
    // same dialog must come back each time, or pointers held from before would dangle.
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
    // Still zero here because no message has run since the call. A refresh made inside the
    // callback would fail this line.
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
        // The folders are saved during this call, but the refresh is only posted. The controller
        // is destroyed before any message is pumped, so the refresh finds it gone.
        controller.ensurePluginSettingsWindow (false)->onSearchPathsChanged ({"/a"});
    }
    // Gives the posted refresh time to be delivered. Without the pump the zero below would hold
    // even if the refresh still ran.
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (calls.saves, 1);
    EXPECT_EQ (calls.finished, 0);

    // Empty callbacks are skipped.
    Virodad::SettingsDialogsController bare ({});
    auto* dialog = bare.ensurePluginSettingsWindow (false);
    ASSERT_NE (dialog, nullptr);
    // Takes the store, save and later refresh path with nothing set; the pump at the end lets the
    // posted part run too.
    dialog->onSearchPathsChanged ({"/a"});
    dialog->onScanFinished ("x", false);
    VirodadTest::pumpMessages (20);
}

// The welcome dialog's theme choice: the theme hook always, the accents from the
// theme's first, last and middle colours only when the theme has colours.
TEST (SettingsDialogsController, AThemeWithoutColoursSetsNoAccent)
{
    juce::StringArray calls;
    std::unique_ptr<juce::Component> shown;
    Virodad::SettingsDialogsController::Dependencies d;
    d.launchDialog = [&shown] (std::unique_ptr<juce::Component> content, const juce::String&, bool, juce::Component*)
    {
        // Taking ownership keeps the content alive after the launcher returns, since its settings
        // callback is used below. No real window is opened, so this test needs no display.
        shown = std::move (content);
        return (juce::DialogWindow*) nullptr;
    };
    d.set.trackMixerColorTheme = [&calls] (const juce::String& name) { calls.add ("theme " + name); };
    d.set.themePrimaryColor = [&calls] (const juce::Colour& c) { calls.add ("primary " + c.toDisplayString (false)); };
    d.set.themeSecondaryColor = [&calls] (const juce::Colour& c) { calls.add ("secondary " + c.toDisplayString (false)); };
    d.set.themeTertiaryColor = [&calls] (const juce::Colour& c) { calls.add ("tertiary " + c.toDisplayString (false)); };
    d.themeColours = [] (const juce::String& name)
    {
        std::vector<juce::Colour> list;
        // Each colour carries its own index in the blue channel, so the recorded text shows which
        // entry was picked. Any other name gives an empty list.
        if (name == "Twelve")
            for (juce::uint32 i = 0; i < 12; ++i)
                list.push_back (juce::Colour (0xff000000u | i));
        return list;
    };
    Virodad::SettingsDialogsController controller (std::move (d));
    controller.showWelcomeDialog ("Welcome test");
    auto* content = dynamic_cast<Virodad::WelcomeDialogContent*> (shown.get());
    ASSERT_NE (content, nullptr);
    // This is a reference into the captured content, so it is valid only while that component
    // exists.
    const auto& themeChanged = content->getSettings().onColourThemeChanged;
    ASSERT_TRUE (themeChanged);

    themeChanged ("Empty");
    EXPECT_EQ (calls, juce::StringArray{"theme Empty"});

    calls.clear();
    themeChanged ("Twelve");
    // Of twelve entries the first is 0, the last is 11 (0B) and the middle is 12 / 2 = 6. The
    // texts leave out alpha.
    EXPECT_EQ (calls, (juce::StringArray{"theme Twelve", "primary 000000", "secondary 00000B", "tertiary 000006"}));
}
} // namespace
