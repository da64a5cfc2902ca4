#pragma once

// What the arrangement draws of other collaborators: their pointers and
// playheads, and the locks on tracks and clips. Plain values handed in by the
// shell, which reads them from the session; the arrangement knows nothing of
// the session itself.

#include "Common/CollabOverlayValues.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace Virodad::Arrangement
{
using RemoteCursor = Virodad::RemoteCursor;
using LockOverlay = Virodad::LockOverlay;

// One drawn mark in the lanes' coordinates.
struct OverlayMark
{
    enum class Kind
    {
        clipLock,
        playhead,
        cursor
    };
    Kind kind = Kind::cursor;
    juce::Rectangle<int> area; // everything the mark paints, its label included
    juce::Colour colour;
    bool dimmed = false; // the user's own lock
    juce::String label;
    float x = 0.0f; // a playhead's or a name's beat position, unrounded
};

struct OverlayGeometry
{
    double pixelsPerBeat = 20.0;
    int height = 0; // of the lanes' content: playheads run its full height
    int width = 0;  // of the lanes' content: no playhead line outside it
    // A track's row in the lanes' content; empty when it is hidden or unknown.
    std::function<juce::Rectangle<int> (int track)> rowBounds;
    // A clip being dragged onto another row: its lock is drawn where the drag is.
    struct DraggedClip
    {
        juce::int64 clipId = 0; // 0: none
        int track = -1;
        double startBeat = 0.0;
        bool operator== (const DraggedClip&) const = default;
    } draggedClip;
};

// Pointers and playheads first, then the clip locks tinted over them. Marks outside every
// row (a hidden track, an unknown index) are left out; track locks draw
// nothing here (only clips carry a lock mark).
std::vector<OverlayMark> layoutOverlayMarks (const std::vector<RemoteCursor>& cursors, const std::vector<LockOverlay>& locks,
                                             const OverlayGeometry& geometry, const juce::Font& labelFont);
} // namespace Virodad::Arrangement
