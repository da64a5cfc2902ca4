#pragma once

// Stands in for PrintWindow and BitBlt captures of a window: what the X
// server shows for a window and the windows inside it, read with XGetImage on
// the calling thread's own display connection.

#include <juce_graphics/juce_graphics.h>

namespace Virodad::Platform
{
// The window's pixels as opaque ARGB, the size of the window; parts off the
// screen stay transparent. Invalid when the window is gone, not mapped or
// wholly off the screen, or there is no display.
juce::Image captureX11Window (unsigned long window);

// Whether the window holds native windows of its own (an embedded editor's),
// whose drawing no component snapshot can see.
bool hasX11ChildWindows (unsigned long window);
} // namespace Virodad::Platform
