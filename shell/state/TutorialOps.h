#pragma once

class AppShell;

// The lessons' own steps: the lesson bar placed for what the overlay points at, and a
// scripted gesture's end closing the menus it opened.
struct ShellTutorialOps
{
    // The lesson bar's place for what the overlay points at now.
    static void placeLessonControlBar (AppShell& shell);
    static void finishTutorialGestureAndCloseMenus (AppShell& shell);
};
