#pragma once

// Stands in for the user32 window calls of the floating plug-in window: the
// attached mode's container (a child X11 window of the main window), raising
// without activation, child enumeration (XQueryTree) and the foreground test.

#include <juce_core/juce_core.h>

namespace Virodad::Platform
{
using NativeWindowId = juce::uint64; // an X11 window id; 0 for none

// A child window of the parent at (0, 0) with the size, mapped; 0 without a
// display or when the server refuses it.
NativeWindowId createContainerWindow (NativeWindowId parent, int width, int height, const juce::String& caption);
void destroyNativeWindow (NativeWindowId window);
void moveNativeWindow (NativeWindowId window, int x, int y);
void resizeNativeWindow (NativeWindowId window, int width, int height);
struct NativeWindowBounds
{
    int x = 0, y = 0, width = 0, height = 0;
};
// Position relative to its parent, size; all 0 for an unknown window.
NativeWindowBounds nativeWindowGeometry (NativeWindowId window);
// Top of its siblings; no move, resize or focus change.
void raiseNativeWindow (NativeWindowId window);
// Kept for tests: they check a window was parented.
NativeWindowId nativeWindowParent (NativeWindowId window);
juce::Array<NativeWindowId> nativeChildWindows (NativeWindowId window);

// This process owns the foreground: JUCE's own test, then the window
// manager's active window and its process id when it names one; with no
// active window announced the application counts as foreground.
bool isApplicationForeground();
} // namespace Virodad::Platform
