#include "dialogs/SettingsDialogsController.h"

namespace Virodad
{
SettingsDialogsController::SettingsDialogsController (Dependencies d) : deps (std::move (d)) {}

SettingsDialogsController::~SettingsDialogsController()
{
    alive->exchange (false);
    alive.reset();
    pluginWindow.reset();
}

PluginSettingsDialog* SettingsDialogsController::ensurePluginSettingsWindow (bool show)
{
    if (pluginWindow != nullptr)
    {
        if (show)
        {
            if (!pluginWindow->isOnDesktop())
                pluginWindow->addToDesktop();
            pluginWindow->setVisible (true);
            pluginWindow->toFront (true);
        }
        auto* dialog = pluginWindow->getDialog();
        if (dialog != nullptr)
            dialog->syncStarsFromProvider();
        return dialog;
    }

    const auto paths = deps.getPluginSearchPaths ? deps.getPluginSearchPaths() : juce::StringArray();
    // Stored and saved at once; the shell's plug-in lists refresh on a later turn.
    auto pathsChanged = [setPaths = deps.setPluginSearchPaths, save = deps.saveSettings,
                         finished = deps.pluginScanFinished, flag = alive] (const juce::StringArray& list)
    {
        if (setPaths)
            setPaths (list);
        if (save)
            save();
        juce::MessageManager::callAsync (
            [finished, flag]
            {
                if (flag->load() && finished)
                    finished();
            });
    };
    pluginWindow = std::make_unique<PluginSettingsWindow> (paths, std::move (pathsChanged), show);

    auto* dialog = pluginWindow->getDialog();
    if (dialog == nullptr)
        return nullptr;
    if (deps.getStarredPluginIds && deps.setPluginStarred)
        dialog->setStarCallbacks (deps.getStarredPluginIds, deps.setPluginStarred);
    // While the window is visible the dialog shows the outcome itself.
    dialog->onScanFinished = [this, status = deps.pluginScanStatus] (const juce::String& text, bool stopped)
    {
        if (status && pluginWindow != nullptr && !pluginWindow->isVisible())
            status (text, stopped);
    };
    return dialog;
}
} // namespace Virodad
