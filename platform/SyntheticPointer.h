#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Stands in for SendInput/GetSystemMetrics: synthetic pointer moves and left
// clicks through XTest, for scripted tutorials. The desktop is the X screen,
// positions in its pixels. Message thread.
namespace Virodad::Platform
{
struct DesktopArea
{
    int left = 0, top = 0, width = 0, height = 0;
};

// A desktop pixel in the 0..65535 absolute range of the whole desktop
// (top left 0, bottom right 65535); false when the desktop is under 2 px
// wide or high.
bool absolutePointerPosition (int x, int y, const DesktopArea& desktop, juce::Point<int>& out) noexcept;

// The X screen as the desktop; empty without a display.
DesktopArea systemDesktopArea();

void moveSystemPointerTo (int x, int y);
// A left button down immediately followed by its up, where the pointer is;
// the number of events the server accepted.
int clickSystemPointer();

// The X window under the pointer at the top of the stacking order (a child of
// the root window), or 0.
unsigned long topLevelWindowUnderPointer();
// Whether the window is that top-level window or lies inside it.
bool isInsideTopLevel (unsigned long window, unsigned long topLevel);

// Clicks only when the pointer is over a showing window of this program that
// is frontmost there; otherwise skips and writes one log line per run of
// skipped clicks. Returns the click's accepted events, 0 when skipped.
int clickSystemPointerOverOwnWindow();
} // namespace Virodad::Platform
