#pragma once

#include "shell/AppShellForward.h"

class AppShell;

// Where the user works: cycling the active panel, fitting the focused view, collapsing
// or expanding everything there (the panel commands and the View menu).
struct ShellSurfaceOps
{
    // Tab and Shift+Tab through the shown panels and bottom tabs in turn.
    static void cycleActivePanel (AppShell& shell, bool reverse);
    // Shift+F: the Content tab's editor when it is where the user works, else the tracks area.
    static void zoomFocusedViewToFit (AppShell& shell);
    static int collapseAllTarget (const AppShell& shell);
    static bool isCollapseTargetAllCollapsed (const AppShell& shell, int target);
    static void collapseOrExpandAll (AppShell& shell);
};
