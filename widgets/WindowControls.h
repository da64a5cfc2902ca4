#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// What a point of a window stands for to the window system: its client
// area, the caption that moves it, a title-bar button or a resize edge.
// JUCE 7.0.5 has no window-control hit test of its own, so this is ours.
enum class WindowControlKind
{
    client,
    caption,
    minimise,
    maximise,
    close,
    sizeLeft,
    sizeRight,
    sizeTop,
    sizeTopLeft,
    sizeTopRight,
    sizeBottom,
    sizeBottomLeft,
    sizeBottomRight
};

// A plain `juce::DocumentWindow`'s answer for a point in its own
// coordinates: the edges of its resizable border, outside the title bar's
// strip the client area, there its buttons, a thin resize strip along the
// window's top (with a corner at each end), any other visible child, and
// the rest of the strip the caption. Plain geometry only: the window system
// is never asked, since it may be the one asking. Message thread.
WindowControlKind findDocumentWindowControl (const juce::DocumentWindow& window, juce::Point<float> position);

// The resize strip along a window's top that the answer above reports.
inline constexpr int topResizeStripHeight = 4;

// The top edge and its two corners.
bool isTopResizeControl (WindowControlKind kind) noexcept;
} // namespace Virodad
