#include "arrangement/view/CollabOverlays.h"

#include <cmath>

namespace Virodad::Arrangement
{
namespace
{
constexpr int labelHeight = 15, labelPadding = 4, cursorSize = 10;

int xOf (double beat, double ppb)
{
    return (int) std::floor (std::max (0.0, beat) * ppb);
}

juce::Rectangle<int> rowOf (const OverlayGeometry& geometry, int track)
{
    return geometry.rowBounds && track >= 0 ? geometry.rowBounds (track) : juce::Rectangle<int>();
}
} // namespace

std::vector<OverlayMark> layoutOverlayMarks (const std::vector<RemoteCursor>& cursors, const std::vector<LockOverlay>& locks,
                                             const OverlayGeometry& geometry, const juce::Font& labelFont)
{
    std::vector<OverlayMark> marks;
    const double ppb = geometry.pixelsPerBeat;
    const auto& dragged = geometry.draggedClip;
    for (const auto& lock : locks)
    {
        const bool followsDrag = lock.isClip && dragged.clipId != 0 && lock.clipId == dragged.clipId;
        const auto row = rowOf (geometry, followsDrag ? dragged.track : lock.trackIndex);
        if (row.isEmpty())
            continue;
        OverlayMark mark;
        mark.colour = lock.colour;
        mark.mine = lock.mine;
        if (lock.isClip)
        {
            const double start = followsDrag ? dragged.startBeat : lock.clipStartBeat;
            const int x0 = xOf (start, ppb);
            const int x1 = std::max (x0 + 2, xOf (start + lock.clipLengthBeats, ppb));
            mark.kind = OverlayMark::Kind::clipLock;
            mark.area = juce::Rectangle<int>::leftTopRightBottom (x0, row.getY(), x1, row.getBottom());
        }
        else
        {
            mark.kind = OverlayMark::Kind::trackLock;
            mark.area = row;
        }
        marks.push_back (mark);
    }
    for (const auto& cursor : cursors)
    {
        const auto labelWidth = (int) std::ceil (labelFont.getStringWidthFloat (cursor.displayName)) + 2 * labelPadding;
        if (cursor.hasPlayhead)
        {
            OverlayMark mark;
            mark.kind = OverlayMark::Kind::playhead;
            mark.colour = cursor.colour;
            mark.area = {xOf (cursor.playheadBeat, ppb), 0, 2, geometry.height};
            marks.push_back (mark);
        }
        if (cursor.hasCursor)
        {
            const auto row = rowOf (geometry, cursor.cursorTrack);
            if (row.isEmpty())
                continue;
            // The arrow's tip at the beat, its name tag beside it.
            const int x = xOf (cursor.cursorBeat, ppb), y = row.getCentreY() - cursorSize / 2;
            OverlayMark mark;
            mark.kind = OverlayMark::Kind::cursor;
            mark.colour = cursor.colour;
            mark.label = cursor.displayName;
            mark.area = {x, y, cursorSize + 2 + labelWidth, std::max (cursorSize, labelHeight) + cursorSize / 2};
            marks.push_back (mark);
        }
    }
    return marks;
}
} // namespace Virodad::Arrangement
