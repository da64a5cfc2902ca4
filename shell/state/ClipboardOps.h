#pragma once

#include "shell/AppShellForward.h"
#include <functional>

class AppShell;

// The Edit menu's clipboard keys and what they reach: the piano roll's or the
// arrangement's clips.
struct ShellClipboardOps
{
    // Whether the Edit commands give their Ctrl key to the piano roll.
    static bool pianoRollTakesClipboardKey (const AppShell& shell, bool needsSelection);
    static void runClipboardCommand (AppShell& shell, juce::juce_wchar key, bool needsSelection, const std::function<void()>& otherwise);
    static bool hasPasteableTrackContent (const AppShell& shell);
    static void selectAllTrackContent (AppShell& shell);
};
