#pragma once

#include "shell/AppShellForward.h"

class AppShell;

// The settings' own steps: a save when asked for, the auto-preview flags read, the
// controllers' folder, the stems' download sources, the remote server stopped, the
// popped-out tabs to save.
struct ShellSettingsOps
{
    static void saveIf (AppShell& shell, bool save);
    static bool getAutoPreview (const AppShell& shell, Virodad::AutoPreview which);
    // Documents/"Virodad"/"Controllers".
    static juce::File getControllerScriptsFolder();
    // The sources of the settings' "StemRuntimeSources", checked; a refused value is logged and left out.
    static Virodad::StemRuntimeSources stemRuntimeSourcesFromSettings (const AppShell& shell);
    // Deletes the server (its threads end) and its monitor pump.
    static void stopWebSocketControlServer (AppShell& shell);
    // The tabs in windows now; before the saved ones are restored, those too.
    static juce::StringArray poppedOutTabsToSave (const AppShell& shell);
};
