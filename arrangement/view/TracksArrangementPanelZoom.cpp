// Zoom, scrolling, following the playhead and the layout of the panel.

#include "arrangement/view/TracksArrangementPanel.h"

#include "arrangement/view/RulerLaneStack.h"

#include "arrangement/view/ArrangementGrid.h"
#include "arrangement/view/TracksArrangementPanelParts.h"
#include "theme/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace Arr = Virodad::Arrangement;

// ---- zoom and scrolling

double TracksArrangementPanel::contentBeats() const
{
    // The end is that of the clip that finishes last on any lane, or the song end if that is
    // later; with no clips the song end alone counts.
    double end = 0.0;
    for (const auto& l : lanes)
        for (const auto& c : l->getClips())
            end = std::max (end, c.startBeat + c.lengthBeats);
    end = std::max (end, songEndBeat);
    return Arr::contentBeatsFor (end);
}

// The lower zoom limit follows the visible width and the content length, so resizing the panel or
// editing clips can move it.
double TracksArrangementPanel::fitFloor() const
{
    return Arr::fitFloor (lanesViewport.getMaximumVisibleWidth(), contentBeats());
}

int TracksArrangementPanel::getScrollX() const
{
    return lanesViewport.getViewPositionX();
}

// Gives the viewport x that a zoom is anchored on: the mouse while it is over the lanes or a child
// of theirs, otherwise the middle of the view.
int TracksArrangementPanel::anchorX() const
{
    const auto mouse = lanesViewport.getMouseXYRelative();
    if (lanesViewport.getLocalBounds().contains (mouse) && lanesViewport.isMouseOver (true))
        return mouse.x;
    return lanesViewport.getMaximumVisibleWidth() / 2;
}

// Zooms around anchorX() and returns the zoom really set, which can differ from the request after
// clamping. When the clamped value equals the current one nothing is laid out or refreshed, and
// callers that also scroll must allow for that.
double TracksArrangementPanel::setPixelsPerBeat (double ppb)
{
    ppb = Arr::clampZoom (ppb, fitFloor());
    if (ppb == pixelsPerBeat)
        return ppb;
    const double old = pixelsPerBeat;
    const int anchor = anchorX();
    // The scroll has to be worked out from the old zoom and the old position, before either is
    // overwritten.
    const int scroll = Arr::anchoredScroll (anchor, getScrollX(), old, ppb);
    pixelsPerBeat = ppb;
    rulerLanes->setPixelsPerBeat (ppb);
    forEachLane ([ppb] (TrackLaneComponent& l)
                 {
                     l.pixelsPerBeat = ppb;
                     l.repaint();
                 });
    refreshAdaptiveGrid();
    // The viewport limits its position to the content's size, so the content is widened first: a
    // 1000 px view scrolled to 600 needs at least 1600 px.
    layOutContentAtLeast (lanesViewport.getMaximumVisibleWidth() + scroll);
    lanesViewport.setViewPosition (scroll, lanesViewport.getViewPositionY());
    rulerLanes->setScrollX (getScrollX());
    // The zoom moved the view itself, so the reference is dropped; otherwise
    // scrollToFollowPlayhead() would take the jump for a scroll by the user and stop following.
    followReference = -1;
    syncZoomControls();
    refreshZoomToFitToggle();
    return ppb;
}

// The anchored scroll that setPixelsPerBeat() makes is replaced by the given one, with negative
// values taken as 0.
void TracksArrangementPanel::setZoomAndScroll (double ppb, int scrollX)
{
    setPixelsPerBeat (ppb);
    scrollX = std::max (0, scrollX);
    // An unchanged zoom returns early without any layout, and a changed one widened the content
    // only for its anchored scroll, so the room for this scroll is checked here.
    if (lanesContent->getWidth() < lanesViewport.getMaximumVisibleWidth() + scrollX)
        layOutContentAtLeast (lanesViewport.getMaximumVisibleWidth() + scrollX);
    lanesViewport.setViewPosition (scrollX, lanesViewport.getViewPositionY());
}

void TracksArrangementPanel::toggleZoomToFit()
{
    const int width = lanesViewport.getMaximumVisibleWidth();
    if (isZoomedToFit())
    {
        // A second press returns to the view before the fit.
        const auto before = zoomToFitMemory.previousView;
        // The earlier view was copied above, so forgetting the memory does not lose it. Its x
        // holds the zoom and its y the horizontal scroll.
        zoomToFitMemory.forget();
        setZoomAndScroll (before.x, (int) before.y);
    }
    else if (width > 0)
    {
        // Taken before either fit changes the zoom and scroll; this is what a second press
        // restores.
        const ::ZoomToFitMemory::View before{pixelsPerBeat, (double) getScrollX(), 0, 0};
        const auto content = zoomToFitContent();
        if (content.flag)
            zoomToBeatRange (content.start, content.end);
        else
            zoomToFitAll();
        // Stored after the fit, with the zoom and scroll it actually reached, since
        // isZoomedToFit() compares the live view with these values.
        zoomToFitMemory.store (content, before, {pixelsPerBeat, (double) getScrollX(), 0, 0});
    }
    refreshZoomToFitToggle();
}

::ZoomToFitMemory::Content TracksArrangementPanel::zoomToFitContent() const
{
    ::ZoomToFitMemory::Content content;
    // The flag is true for a clip selection and false for the whole song; start and end are filled
    // in either case.
    content.flag = selectionOrSongRange (content.start, content.end);
    return content;
}

void TracksArrangementPanel::zoomToFitAll()
{
    const int width = lanesViewport.getMaximumVisibleWidth();
    if (width <= 0)
        return;
    // A 1000 px view over 50 beats asks for 20 px per beat, which setPixelsPerBeat() may still
    // clamp.
    setPixelsPerBeat (width / contentBeats());
    lanesViewport.setViewPosition (0, lanesViewport.getViewPositionY());
}

void TracksArrangementPanel::showZoomBarMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Reset"));
    menu.addItem (2, TRANS ("Fit to view"));
    // The menu is asynchronous and may outlive the panel, so the callback holds a pointer that
    // turns null when the panel is deleted. Dismissing the menu gives 0, which matches neither
    // item.
    juce::Component::SafePointer<TracksArrangementPanel> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&zoomSlider),
                        [safe] (int result)
                        {
                            if (safe == nullptr)
                                return;
                            if (result == 1)
                            {
                                safe->setPixelsPerBeat (Arr::defaultPixelsPerBeat);
                                safe->lanesViewport.setViewPosition (0, safe->lanesViewport.getViewPositionY());
                                safe->horizontalScrollBar.setCurrentRangeStart (0.0);
                            }
                            else if (result == 2)
                            {
                                safe->zoomToFitAll();
                            }
                        });
}

// Scrolls one step when a drag comes near the left or right edge of the lanes, and returns true
// only if the view was moved. Each call makes one step, so continued scrolling needs repeated
// calls.
bool TracksArrangementPanel::autoScrollAtScreenX (int screenX)
{
    const int width = lanesViewport.getMaximumVisibleWidth();
    if (! lanesViewport.isShowing() || width <= 0)
        return false;
    // The edge zone is a fifth of the width within 16 to 56 px: 1000 px gives 56, 200 px gives 40
    // and 50 px gives 16.
    const int zone = std::max (16, juce::jlimit (16, 56, width / 5));
    const int left = lanesViewport.getScreenX(), x = screenX - left;
    int depth = 0, direction = 0;
    if (x < zone)
    {
        depth = juce::jlimit (0, zone, zone - x);
        direction = -1;
    }
    else if (x > width - zone)
    {
        depth = juce::jlimit (0, zone, zone - (width - x));
        direction = 1;
    }
    if (direction == 0)
        return false;
    // Speed grows with depth into the zone: 28 of 56 px gives 16 px a step, and the full zone or
    // beyond gives 32. The minimum of 2 keeps the scroll moving at the zone's very edge.
    const int step = std::max (2, (int) std::round (32.0 * depth / zone));
    const int from = getScrollX();
    int to = from + direction * step;
    if (direction > 0)
    {
        // Dragging past the end widens the content, but not without bound.
        const int limit = width + (int) ((std::max (songEndBeat, 0.0) + 1024.0) * pixelsPerBeat);
        // One more view width is asked for beyond the target. With a 1000 px view, a song end of
        // 64 beats and 20 px per beat, the limit is 1000 + 1088 * 20 = 22760 px.
        const int wanted = std::min (to + width, limit);
        if (lanesContent->getWidth() < wanted)
            layOutContentAtLeast (wanted);
        to = std::min (to, lanesContent->getWidth() - width);
    }
    to = std::max (0, to);
    // True at the left end, where a step to the left is cut back to 0, and at the right end once
    // the content may not grow further.
    if (to == from)
        return false;
    lanesViewport.setViewPosition (to, lanesViewport.getViewPositionY());
    return true;
}

bool TracksArrangementPanel::isZoomedToFit() const
{
    // Still the fitted view of the same selection (or song).
    return zoomToFitMemory.matches (zoomToFitContent(), pixelsPerBeat, (double) getScrollX());
}

void TracksArrangementPanel::refreshZoomToFitToggle()
{
    zoomToFitButton.setToggleState (isZoomedToFit(), juce::dontSendNotification);
}

// Both outputs are written whatever the result; false means they hold the whole song rather than a
// selection.
bool TracksArrangementPanel::selectionOrSongRange (double& start, double& end) const
{
    // The selected clips' span; without a selection the whole song is fitted.
    bool any = false;
    for (const auto& lane : lanes)
        for (const auto& c : lane->getClips())
            if (c.selected)
            {
                // The first selected clip sets the range and later ones widen it, so the caller's
                // initial values are never read. Clips at 4 to 8 and 16 to 20 give 4 to 20.
                start = any ? std::min (start, c.startBeat) : c.startBeat;
                end = any ? std::max (end, c.startBeat + c.lengthBeats) : c.startBeat + c.lengthBeats;
                any = true;
            }
    // A selection of zero length cannot be zoomed to, so it falls through to the whole song.
    if (any && end > start)
        return true;
    start = 0.0;
    end = contentBeats();
    return false;
}

void TracksArrangementPanel::zoomToBeatRange (double start, double end)
{
    const auto z = Arr::zoomForBeatRange (start, end, lanesViewport.getMaximumVisibleWidth(), fitFloor());
    if (! z.valid)
        return;
    // The scroll is the first beat in pixels at the new zoom: beat 4 at 40 px per beat gives 160.
    setZoomAndScroll (z.pixelsPerBeat, (int) std::round (z.firstBeat * z.pixelsPerBeat));
    // An unchanged zoom skips the zoom's own refresh, but the scroll may have moved.
    refreshZoomToFitToggle();
}

void TracksArrangementPanel::syncZoomControls()
{
    // The flag is raised while the slider is set from code and goes back to its earlier value on
    // leaving the scope. The slider shows the zoom as a proportion on a logarithmic scale.
    const juce::ScopedValueSetter<bool> guard (syncingZoom, true);
    zoomSlider.setValue (Arr::logProportion (pixelsPerBeat, Arr::minFitFloor, Arr::maxPixelsPerBeat),
                         juce::dontSendNotification);
}

void TracksArrangementPanel::setFollowMode (int mode)
{
    if (mode == followMode)
        return;
    followMode = mode;
    // A new mode starts afresh, so an earlier manual scroll no longer holds the following back.
    userScrolledAway = false;
    followReference = -1;
    if (mode != 0 && playing && playheadBeat >= 0.0)
        scrollToFollowPlayhead (playheadBeat);
}

// Mode 0 does nothing, mode 2 keeps the playhead in the middle, and other modes turn the page once
// it leaves the view. A scroll made elsewhere suspends following until the mode changes or a
// negative beat arrives.
void TracksArrangementPanel::scrollToFollowPlayhead (double beat)
{
    if (followMode == 0)
        return;
    if (beat < 0.0)
    {
        userScrolledAway = false;
        followReference = -1;
        return;
    }
    const int width = lanesViewport.getMaximumVisibleWidth();
    if (width <= 0 || userScrolledAway)
        return;
    const int viewX = getScrollX();
    // The reference is the scroll this method left behind last time; a different position now
    // means something else moved the view. A reference of -1 skips the test.
    if (followReference >= 0 && viewX != followReference)
    {
        userScrolledAway = true;
        return;
    }
    const double x = beat * pixelsPerBeat;
    if (followMode == 2 || x < viewX || x >= viewX + width)
    {
        const double lead = followMode == 2 ? width / 2.0 : width / 10.0;
        // Take a 1000 px view at scroll 0, with beat 50 at 20 px per beat, so x is 1000. Paging
        // leads by 100 px and scrolls to 900; mode 2 leads by 500 and scrolls to 500. Both are
        // limited to what the content allows.
        const int target = (int) std::round (juce::jlimit (0.0, (double) std::max (0, lanesContent->getWidth() - width), x - lead));
        if (target != viewX)
            lanesViewport.setViewPosition (target, lanesViewport.getViewPositionY());
    }
    // The position is read back from the viewport, so the next comparison uses where the view
    // really is.
    followReference = getScrollX();
}

// Ctrl or Command zooms, Shift scrolls sideways, and a plain wheel scrolls both ways. Wheel moves
// over a slider or a header's knob are left alone.
void TracksArrangementPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    const float delta = Arr::wheelDelta (w.deltaX, w.deltaY);
    if (std::abs (delta) < 1e-6f || wheelBelongsToControl (e))
        return;
    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
    {
        setPixelsPerBeat (pixelsPerBeat * Arr::zoomStepFactor (juce::jlimit (-1.0f, 1.0f, delta), 0.2));
        return;
    }
    const auto pos = lanesViewport.getViewPosition();
    int x = pos.x, y = pos.y;
    if (e.mods.isShiftDown())
        x = std::max (0, pos.x - (int) std::round (delta * 160.0f));
    else
    {
        x = std::max (0, pos.x - (int) std::round (w.deltaX * 160.0f));
        y = std::max (0, pos.y - (int) std::round (w.deltaY * 160.0f));
        // When all rows fit there is nothing to scroll vertically, so a vertical wheel moves
        // sideways: a deltaY of 0.25 shifts the view by 40 px.
        if (lanesViewport.getMaximumVisibleHeight() >= lanesContent->getHeight() && std::abs (w.deltaY) > 1e-6f)
            x = std::max (0, pos.x - (int) std::round (w.deltaY * 160.0f));
    }
    if (x != pos.x || y != pos.y)
        lanesViewport.setViewPosition (x, y);
}

// Walks from the component under the pointer up to the panel. A slider claims the wheel anywhere
// on it, a track header only over its knob.
bool TracksArrangementPanel::wheelBelongsToControl (const juce::MouseEvent& e) const
{
    for (auto* c = e.originalComponent; c != nullptr && c != this; c = c->getParentComponent())
    {
        if (dynamic_cast<const juce::Slider*> (c) != nullptr)
            return true;
        // The event position is relative to eventComponent, so it is converted to the header's own
        // coordinates before the knob test.
        if (auto* header = dynamic_cast<const TrackInfoComponent*> (c))
            return header->isOverKnob (header->getLocalPoint (e.eventComponent, e.position.toInt()));
    }
    return false;
}

void TracksArrangementPanel::mouseMagnify (const juce::MouseEvent& e, float scale)
{
    // A pinch over a child reaches here relative to the panel: where it began decides.
    if (e.originalComponent == this || wheelBelongsToControl (e))
        return;
    setPixelsPerBeat (scale * pixelsPerBeat);
}

// Keeps the track headers, the ruler and the zoom strip's scroll bar in step with the lanes. The
// guard drops calls that arrive while one bar's move is being passed on.
void TracksArrangementPanel::scrollBarMoved (juce::ScrollBar* bar, double start)
{
    if (syncingScroll)
        return;
    const juce::ScopedValueSetter<bool> guard (syncingScroll, true);
    if (bar == &lanesViewport.getVerticalScrollBar())
        infoViewport.setViewPosition (0, (int) start);
    else if (bar == &lanesViewport.getHorizontalScrollBar())
    {
        // Copied without a notification, so the strip's bar does not report this as a move of its
        // own.
        horizontalScrollBar.setCurrentRangeStart (start, juce::dontSendNotification);
        rulerLanes->setScrollX ((int) start);
    }
    else if (bar == &horizontalScrollBar)
    {
        lanesViewport.setViewPosition ((int) start, lanesViewport.getViewPositionY());
        // The viewport may have limited the position, so the ruler takes the scroll it ended up
        // with rather than start.
        rulerLanes->setScrollX (getScrollX());
    }
}

// ---- layout

void TracksArrangementPanel::resized()
{
    // Strips are cut from the area top down, each limited to what is left, so a very small panel
    // yields empty rectangles instead of negative sizes.
    auto area = getLocalBounds();
    auto header = area.removeFromTop (std::min (headerHeight, area.getHeight()));
    headerBar->setBounds (header);
    if (headerBar->infoWidth != infoColumnWidth)
    {
        headerBar->infoWidth = infoColumnWidth;
        headerBar->repaint();
    }
    layoutToolbar (header);
    layoutViews (header);
    if (currentView != TrackAreaView::Tracks)
        return;

    const bool rulerShown = rulerLanes->isVisible (RulerLaneStack::rulerRow);
    auto rulerRow = area.removeFromTop (std::min (rulerShown ? (int) rulerHeight : 0, area.getHeight()));
    // The 5 px are the column splitter, so the ruler starts at the same x as the lanes.
    rulerLanes->layout (infoColumnWidth + 5, getWidth(), rulerRow.getY());
    area.removeFromTop (std::min (rulerLanes->heightBelowRuler(), area.getHeight()));

    // The column splitter runs down to the panel's bottom, beside the zoom strip too.
    auto splitterColumn = area.withTrimmedLeft (std::min (infoColumnWidth, area.getWidth()));
    columnSplitter.setBounds (splitterColumn.withWidth (std::min (splitterColumn.getWidth(), 5)));
    columnSplitter.position = infoColumnWidth;
    // The columns run to the panel's bottom; the zoom strip lies over the lanes' last 16 px.
    auto zoomStrip = area.withTop (area.getBottom() - std::min ((int) zoomStripHeight, area.getHeight()));
    infoViewport.setBounds (area.removeFromLeft (std::min (infoColumnWidth, area.getWidth())));
    area.removeFromLeft (std::min (area.getWidth(), 5));
    lanesViewport.setBounds (area);

    zoomStrip.removeFromLeft (infoColumnWidth + 5);
    const int laneWidth = zoomStrip.getWidth();
    // The slider takes a fifth of the lane width within 90 to 140 px: 1000 px gives 140, 500 gives
    // 100 and 300 gives 90. The fit button and then the scroll bar share what remains to its left.
    zoomSlider.setBounds (zoomStrip.removeFromRight (std::min (laneWidth, juce::jlimit (90, 140, laneWidth / 5))));
    zoomToFitButton.setBounds (zoomStrip.removeFromRight (std::min (zoomStrip.getWidth(), 16)));
    horizontalScrollBar.setBounds (zoomStrip.getX(), zoomStrip.getY() + 3, zoomStrip.getWidth(), 10);
    // Comes last because the content size depends on the viewport bounds set above.
    updateContentLayout();
}

void TracksArrangementPanel::setInfoColumnWidth (int width)
{
    width = juce::jlimit ((int) minInfoColumnWidth, (int) maxInfoColumnWidth, width);
    // Written back even when the width is unchanged, so a splitter dragged past a limit returns to
    // that limit.
    columnSplitter.position = width;
    if (width == infoColumnWidth)
        return;
    infoColumnWidth = width;
    resized();
    headerBar->repaint();
    repaint();
}

void TracksArrangementPanel::updateContentLayout()
{
    const int rowsHeight = rows.rowsTotalHeight();
    const int visibleWidth = std::max (0, lanesViewport.getMaximumVisibleWidth());
    // The widest of three wins: a 1000 px view, 64 beats at 20 px (1280) and a minimum of 1600
    // give 1600. The minimum is what layOutContentAtLeast() raises for the length of one call.
    const int contentWidth = std::max ({visibleWidth, (int) std::floor (contentBeats() * pixelsPerBeat), minimumContentWidth});
    // Headers and lanes get the same height, so one vertical scroll position suits both viewports.
    // The rows keep 36 px below them.
    const int height = std::max (rowsHeight + 36, lanesViewport.getMaximumVisibleHeight());
    infoContent->setSize (infoColumnWidth, height);
    lanesContent->setSize (contentWidth, height);
    // The rows take their widths from the two content components, so those must be resized first.
    layoutRows();
    horizontalScrollBar.setRangeLimits (0.0, lanesContent->getWidth(), juce::dontSendNotification);
    horizontalScrollBar.setCurrentRange (getScrollX(), visibleWidth, juce::dontSendNotification);
    horizontalScrollBar.setVisible (visibleWidth < lanesContent->getWidth());
    rulerLanes->setContentWidth (lanesContent->getWidth());
    rulerLanes->setScrollX (getScrollX());
    refreshLoopBarLength();
}

void TracksArrangementPanel::layOutContentAtLeast (int width)
{
    // The rows, scroll bar and ruler take the wider content too, so the view
    // past the song's content shows lanes rather than the bare background.
    // The next plain layout goes back to the song's own width.
    const juce::ScopedValueSetter<int> keep (minimumContentWidth, width);
    updateContentLayout();
}

void TracksArrangementPanel::layoutRows()
{
    const int width = lanesContent->getWidth(), infoWidth = infoContent->getWidth();
    for (int i = 0; i < (int) lanes.size(); ++i)
    {
        const bool hidden = rows.isTrackHiddenByFilter (i);
        lanes[(size_t) i]->setVisible (! hidden);
        headers[(size_t) i]->setVisible (! hidden);
    }
    masterLane->setVisible (rows.masterShown());
    masterHeader->setVisible (rows.masterShown());
    // Index -1 stands for the master row, whose visibility has its own rule; the tracks follow the
    // filter.
    for (int i = -1; i < (int) lanes.size(); ++i)
    {
        const bool shown = i < 0 ? rows.masterShown() : ! rows.isTrackHiddenByFilter (i);
        getInfoSplitter (i)->setVisible (shown);
        getLaneSplitter (i)->setVisible (shown);
        applySplitterLimits (i);
    }
    int y = 0;
    // Only visible rows are stacked, in display order. Each one is followed by a gap that holds
    // its splitters, so heights of 60 and 80 put the second row at 60 plus the gap.
    for (int index : rows.visibleDisplayOrder())
    {
        const int h = rows.rowHeight (index);
        getLane (index)->setBounds (0, y, width, h);
        getHeader (index)->setBounds (0, y, infoWidth, h);
        getLaneSplitter (index)->setBounds (0, y + h, width, Arr::rowGap);
        getInfoSplitter (index)->setBounds (0, y + h, infoWidth, Arr::rowGap);
        y += h + Arr::rowGap;
    }
    infoContent->placeRowButtons (y);
    // y is now just below the last row's gap; the lanes' background is repainted only when that
    // edge has moved.
    if (lanesContent->rowsBottom != y)
    {
        lanesContent->rowsBottom = y;
        lanesContent->repaint();
    }
    placeCollabOverlay();
}

void TracksArrangementPanel::paint (juce::Graphics& g)
{
    // The children cover the rest: only the ruler's corner, the splitter
    // column and the zoom strip are the panel's own.
    const auto& theme = ThemePalette::instance();
    g.fillAll (theme.app.tracks.laneBgDark);
    g.setColour (theme.app.tracks.headerBg);
    g.fillRect (0, 0, infoColumnWidth, headerHeight);
    g.fillRect (infoColumnWidth + 5, 0, std::max (0, getWidth() - infoColumnWidth - 5), headerHeight);
    paintRulerLaneLabels (g);
    g.setColour (theme.app.tracks.laneBgDark);
    g.fillRect (0, getHeight() - zoomStripHeight, getWidth(), zoomStripHeight);
    g.setColour (theme.app.splitter.background);
    // Drawn last, so the splitter column also runs over the zoom strip filled just before.
    g.fillRect (infoColumnWidth, headerHeight, 5, getHeight() - headerHeight);
}

