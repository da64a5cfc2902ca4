#pragma once

#include "shell/AppShell.h"
#include "app/StartupOptions.h"
#include "engine/HostAudioProcessor.h"
#include "store/StateStore.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "support/MessagePump.h"
#include "support/PointerState.h"
#include "theme/ThemePalette.h"

#include <memory>

namespace VirodadTest
{
// A shell as the main window makes it, with only the switches a test names.
inline std::unique_ptr<AppShell> makeShell (HostAudioProcessor& engine, juce::AudioDeviceManager& devices,
                                            bool testMode,
                                            Virodad::GpuStartupOverride gpu = Virodad::GpuStartupOverride::none,
                                            const juce::String& replay = {}, const juce::String& project = {},
                                            const juce::String& midi = {}, int port = 5555, bool remote = false)
{
    auto shell = std::make_unique<AppShell> (engine, devices, juce::String(), juce::String(), midi, false, replay, testMode,
                                             remote, port, gpu, project);
    // The control server starts from a posted message.
    if (remote)
        pumpMessagesUntil ([&] { return shell->getControlServerPort() != -1; }, 5000);
    return shell;
}

// A test-mode shell in a shown window of the given size, for tests that drive it
// by control commands; the window goes before the shell.
class ShellWindowFixture : public ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<juce::DocumentWindow> window;

    void openShellWindow (int width, int height)
    {
        ShellHomeFixture::SetUp();
        // The built-in palette, whatever an earlier test of this process chose.
        ThemePalette::resetToDefaultsForTesting();
        shell = makeShell (engine, devices, true);
        window = std::make_unique<juce::DocumentWindow> ("Virodad", juce::Colours::black, 0, true);
        window->setContentNonOwned (shell.get(), false);
        window->setBounds (0, 0, width, height);
        window->setVisible (true);
        restPointer (*window);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        liftPointer (*window);
        window->clearContentComponent();
        window.reset();
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }
    static bool ok (const juce::var& reply) { return static_cast<bool> (reply["ok"]); }
};
// The running window with the demo project open, in the default theme: a
// test-mode shell owned by a borderless window of the given size, ready once
// the project has loaded.
class DemoShellWindowFixture : public ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    juce::DocumentWindow window{"Virodad", juce::Colours::black, 0, true};
    AppShell* shell = nullptr;

    // False when the project did not load in time.
    bool openDemoWindow (int width = 1600, int height = 1000)
    {
        ShellHomeFixture::SetUp();
        ThemePalette::resetToDefaultsForTesting();
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        shell = makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, VIRODAD_DEMO_PROJECT).release();
        window.setContentOwned (shell, false);
        window.setBounds (0, 0, width, height);
        window.setVisible (true);
        restPointer (window);
        return pumpMessagesUntil ([this] { return shell->getStore().getState().filePath.isNotEmpty(); });
    }

    void TearDown() override
    {
        liftPointer (window);
        window.clearContentComponent();
        ShellHomeFixture::TearDown();
    }
};
} // namespace VirodadTest
