#pragma once

namespace VirodadTest
{
// A bare X server (xvfb-run, no window manager) lacks the window-manager
// atoms that JUCE names when it creates a window, and the X error stops the
// process. A test that needs a window calls this before its first window;
// the atoms are made on a connection kept open, since the server drops them
// when its last client leaves. The same connection answers the desktop's
// theme and scale as a settings manager, so the framework never forks a
// command to ask them. Returns false when there is no display.
bool prepareDesktopForWindows();
} // namespace VirodadTest

namespace VirodadTest
{
// Starts a window of another process ("xmessage") and gives it the input
// focus, so this program is no longer in the foreground; returns the child's
// pid (end it with endForeignWindow), or -1 when it could not be done.
int focusForeignWindow (int timeoutMs = 3000);
void endForeignWindow (int pid);
// Gives the foreign window the focus again; true when it has it.
bool refocusForeignWindow();
} // namespace VirodadTest
