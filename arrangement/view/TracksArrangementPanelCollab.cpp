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
        // The clip area only: automation rows below it hold no clips.
        return lane->getBounds().withHeight (lane->effectiveClipAreaHeight());
    };
    if (crossLaneDrag.active)
        geometry.draggedClip = {(juce::int64) crossLaneDrag.clip.contentId, crossLaneDrag.targetTrack, crossLaneDrag.beat};
    collabOverlay->setGeometry (std::move (geometry));
}

bool TracksArrangementPanel::getPointerBeatAndTrack (double& beat, int& track) const
{
    if (!lanesContent->isMouseOver (true))
        return false;
    const auto at = lanesContent->getMouseXYRelative();
    for (int i = 0; i < (int) lanes.size(); ++i)
    {
        const auto& lane = *lanes[(size_t) i];
        if (lane.isVisible() && lane.getBounds().contains (at))
        {
            beat = std::max (0.0, at.x / pixelsPerBeat);
            track = i;
            return true;
        }
    }
    return false;
}
