/*
 * Classifies a point of a document window by a fixed order of tests, where the first match wins.
 * The visible resizable border is asked first, then points below the title bar are dismissed as
 * client area, then come the title-bar buttons, the thin top strip and the remaining children.
 * What is left over is the caption. Changing the order changes which control gets a click where
 * two areas overlap.
 */
#include "widgets/WindowControls.h"

#include <array>
#include <utility>

namespace Virodad
{
namespace
{
// The flags are matched as whole combinations, so a corner is its own case and not two edges. A
// zone without flags, or with a pair that is no corner, gives client, which the caller reads as
// "not on the border".
WindowControlKind kindOfZone (int zoneFlags)
{
    using Zone = juce::ResizableBorderComponent::Zone;
    switch (zoneFlags)
    {
    case Zone::top:
        return WindowControlKind::sizeTop;
    case Zone::left:
        return WindowControlKind::sizeLeft;
    case Zone::right:
        return WindowControlKind::sizeRight;
    case Zone::bottom:
        return WindowControlKind::sizeBottom;
    case Zone::top | Zone::left:
        return WindowControlKind::sizeTopLeft;
    case Zone::top | Zone::right:
        return WindowControlKind::sizeTopRight;
    case Zone::bottom | Zone::left:
        return WindowControlKind::sizeBottomLeft;
    case Zone::bottom | Zone::right:
        return WindowControlKind::sizeBottomRight;
    default:
        return WindowControlKind::client;
    }
}

// A visible child under the point that takes it; invisible children take
// no clicks, so they are not there for this answer either.
bool childTakes (juce::Component& child, const juce::Component& parent, juce::Point<float> position)
{
    if (!child.isVisible())
        return false;
    // hitTest expects the child's own integer coordinates, so the point is converted and rounded
    // before the bounds are checked.
    const auto local = child.getLocalPoint (&parent, position).roundToInt();
    return child.getLocalBounds().contains (local) && child.hitTest (local.x, local.y);
}
} // namespace

WindowControlKind findDocumentWindowControl (const juce::DocumentWindow& constWindow, juce::Point<float> position)
{
    // JUCE 7's title-bar and border getters are not const; nothing here changes the window.
    auto& window = const_cast<juce::DocumentWindow&> (constWindow);

    // A hidden border (full screen, kiosk) resizes nothing, so it answers nothing.
    for (auto* child : window.getChildren())
        if (auto* border = dynamic_cast<juce::ResizableBorderComponent*> (child);
            border != nullptr && border->isVisible())
        {
            const auto zone = juce::ResizableBorderComponent::Zone::fromPositionOnBorder (
                window.getLocalBounds(), border->getBorderThickness(), position.roundToInt());
            // A point inside the border's inner edge has no zone flags; the search then goes on
            // instead of answering client here.
            if (const auto kind = kindOfZone (zone.getZoneFlags()); kind != WindowControlKind::client)
                return kind;
        }

    // withTop (0) keeps the bottom edge and stretches the area up to the window's top, so a title
    // bar spanning y 4 to 30 is tested as 0 to 30.
    if (!window.getTitleBarArea().withTop (0).toFloat().contains (position))
        return WindowControlKind::client;

    const std::array<std::pair<juce::Button*, WindowControlKind>, 3> buttons{
        {{window.getMinimiseButton(), WindowControlKind::minimise},
         {window.getMaximiseButton(), WindowControlKind::maximise},
         {window.getCloseButton(), WindowControlKind::close}}};
    // Asked before the resize strip, so a button that reaches the top edge still gets its click
    // there.
    for (const auto& [button, kind] : buttons)
        if (button != nullptr && childTakes (*button, window, position))
            return kind;

    const auto strip = window.getLocalBounds().withHeight (topResizeStripHeight).toFloat();
    if (strip.contains (position))
    {
        // With a strip 4 high and a window 800 wide, x up to 4 is the left corner and x from 796
        // the right one.
        if (position.x <= strip.getX() + (float)topResizeStripHeight)
            return WindowControlKind::sizeTopLeft;
        if (position.x >= strip.getRight() - (float)topResizeStripHeight)
            return WindowControlKind::sizeTopRight;
        return WindowControlKind::sizeTop;
    }

    for (auto* child : window.getChildren())
        if (childTakes (*child, window, position))
            return WindowControlKind::client;

    return WindowControlKind::caption;
}

bool isTopResizeControl (WindowControlKind kind) noexcept
{
    return kind == WindowControlKind::sizeTop || kind == WindowControlKind::sizeTopLeft ||
           kind == WindowControlKind::sizeTopRight;
}
} // namespace Virodad
