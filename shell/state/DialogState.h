#pragma once

#include "dialogs/SettingsDialogsController.h"
#include "dialogs/SoftwareUpdateChecker.h"
#include "theme/ThemeFileWatcher.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Virodad
{
// The main window's dialogs: the settings windows, the theme file they pick
// from, the modal windows it opened and the checks and fetches they started.
// Declared in the order the shell's members were; they go in reverse order.
struct ShellDialogState
{
    ThemeFileWatcher themeWatcher; // the preferences' theme row activates its picks through it
    std::unique_ptr<SettingsDialogsController> settingsDialogs;
    std::vector<juce::WeakReference<juce::Component>> openDialogWindows;
    // The device errors of this start, for the no-audio notice.
    juce::String audioDeviceInitError;
    juce::String deviceSetupRestoreError;
    // Raised on the message thread per headline request; a fetch thread's
    // result is applied only while it still equals the value it was given.
    std::atomic<int> newsHeadlineGeneration{0};
    // Manual update checks in flight; each is deleted by its own result (its thread has ended then),
    // the rest stop with the shell.
    std::vector<std::unique_ptr<SoftwareUpdateChecker>> updateChecks;
};
} // namespace Virodad
