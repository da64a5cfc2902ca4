/*
 * Converts collaborators' beat positions into pixel marks for the overlay to paint. Beats are
 * multiplied by the zoom for x, and the geometry's rowBounds callback supplies the vertical place.
 * A cursor entry can yield a playhead, a name flag, both or neither; a lock yields at most one
 * mark.
 */
#include "arrangement/view/CollabOverlays.h"

#include <cmath>

namespace Virodad::Arrangement
{
namespace
{
// CollabOverlayLayer::paint repeats these two sizes as plain numbers, so they must change together
// or the tag no longer fits its repaint area.
constexpr float tagHeight = 13.0f, tagPadding = 8.0f;

juce::Rectangle<int> rowOf (const OverlayGeometry& geometry, int track)
{
    // Calling an unset std::function would throw, so a missing callback or a negative track gives
    // an empty row, which the callers skip.
    return geometry.rowBounds && track >= 0 ? geometry.rowBounds (track) : juce::Rectangle<int>();
}

// The smallest whole-pixel box around a float area.
juce::Rectangle<int> covering (juce::Rectangle<float> area)
{
    // Rounding outwards keeps fractional edges inside the area that gets repainted.
    return area.getSmallestIntegerContainer();
}
} // namespace

std::vector<OverlayMark> layoutOverlayMarks (const std::vector<RemoteCursor>& cursors, const std::vector<LockOverlay>& locks,
                                             const OverlayGeometry& geometry, const juce::Font& labelFont)
{
    std::vector<OverlayMark> marks;
    const double ppb = geometry.pixelsPerBeat;
    const auto& dragged = geometry.draggedClip;
    for (const auto& cursor : cursors)
    {
        if (cursor.hasPlayhead)
        {
            const float x = (float) (cursor.playheadBeat * ppb);
            if (x >= 0.0f && x <= (float) geometry.width)
            {
                OverlayMark mark;
                mark.kind = OverlayMark::Kind::playhead;
                mark.colour = cursor.colour;
                mark.x = x;
                mark.area = covering ({x, 0.0f, 1.5f, (float) geometry.height});
                marks.push_back (mark);
            }
        }
        // This must stay after the playhead: the continue for a hidden row ends the whole entry,
        // and the playhead needs no row.
        if (cursor.hasCursor)
        {
            const auto row = rowOf (geometry, cursor.cursorTrack);
            if (row.isEmpty())
                continue;
            // The flag at the row's top at the beat, the name tag beside it.
            const float x = (float) (cursor.cursorBeat * ppb), y = (float) row.getY();
            const float tagWidth = labelFont.getStringWidthFloat (cursor.displayName) + tagPadding;
            OverlayMark mark;
            mark.kind = OverlayMark::Kind::cursor;
            mark.colour = cursor.colour;
            mark.label = cursor.displayName;
            mark.x = x;
            // The area unites tag and flag. A 30 px name gives a box from x to x + 44 and from y +
            // 1 to y + 14, before rounding.
            mark.area = covering (juce::Rectangle<float> (x, y + 1.0f, 6.0f + tagWidth, tagHeight)
                                      .getUnion ({x, y + 2.0f, 7.0f, 9.0f}));
            marks.push_back (mark);
        }
    }
    for (const auto& lock : locks)
    {
        if (!lock.isClip || lock.clipId == 0)
            continue;
        // While its clip is dragged, a lock takes row and start from the drag but keeps its own
        // length. Id 0 means no drag.
        const bool followsDrag = dragged.clipId != 0 && lock.clipId == dragged.clipId;
        const auto row = rowOf (geometry, followsDrag ? dragged.track : lock.trackIndex);
        if (row.isEmpty())
            continue;
        const double start = followsDrag ? dragged.startBeat : lock.clipStartBeat;
        // The 2 px minimum keeps short clips visible when zoomed out: 0.05 beats at 20 px per beat
        // would be 1 px.
        const float x = (float) (start * ppb), width = std::max (2.0f, (float) (lock.clipLengthBeats * ppb));
        OverlayMark mark;
        mark.kind = OverlayMark::Kind::clipLock;
        mark.colour = lock.colour;
        mark.dimmed = lock.mine;
        mark.x = x;
        mark.area = covering ({x, (float) row.getY(), width, (float) row.getHeight()});
        marks.push_back (mark);
    }
    return marks;
}
} // namespace Virodad::Arrangement
