#pragma once

namespace VirodadTest
{
// A bare X server (xvfb-run, no window manager) lacks the window-manager
// atoms that JUCE names when it creates a window, and the X error stops the
// process. A test that needs a window calls this before its first window;
// the atoms are made on a connection kept open, since the server drops them
// when its last client leaves. Returns false when there is no display.
bool prepareDesktopForWindows();
} // namespace VirodadTest
