#pragma once

#include "shell/AppShellForward.h"

class AppShell;

// The track preset picker's favourites, settings callback and stored choices.
struct ShellTrackPresetPickerOps
{
    // The track preset picker's favourites, settings callback and stored choices.
    static void installTrackPresetPickerHooks (AppShell& shell);
    static void applyTrackPresetPickerSettings (AppShell& shell);
    static void storeTrackPresetPickerSettings (AppShell& shell);
};
