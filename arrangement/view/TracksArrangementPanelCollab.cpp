// The panel's collaboration overlay: the layer over the lanes and the
// pointer position the shell publishes for the others.

#include "arrangement/view/TracksArrangementPanelParts.h"

void TracksArrangementPanel::setRemoteCursors (std::vector<Virodad::Arrangement::RemoteCursor> cursors)
{
    collabOverlay->setRemoteCursors (std::move (cursors));
}

void TracksArrangementPanel::setLockOverlays (std::vector<Virodad::Arrangement::LockOverlay> locks)
{
    collabOverlay->setLockOverlays (std::move (locks));
}

void TracksArrangementPanel::placeCollabOverlay()
{
    collabOverlay->setBounds (lanesContent->getLocalBounds());
    Virodad::Arrangement::OverlayGeometry geometry;
    geometry.pixelsPerBeat = pixelsPerBeat;
    geometry.height = lanesContent->getHeight();
    geometry.width = lanesContent->getWidth();
    geometry.rowBounds = [this] (int track)
    {
        auto* lane = getLane (track);
        if (lane == nullptr || !lane->isVisible())
            return juce::Rectangle<int>();
        // The whole lane, its automation rows included: the lock covers the track's row.
        return lane->getBounds();
    };
    if (crossLaneDrag.active)
        geometry.draggedClip = {(juce::int64) crossLaneDrag.clip.contentId, crossLaneDrag.targetTrack, crossLaneDrag.beat};
    collabOverlay->setGeometry (std::move (geometry));
}

bool TracksArrangementPanel::getPointerBeatAndTrack (double& beat, int& track) const
{
    if (!lanesContent->isShowing() || !lanesContent->isMouseOver (true))
        return false;
    // Below the rows and over the master row the pointer is on no track (-1).
    const auto at = lanesContent->getMouseXYRelative();
    beat = std::max (0.0, at.x / pixelsPerBeat);
    track = rows.trackIndexAtY (at.y);
    return true;
}
