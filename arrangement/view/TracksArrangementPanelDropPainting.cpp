// How a drag over the arrangement looks: the new-track hints, the row
// highlights and the insertion line over both viewports, the ghost clips
// over the lanes. Reads the hover state only; message thread.

#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/TracksArrangementPanelParts.h"
#include "theme/ThemePalette.h"

#include <algorithm>

namespace Arr = Virodad::Arrangement;

namespace
{
// Both halves of the new-track hint use this height, the one over the info column and the one in
// the lanes, so they line up as one strip below the last row. The lanes repaint a strip of the
// height set in TracksArrangementPanelDropTargets.cpp; the two constants must stay equal or parts
// of a hint would remain on screen.
constexpr int newTrackStripHeight = 45;

// These colours are opaque; the painters choose the alpha at each use. The orange pair marks a
// drop that replaces something, the blue ones a drop that adds.
const juce::Colour hintFill{0xFF8BD8FF}, hintOutline{0xFFBCECFF};
const juce::Colour replaceFill{0xFFF39C12}, replaceOutline{0xFFFFC15A};
const juce::Colour dropFill{0xFF38B6FF}, dropOutline{0xFF8BD8FF};

// A band of content rows [top, top + height) where a viewport shows it, in panel coordinates.
juce::Rectangle<int> bandInViewport (const juce::Viewport& viewport, int top, int height)
{
    // Content y becomes panel y by adding the viewport's top and taking off the scroll position;
    // the rest is cut to the visible part. With a viewport at y 100 scrolled by 50, a row at top
    // 20 and height 60 would span 70 to 130, so the band runs from 100 to 130. A row scrolled out
    // of sight gives an empty rectangle.
    const auto bounds = viewport.getBounds();
    return juce::Rectangle<int> (bounds.getX(), bounds.getY() + top - viewport.getViewPositionY(), bounds.getWidth(),
                                 height)
        .getIntersection (bounds);
}
} // namespace

void TracksArrangementPanel::drawDropHintBox (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text) const
{
    // The box is inset by 6 pixels on each side and the text by 14. The widths stop at 0, so an
    // area narrower than the insets does not give a negative size.
    const juce::Rectangle<float> inner ((float) area.getX() + 6.0f, (float) area.getY(),
                                        (float) std::max (0, area.getWidth() - 12), (float) std::max (0, area.getHeight()));
    g.setColour (hintFill.withAlpha (0.22f));
    g.fillRoundedRectangle (inner, 4.0f);
    g.setColour (hintOutline.withAlpha (0.9f));
    g.drawRoundedRectangle (inner, 4.0f, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.95f));
    g.setFont (juce::Font (11.0f));
    g.drawText (text, juce::Rectangle<int> (area.getX() + 14, area.getY(), std::max (0, area.getWidth() - 28), area.getHeight()),
                juce::Justification::centredLeft, true);
}

// Has the same shape as the hint box, but the caller picks the colours, their alpha included. The
// band is already cut to the viewport, so the label is centred in the visible part of a
// half-scrolled row.
void TracksArrangementPanel::drawRowHighlight (juce::Graphics& g, juce::Rectangle<int> band, const juce::String& label,
                                               juce::Colour fill, juce::Colour outline) const
{
    const juce::Rectangle<float> inner ((float) band.getX() + 6.0f, (float) band.getY(),
                                        (float) std::max (0, band.getWidth() - 12), (float) band.getHeight());
    g.setColour (fill);
    g.fillRoundedRectangle (inner, 4.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (inner, 4.0f, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.93f));
    g.setFont (juce::Font (11.0f));
    g.drawText (label, juce::Rectangle<int> (band.getX() + 14, band.getY(), std::max (0, band.getWidth() - 28), band.getHeight()),
                juce::Justification::centredLeft, true);
}

void TracksArrangementPanel::paintRowDropHighlight (juce::Graphics& g, int track, const juce::String& label,
                                                    juce::Colour fill, juce::Colour outline) const
{
    int top = 0, height = 0;
    // The range is checked first, so the rows are asked only about tracks that exist; if they have
    // no place for the track, nothing is drawn.
    if (track < 0 || track >= rows.trackCount() || ! rows.getRowTopAndHeight (track, top, height))
        return;
    // A row runs through two viewports, the info column and the lanes, so the highlight is drawn
    // once in each, with its label in both.
    for (const auto* viewport : {&infoViewport, &lanesViewport})
        if (const auto band = bandInViewport (*viewport, top, height); ! band.isEmpty())
            drawRowHighlight (g, band, label, fill, outline);
}

void TracksArrangementPanel::paintInsertionLine (juce::Graphics& g, int index) const
{
    // The index is a gap between rows, not a row, so the track count itself is valid: with three
    // tracks, 0 is above the first and 3 below the last.
    if (index < 0 || index > rows.trackCount())
        return;
    g.setColour (ThemePalette::instance().app.dragDrop.trackInsertLine);
    const int lineY = insertionLineY (index);
    for (const auto* viewport : {&infoViewport, &lanesViewport})
    {
        const auto bounds = viewport->getBounds();
        const int y = bounds.getY() + lineY - viewport->getViewPositionY();
        // Nothing clips the drawing to the viewport here, so a line scrolled out of it has to be
        // skipped, or it would appear over the ruler or other parts of the panel. A line exactly
        // on the bottom edge still counts, as for a drop after the last visible row.
        if (y < bounds.getY() || y > bounds.getBottom())
            continue;
        const float left = (float) bounds.getX(), right = (float) bounds.getRight(), fy = (float) y;
        // The bar is 4 pixels thick and centred on y. At both ends an arrowhead 12 pixels wide
        // points inwards.
        g.fillRect (bounds.getX(), y - 2, bounds.getWidth(), 4);
        juce::Path arrows;
        arrows.addTriangle (left, fy - 6.0f, left + 12.0f, fy, left, fy + 6.0f);
        arrows.addTriangle (right, fy - 6.0f, right - 12.0f, fy, right, fy + 6.0f);
        g.fillPath (arrows);
    }
}

// Draws the clips of a drag over several lanes where they would land. Each item is shifted by the
// same number of rows and beats: a clip from track 2 at beat 4, with a row offset of 1 and a beat
// offset of 2, shows on track 3 at beat 6.
void TracksArrangementPanel::paintMultiLaneDrag (juce::Graphics& g)
{
    if (! multiLaneDrag.active)
        return;
    for (const auto& item : multiLaneDrag.items)
    {
        if (item.clipId == 0)
            continue;
        // The clip is looked up afresh on each paint instead of being kept by pointer, so one that
        // disappears during the drag simply drops out of the picture.
        const auto* source = getLane (item.trackIndex);
        const auto* clip = source != nullptr ? source->findClip (item.clipId) : nullptr;
        auto* target = getLane (item.trackIndex + multiLaneDrag.rowOffset);
        if (clip == nullptr || target == nullptr || ! target->isVisible())
            continue;
        // Painted by the lane it lands on, clipped to that lane.
        const juce::Graphics::ScopedSaveState state (g);
        // The clip region comes before the origin, because getBounds is in the parent's
        // coordinates; after setOrigin the lane's offset would be counted twice. The saved state
        // undoes both before the next item.
        g.reduceClipRegion (target->getBounds());
        g.setOrigin (target->getPosition());
        // The layer fades the finished clip as a whole, so its overlapping parts do not shine
        // through each other. It has to be closed before the saved state is restored.
        g.beginTransparencyLayer (0.7f);
        target->drawClip (g, *clip, item.startBeat + multiLaneDrag.beatOffset);
        g.endTransparencyLayer();
    }
}

void TracksArrangementPanel::setCrossLaneDrag (const CrossLaneDrag& next)
{
    // Taken before the new drag is stored, or the old row could no longer be found and its ghost
    // would stay on screen.
    const auto before = crossLaneDragArea (crossLaneDrag);
    // Covers only what changes where the clip is; a change of accepted alone does not move a lock.
    // The overlay is placed after the new drag has been stored.
    const bool lockPlaceMoved = crossLaneDrag.active != next.active || crossLaneDrag.clip.contentId != next.clip.contentId
                                || crossLaneDrag.targetTrack != next.targetTrack || crossLaneDrag.beat != next.beat;
    crossLaneDrag = next;
    if (lockPlaceMoved && ! collabOverlay->getLockOverlays().empty())
        placeCollabOverlay(); // a lock on the dragged clip goes with it
    const auto after = crossLaneDragArea (crossLaneDrag);
    // The area is a whole row, so a move along the same row leaves it equal and the last branch
    // repaints it. Going from one row to another repaints both; with no drag before or after,
    // nothing is repainted.
    if (before != after)
    {
        if (! before.isEmpty())
            lanesContent->repaint (before);
        if (! after.isEmpty())
            lanesContent->repaint (after);
    }
    else if (! after.isEmpty())
        lanesContent->repaint (after); // the same place, maybe now refused
}

juce::Rectangle<int> TracksArrangementPanel::crossLaneDragArea (const CrossLaneDrag& drag) const
{
    const auto* target = drag.active ? getLane (drag.targetTrack) : nullptr;
    if (target == nullptr || ! target->isVisible())
        return {};
    // The whole row: the clip may be drawn with its name and fades beyond its body.
    return target->getBounds();
}

void TracksArrangementPanel::paintCrossLaneDrag (juce::Graphics& g)
{
    // The same conditions as in crossLaneDragArea; they must agree, since only that area is
    // repainted.
    auto* target = crossLaneDrag.active ? getLane (crossLaneDrag.targetTrack) : nullptr;
    if (target == nullptr || ! target->isVisible())
        return;
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (target->getBounds());
    if (crossLaneDrag.accepted)
    {
        // For an accepted clip the origin moves to the lane, which draws in its own coordinates.
        // The refused box further down is drawn without that, so it adds the lane's x and y
        // itself.
        g.setOrigin (target->getPosition());
        g.beginTransparencyLayer (0.5f);
        target->drawClip (g, crossLaneDrag.clip, crossLaneDrag.beat);
        g.endTransparencyLayer();
        return;
    }
    // A row that would not take the clip: a red box of the clip's length.
    const float ppb = (float) pixelsPerBeat;
    const int areaHeight = target->clipAreaHeight();
    // At 20 pixels per beat, a clip of 2 beats at beat 8 gives a box 40 wide, 160 right of the
    // lane's edge. A quarter-beat clip would be 5 wide and is widened to 12 to stay visible. An
    // area 60 high gives a box of 54; below 17 the height is fixed at 10.
    const juce::Rectangle<float> box ((float) target->getX() + (float) crossLaneDrag.beat * ppb,
                                      (float) target->getY() + 3.0f,
                                      std::max (12.0f, (float) crossLaneDrag.clip.lengthBeats * ppb),
                                      areaHeight >= 17 ? (float) areaHeight - 6.0f : 10.0f);
    const juce::Colour refused (0xFFFF4444);
    g.setColour (refused.withAlpha (0.25f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (refused.withAlpha (0.7f));
    g.drawRoundedRectangle (box, 3.0f, 2.0f);
}

// Runs after the children have painted, so the drop marks and the focus frame lie on top of the
// viewports.
void TracksArrangementPanel::paintOverChildren (juce::Graphics& g)
{
    paintDropOverlay (g);
    // Shows the user which panel the keys go to.
    if (! interactionSuspended && hasKeyboardFocus (true))
    {
        g.setColour (ThemePalette::instance().focus.outline.withAlpha (0.35f));
        g.drawRect (1, 1, std::max (getWidth() - 2, 0), std::max (getHeight() - 2, 0), 1);
    }
}

// The focus frame depends on the children's focus too, so it has to be redrawn when focus moves
// among them.
void TracksArrangementPanel::focusOfChildComponentChanged (FocusChangeType)
{
    repaint();
}

// Each mark has its own flag and they are checked one by one, so several can show together; a
// later one is painted over an earlier one.
void TracksArrangementPanel::paintDropOverlay (juce::Graphics& g)
{
    const auto& hover = dragHover;
    if (! hover.showsPanelOverlay())
        return;
    const auto& drag = ThemePalette::instance().app.dragDrop;
    if (hover.instrumentTargetVisible)
        paintRowDropHighlight (g, hover.instrumentTargetTrack, TRANS ("Replace instrument on track"),
                               replaceFill.withAlpha (0.24f), replaceOutline.withAlpha (0.95f));
    if (hover.effectTargetVisible)
        paintRowDropHighlight (g, hover.effectTargetTrack, TRANS ("Drop effect on track"), drag.indicatorFill.withAlpha (0.2f),
                               drag.indicatorBorder.withAlpha (0.95f));
    if (hover.samplerLoadTargetVisible)
        paintRowDropHighlight (g, hover.samplerLoadTargetTrack, hover.samplerLoadTargetLabel, dropFill.withAlpha (0.22f),
                               dropOutline.withAlpha (0.95f));
    if (hover.insertLineVisible)
        paintInsertionLine (g, hover.insertLineIndex);
    if (hover.newTrackHintVisible)
    {
        // Only the info column's half of the strip is drawn here. The lanes' half comes from
        // paintNewTrackStrip, with a text of its own.
        const auto strip = bandInViewport (infoViewport, rows.rowsTotalHeight(), newTrackStripHeight);
        if (! strip.isEmpty())
            drawDropHintBox (g, strip, newTrackDropHintText (hover.newTrackHintType, true));
    }
}

// Draws in the coordinates of the lanes' content, so the strip scrolls with the rows and needs no
// viewport offset, unlike the overlay's half.
void TracksArrangementPanel::paintNewTrackStrip (juce::Graphics& g) const
{
    const auto& lanes = *lanesContent;
    if (! lanes.fileDragBelowRows && ! lanes.newTrackHintVisible)
        return;
    const int top = rows.rowsTotalHeight();
    const juce::Rectangle<int> area (0, top, lanes.getWidth(), newTrackStripHeight);
    static const juce::StringArray itemTypes{"instrument", "browser_sample", "cloud_sample",
                                             "chat_track", "browser_midi",   "browser_track_preset"};
    // A dragged item with a known type wins over a file drag. A type that is not in the list falls
    // through to the file hint, which draws nothing when its text is empty.
    if (lanes.newTrackHintVisible && itemTypes.contains (lanes.newTrackHintType))
    {
        drawDropHintBox (g, area, newTrackDropHintText (lanes.newTrackHintType, false));
        return;
    }
    if (lanes.fileDragHintText.isEmpty())
        return;
    const auto& drag = ThemePalette::instance().app.dragDrop;
    g.setColour (drag.indicatorFill.withAlpha (0.3f));
    g.fillRect (area);
    g.setColour (drag.indicatorBorder);
    g.drawRect (area, 2);
    g.setFont (juce::Font (12.0f));
    g.drawText (lanes.fileDragHintText, juce::Rectangle<int> (10, top, std::max (0, lanes.getWidth() - 20), newTrackStripHeight),
                juce::Justification::centredLeft, true);
}

// Gives the ghost's box in the same coordinates as the lanes' bounds. At 25 pixels per beat a
// ghost at beat 4 starts 100 pixels into the lane. It is at least 12 wide, and its height is the
// clip area less 6, or 10 when that area is lower than 17. An unknown track gives an empty
// rectangle, which the painter skips.
juce::Rectangle<float> TracksArrangementPanel::dropGhostArea (const Arr::DropGhost& ghost) const
{
    const auto* lane = getLane (ghost.track);
    if (lane == nullptr)
        return {};
    const auto bounds = lane->getBounds().toFloat();
    const int h = lane->effectiveClipAreaHeight();
    return {bounds.getX() + (float) (ghost.startBeat * pixelsPerBeat), bounds.getY() + 3.0f,
            (float) std::max (12.0, ghost.lengthBeats * pixelsPerBeat), h >= 17 ? (float) h - 6.0f : 10.0f};
}

void TracksArrangementPanel::paintDropGhosts (juce::Graphics& g) const
{
    // Shared by the MIDI and sample ghosts. An inactive ghost is skipped before its area is worked
    // out, so its track and beat need not be valid then.
    const auto paintGhost = [this, &g] (const Arr::DropGhost& ghost, juce::Colour fill, float fillAlpha,
                                        juce::Colour outline, const juce::String& label)
    {
        if (! ghost.active)
            return;
        const auto r = dropGhostArea (ghost);
        if (r.isEmpty())
            return;
        g.setColour (fill.withAlpha (fillAlpha));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (r, 3.0f, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.setFont (juce::Font (10.0f));
        g.drawText (label, juce::Rectangle<float> (r.getX() + 4.0f, r.getY() + 2.0f, std::max (0.0f, r.getWidth() - 8.0f),
                                                   std::max (0.0f, r.getHeight() - 4.0f)),
                    juce::Justification::topLeft, true);
    };
    paintGhost (dragHover.midiDropPreview, dropFill, 0.26f, dropOutline, TRANS ("Drop MIDI clip"));
    const auto& sample = dragHover.sampleDropPreview;
    // Colour and label tell the user beforehand whether the drop would replace the sample in a
    // clip or add a new one.
    if (sample.replacesClip)
        paintGhost (sample, replaceFill, 0.3f, replaceOutline, TRANS ("Replace sample in clip"));
    else
        paintGhost (sample, dropFill, 0.26f, dropOutline, TRANS ("Drop sample clip"));
}
