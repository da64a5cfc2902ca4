#pragma once

#include "plugins/PluginSettingsDialog.h"

#include <atomic>
#include <functional>
#include <memory>
#include <set>

namespace Virodad
{
// The one owner of the settings windows; it reads and applies settings only
// through the shell's callbacks. So far: the plug-in settings window.
class SettingsDialogsController
{
public:
    // Any callback may be empty; an empty one is skipped.
    struct Dependencies
    {
        std::function<void()> saveSettings;
        std::function<juce::StringArray()> getPluginSearchPaths;
        std::function<void (const juce::StringArray&)> setPluginSearchPaths;
        std::function<void()> pluginScanFinished;
        std::function<void (const juce::String& text, bool stopped)> pluginScanStatus;
        std::function<std::set<juce::String>()> getStarredPluginIds;
        std::function<void (const juce::String& id, bool starred)> setPluginStarred;
    };

    explicit SettingsDialogsController (Dependencies dependencies);
    ~SettingsDialogsController();

    // The plug-in settings content, its window made (hidden unless show) when missing.
    PluginSettingsDialog* ensurePluginSettingsWindow (bool show);
    PluginSettingsWindow* getPluginSettingsWindow() const noexcept { return pluginWindow.get(); }

private:
    Dependencies deps;
    // Handed to posted calls that may run after the controller is gone.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::unique_ptr<PluginSettingsWindow> pluginWindow;

    JUCE_DECLARE_NON_COPYABLE (SettingsDialogsController)
};
} // namespace Virodad
