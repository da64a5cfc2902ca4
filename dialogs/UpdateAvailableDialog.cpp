#include "dialogs/SoftwareUpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Apart from the checker, so the reply reader builds without the GUI modules.
void showUpdateAvailableDialog (const SoftwareUpdateChecker::UpdateInfo& info)
{
    if (isUpdateSkipped (info))
        return;
    const juce::String title = info.isCritical ? "Required Update Available" : "Update Available";
    auto text = "Version " + info.latestVersion + " is available (you have " + info.currentVersion + ").";
    if (info.releasePageUrl.isNotEmpty())
        text << "\n" << info.releasePageUrl;
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, text);
}
