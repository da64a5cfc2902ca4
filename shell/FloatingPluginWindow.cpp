/*
 * Adds reports of bounds and activation to the base floating window, and offers a helper that
 * pulls a stored rectangle back into the work area. Each override runs the base behaviour first,
 * so a callback sees the window after the base has reacted.
 */
#include "shell/FloatingPluginWindow.h"

#include <algorithm>

namespace Virodad
{
FloatingPluginWindow::FloatingPluginWindow (juce::Component& content, const juce::String& title, juce::Component& owner,
                                            int width, int height)
    : ::FloatingPluginWindow (owner, title, content, width, height)
{
}

FloatingPluginWindow::~FloatingPluginWindow()
{
    // Cleared first so that nothing during teardown reports to the owner.
    onBoundsChanged = nullptr;
    onActivated = nullptr;
}

void FloatingPluginWindow::applyDefaultPlacement() { centreOverOwner(); }

void FloatingPluginWindow::moved()
{
    ::FloatingPluginWindow::moved();
    if (onBoundsChanged)
        onBoundsChanged (getBounds());
}

void FloatingPluginWindow::resized()
{
    ::FloatingPluginWindow::resized();
    if (onBoundsChanged)
        onBoundsChanged (getBounds());
}

void FloatingPluginWindow::activeWindowStatusChanged()
{
    ::FloatingPluginWindow::activeWindowStatusChanged();
    // The call also comes when activation is lost; only a gain is reported.
    if (isActiveWindow() && onActivated)
        onActivated();
}

juce::Rectangle<int> keepWindowReachable (juce::Rectangle<int> b, juce::Rectangle<int> work, int titleBarHeight)
{
    if (work.isEmpty())
        return b;
    constexpr int grip = 50;
    // A 400 wide window on a work area from 0 to 1920 may have its left edge anywhere from -350 to
    // 1870.
    const int x = juce::jlimit (work.getX() - b.getWidth() + grip, work.getRight() - grip, b.getX());
    const int y = juce::jlimit (work.getY(), juce::jmax (work.getY(), work.getBottom() - titleBarHeight), b.getY());
    return b.withPosition (x, y);
}
} // namespace Virodad
