#pragma once

// The see-through layer over the lanes that draws the collaborators' pointers,
// playheads and locks. Hidden while both lists are empty, so a project without
// a session costs nothing; a change repaints only the marks that moved. It
// takes no mouse input. Message thread.

#include "arrangement/view/CollabOverlays.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad::Arrangement
{
class CollabOverlayLayer : public juce::Component
{
public:
    CollabOverlayLayer();

    void setRemoteCursors (std::vector<RemoteCursor> cursors);
    void setLockOverlays (std::vector<LockOverlay> locks);
    // The rows or the zoom moved: the marks are placed again.
    void setGeometry (OverlayGeometry geometry);

    const std::vector<RemoteCursor>& getRemoteCursors() const noexcept { return cursors; }
    const std::vector<LockOverlay>& getLockOverlays() const noexcept { return locks; }
    const std::vector<OverlayMark>& getMarks() const noexcept { return marks; }

    void paint (juce::Graphics& g) override;

private:
    void update();
    // The names' face: 10 points.
    static juce::Font labelFont();

    std::vector<RemoteCursor> cursors;
    std::vector<LockOverlay> locks;
    OverlayGeometry geometry;
    std::vector<OverlayMark> marks;
};
} // namespace Virodad::Arrangement
