#pragma once

#include "shell/AppShellForward.h"

class AppShell;
namespace juce
{
class KeyPress;
}

// Where the user works: cycling the active panel, fitting the focused view, collapsing
// or expanding everything there (the panel commands and the View menu), the browser's
// tree keys from the remote surface.
struct ShellSurfaceOps
{
    // Tab and Shift+Tab through the shown panels and bottom tabs in turn.
    static void cycleActivePanel (AppShell& shell, bool reverse);
    // Shift+F: the Content tab's editor when it is where the user works, else the tracks area.
    static void zoomFocusedViewToFit (AppShell& shell);
    static int collapseAllTarget (const AppShell& shell);
    static bool isCollapseTargetAllCollapsed (const AppShell& shell, int target);
    static void collapseOrExpandAll (AppShell& shell);
    // The key goes to the browser's tree as the user's press.
    static void pressBrowserTreeKey (AppShell& shell, const juce::KeyPress& key);
};
