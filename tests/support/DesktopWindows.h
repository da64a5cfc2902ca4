#pragma once

namespace VirodadTest
{
// A bare X server (xvfb-run, no window manager) lacks the window-manager
// atoms that JUCE names when it creates a window, and the X error stops the
// process. Creating them first lets tests put components on the desktop.
// Returns false when there is no display.
bool prepareDesktopForWindows();
} // namespace VirodadTest
