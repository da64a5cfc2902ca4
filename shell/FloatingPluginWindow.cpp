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
    if (isActiveWindow() && onActivated)
        onActivated();
}

const WindowPosition* findWindowPosition (const std::vector<WindowPosition>& positions, const juce::String& key,
                                          bool parented)
{
    for (const auto& p : positions)
        if (p.key == key && p.parented == parented && p.w > 0 && p.h > 0)
            return &p;
    return nullptr;
}

void rememberWindowPosition (std::vector<WindowPosition>& positions, const juce::String& key,
                             juce::Rectangle<int> bounds, bool parented)
{
    if (key.isEmpty() || bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return;
    positions.erase (std::remove_if (positions.begin(), positions.end(),
                                     [&key] (const WindowPosition& p) { return p.key == key; }),
                     positions.end());
    positions.insert (positions.begin(),
                      WindowPosition{key, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), parented});
    if ((int)positions.size() > maxWindowPositions)
        positions.resize ((size_t)maxWindowPositions);
}

juce::Rectangle<int> keepWindowReachable (juce::Rectangle<int> b, juce::Rectangle<int> work, int titleBarHeight)
{
    if (work.isEmpty())
        return b;
    constexpr int grip = 50;
    const int x = juce::jlimit (work.getX() - b.getWidth() + grip, work.getRight() - grip, b.getX());
    const int y = juce::jlimit (work.getY(), juce::jmax (work.getY(), work.getBottom() - titleBarHeight), b.getY());
    return b.withPosition (x, y);
}
} // namespace Virodad
