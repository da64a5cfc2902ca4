#pragma once

typedef struct _XDisplay Display;

namespace Virodad::Platform
{
// The calling thread's own connection to the X server, opened on first use
// and closed when the thread ends; null without a display. Xlib calls on it
// stay on that thread.
Display* threadDisplayConnection();

// For a program that is no JUCE application (the scanner, the crash-report
// process), before the framework opens its display: makes the window-manager
// atoms that the framework only looks up (a bare X server with no window
// manager lacks them, and a window named with a missing atom is refused) on
// this thread's connection, which keeps them alive, and answers X errors as
// the framework does for an application instead of ending the process.
// False when there is no display.
bool prepareDisplayForWindows();
} // namespace Virodad::Platform
