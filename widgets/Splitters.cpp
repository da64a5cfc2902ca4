/*
 * Turns pointer movement into splitter positions and window moves, and draws the grip on the bars.
 * Each splitter records the pointer's screen coordinate and its own position at the press, and
 * later drag events are measured from that pair, so the press must come first. The horizontal bar
 * also tells a click from a drag, while the vertical one follows from the first pixel. The title
 * bar looks up its window on each event and keeps no pointer to it.
 */
#include "widgets/Splitters.h"

#include "theme/ThemePalette.h"

#include <cstdlib>

namespace
{
constexpr int clickSlop = 2;

// Below the minimum gives the minimum, so a maximum under it still yields it.
int limitPosition (int p, int lo, int hi)
{
    if (p < lo)
        return lo;
    return p > hi ? hi : p;
}

void paintGrip (juce::Graphics& g, juce::Component& c, bool horizontal)
{
    const auto& palette = ThemePalette::instance();
    g.fillAll (palette.app.splitter.background);
    g.setColour (palette.app.splitter.grip);
    const int w = c.getWidth(), h = c.getHeight();
    // Each mark is 20 px long and the next starts 8 px further on, so the five overlap and cover
    // 52 px, from 26 before the centre to 26 after it.
    for (int o : {-16, -8, 0, 8, 16})
    {
        if (horizontal)
            g.fillRect (w / 2 - 10 + o, h / 2 - 1, 20, 2);
        else
            g.fillRect (w / 2 - 1, h / 2 - 10 + o, 2, 20);
    }
}
} // namespace

void HorizontalSplitter::beginDrag (int screenY, bool leftButton)
{
    dragStartScreenY = screenY;
    positionAtDragStart = position;
    dragging = false;
    leftButtonDown = leftButton;
}

void HorizontalSplitter::dragTo (int screenY)
{
    const int delta = screenY - dragStartScreenY;
    // A movement of 2 px still counts as a click. Once set, the flag stays until the next press,
    // so a drag that returns to its start does not turn back into a click.
    if (std::abs (delta) > clickSlop)
        dragging = true;
    if (!dragging)
        return;
    // From 300 with limits 100 to 600, a delta of -350 gives -50 and is held at 100. The bar
    // leaves 100 again only once the delta rises above -200.
    const int p = limitPosition (positionAtDragStart + delta, minPosition, maxPosition);
    if (p != position)
    {
        // Stored before the callback, so an owner that reads the position while laying out sees
        // the new one.
        position = p;
        if (onPositionChanged)
            onPositionChanged (p);
    }
}

void HorizontalSplitter::endDrag()
{
    if (leftButtonDown && !dragging && onClick)
        onClick();
}

void HorizontalSplitter::mouseDown (const juce::MouseEvent& e)
{
    beginDrag (e.getScreenY(), e.mods.isLeftButtonDown());
}

void HorizontalSplitter::mouseDrag (const juce::MouseEvent& e)
{
    dragTo (e.getScreenY());
}

void HorizontalSplitter::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void HorizontalSplitter::paint (juce::Graphics& g)
{
    paintGrip (g, *this, true);
}

void VerticalSplitter::beginDrag (int screenX)
{
    dragStartScreenX = screenX;
    positionAtDragStart = position;
}

void VerticalSplitter::dragTo (int screenX)
{
    const int p = limitPosition (positionAtDragStart + (screenX - dragStartScreenX), minPosition, maxPosition);
    if (p != position)
    {
        position = p;
        if (onPositionChanged)
            onPositionChanged (p);
    }
}

void VerticalSplitter::mouseDown (const juce::MouseEvent& e)
{
    beginDrag (e.getScreenX());
}

void VerticalSplitter::mouseDrag (const juce::MouseEvent& e)
{
    dragTo (e.getScreenX());
}

void VerticalSplitter::paint (juce::Graphics& g)
{
    paintGrip (g, *this, false);
}

juce::DocumentWindow* TitleBarWithMenu::findWindow() const
{
    // The search starts at the parent. Outside a document window it ends in null, and the mouse
    // handlers then do nothing.
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (c))
            return window;
    return nullptr;
}

void TitleBarWithMenu::mouseDown (const juce::MouseEvent& e)
{
    // The event is converted to the window's coordinates because the dragger moves the window, not
    // this bar.
    if (auto* window = findWindow())
        dragger.startDraggingComponent (window, e.getEventRelativeTo (window));
}

void TitleBarWithMenu::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* window = findWindow())
        dragger.dragComponent (window, e.getEventRelativeTo (window), nullptr);
}

void TitleBarWithMenu::mouseDoubleClick (const juce::MouseEvent&)
{
    if (auto* window = findWindow())
        window->setFullScreen (!window->isFullScreen());
}
