// The marquee below the rows and clearing the clip selection.

#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/TracksArrangementPanelParts.h"

namespace Arr = Virodad::Arrangement;

void TracksArrangementPanel::beginMarquee (juce::Point<float> at)
{
    // The rectangle starts with zero size, so a press released without any update stays under the
    // size threshold in endMarquee and counts as a click.
    marqueeActive = true;
    marqueeStart = at;
    marqueeRect = {at.x, at.y, 0.0f, 0.0f};
    lanesContent->repaint();
}

void TracksArrangementPanel::updateMarquee (juce::Point<float> at)
{
    if (! marqueeActive)
        return;
    // Only the old and new rectangles are repainted.
    const auto old = marqueeRect;
    // Building from two corners keeps width and height positive when the drag goes up or left of
    // the start.
    marqueeRect = juce::Rectangle<float> (marqueeStart, at);
    lanesContent->repaint (old.getUnion (marqueeRect).getSmallestIntegerContainer().expanded (2));
}

void TracksArrangementPanel::finishMarquee (const juce::MouseEvent& release)
{
    if (! marqueeActive)
        return;
    // Runs before the seek, so a click clears the selection first and then moves the position.
    // With 40 pixels per beat, a release at x = 130 gives beat 3.25 before snapping.
    endMarquee();
    // A click that did not move seeks, when the owner asked for it.
    if (! release.mods.isPopupMenu() && release.getDistanceFromDragStart() < 4 && clickSeekMode != 0)
        send (Arr::SeekIntent{std::max (0.0, snapBeat (std::max (0.0, release.position.x / pixelsPerBeat)))});
}

void TracksArrangementPanel::endMarquee()
{
    // Copied because the member is reset before the repaint that needs the old area.
    const auto area = marqueeRect;
    // One side is enough: 2 by 3 pixels selects, 2 by 2 clears.
    if (area.getWidth() >= 3.0f || area.getHeight() >= 3.0f)
        applyMarqueeSelection (area);
    else
        clearClipSelection (true);
    marqueeActive = false;
    marqueeRect = {};
    lanesContent->repaint (area.getSmallestIntegerContainer().expanded (2));
    refreshToolbarState();
}

void TracksArrangementPanel::applyMarqueeSelection (juce::Rectangle<float> area)
{
    // Read before the lanes change, since the loop below overwrites their selections.
    bool before = activeContentId != 0;
    forEachLane ([&before] (TrackLaneComponent& l) { before = before || ! l.selectedClipIds().empty(); });
    std::vector<juce::int64> ids;
    forEachLane ([&] (TrackLaneComponent& l)
                 {
                     // A hidden lane has no area on screen and selects nothing.
                     const auto local = l.isVisible() ? area.translated ((float) -l.getX(), (float) -l.getY())
                                                      : juce::Rectangle<float>();
                     // The area is now relative to the lane: y = 150 becomes 30 in a lane at y =
                     // 120.
                     l.selectClipsInRect (local.getSmallestIntegerContainer(), true);
                     for (auto id : l.selectedClipIds())
                         ids.push_back (id);
                 });
    // If nothing was caught and nothing was selected before, no intent goes out.
    if (! ids.empty())
        send (Arr::SelectClipsIntent{ids});
    else if (before)
    {
        activeContentId = 0;
        activeContentTrack = -1;
        send (Arr::DeselectAllClipsIntent{});
    }
    refreshToolbarState();
}

void TracksArrangementPanel::clearClipSelection (bool sendIntent)
{
    bool any = activeContentId != 0;
    forEachLane ([&any] (TrackLaneComponent& l) { any = any || ! l.selectedClipIds().empty(); });
    // Repeated clicks on empty space therefore send no further deselect intents.
    if (! any)
        return;
    forEachLane ([] (TrackLaneComponent& l) { l.selectClipsInRect ({}, true); });
    activeContentId = 0;
    activeContentTrack = -1;
    refreshToolbarState();
    if (sendIntent)
        send (Arr::DeselectAllClipsIntent{});
}

void TracksArrangementPanel::setClickSeekMode (int mode)
{
    // Out-of-range modes are clamped, so 5 becomes 2 and -1 becomes 0, which turns off the seek in
    // finishMarquee.
    clickSeekMode = juce::jlimit (0, 2, mode);
    forEachLane ([this] (TrackLaneComponent& l) { l.clickLocateMode = clickSeekMode; });
}
