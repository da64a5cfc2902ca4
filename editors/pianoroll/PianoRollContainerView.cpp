// The piano roll container's view work: layout and toolbar painting, the lane
// resizer, zooming and scrolling with the wheel, sliders and scroll bars, and
// fitting the view to notes and ranges.
#include "editors/PianoRollContainer.h"

#include "editors/ToolbarIcons.h"
#include "editors/pianoroll/PianoRollToolbarTables.h"
#include "theme/ThemePalette.h"
#include "widgets/ZoomToFit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Virodad
{
namespace T = PianoRollToolbar;

namespace
{
// Beat 0 of the roll's surface sits this many pixels in, so the code below subtracts it from
// viewport widths to get the room left for notes.
constexpr int keys = PianoRollComponent::keyboardWidth;

// A positive delta zooms in and a negative one zooms out by the reciprocal, so equal turns each
// way cancel. A delta of 0.5 gives 1.1 and -0.5 gives 1 / 1.1. The clamp keeps one event within 1
// / 1.2 to 1.2, and a delta of 0 gives 1.
double wheelZoomFactor (double delta)
{
    delta = juce::jlimit (-1.0, 1.0, delta);
    const auto factor = 1.0 + std::abs (delta) * 0.2;
    return delta > 0.0 ? factor : 1.0 / factor;
}
} // namespace

void PianoRollContainer::ToolbarDivider::paint (juce::Graphics& g)
{
    drawToolbarDivider (g, *this);
}

PianoRollContainer::VelocityResizerBar::VelocityResizerBar (PianoRollContainer* owner) : container (owner)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void PianoRollContainer::VelocityResizerBar::mouseDown (const juce::MouseEvent& e)
{
    // The drag is measured from the height at the press and in screen coordinates. The bar itself
    // moves whenever the lane is resized, so positions relative to the bar would shift under the
    // pointer.
    pressHeight = container->getLaneHeight();
    pressScreenY = e.getScreenY();
    dragging = true;
}

void PianoRollContainer::VelocityResizerBar::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // Moving up makes the lane taller: a press at screen y 500 with height 100, dragged to 470,
    // asks for 130. setLaneHeight() does the clamping, so a drag past the limit picks up again
    // once the pointer comes back.
    container->setLaneHeight (pressHeight + (pressScreenY - e.getScreenY()));
}

void PianoRollContainer::VelocityResizerBar::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void PianoRollContainer::setLaneHeight (int height)
{
    // The clamp depends on the container's current height. resized() passes laneHeight to the
    // layout as it stands, so new heights should come through here.
    laneHeight = T::clampLaneHeight (height, getHeight());
    resized();
    repaint();
}

void PianoRollContainer::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::instance().app.pluginWindow.background);
    g.fillRect (0, 0, getWidth(), T::toolbarHeight);
}

void PianoRollContainer::resized()
{
    const auto layout =
        T::layoutContainer ({getLocalBounds(), laneHeight, loopBar.hasChordStrip(), lyricsViewport.isVisible()});
    // The order is a contract with the layout table: items[i] receives layout.items[i], so an
    // entry added or moved here needs the same change there. The tool and clipboard buttons must
    // already exist, since the loop below dereferences each pointer unchecked.
    juce::Component* items[T::itemCount] = {&playButton,
                                            &dividers[0],
                                            toolButtons[0].get(),
                                            toolButtons[1].get(),
                                            toolButtons[2].get(),
                                            toolButtons[3].get(),
                                            toolButtons[4].get(),
                                            &dividers[1],
                                            clipboardButtons[0].get(),
                                            clipboardButtons[1].get(),
                                            clipboardButtons[2].get(),
                                            &chordCombo,
                                            &snapLabel,
                                            &snapCombo,
                                            &quantizeButton,
                                            &stretchButton,
                                            &arpToggle,
                                            &ghostToggle,
                                            &harmonyLabel,
                                            &harmonyCombo};
    for (int i = 0; i < T::itemCount; ++i)
        items[i]->setBounds (layout.items[i]);
    harmonyLabel.setVisible (layout.harmonyShown);
    harmonyCombo.setVisible (layout.harmonyShown);

    loopBarViewport.setBounds (layout.loopBar);
    if (lyricsViewport.isVisible())
    {
        lyricsViewport.setBounds (layout.lyrics);
        lyricsBar.setSize (roll.getWidth(), 22);
    }
    laneViewport.setBounds (layout.lane);
    resizerBar.setBounds (layout.resizer);
    laneSelector.setBounds (layout.laneSelector);
    // An empty lane rectangle means the layout gave the lane no room, so its selector goes too.
    laneSelector.setVisible (!layout.lane.isEmpty());
    viewport.setBounds (layout.viewport);
    hScrollBar.setBounds (layout.hScroll);
    vScrollBar.setBounds (layout.vScroll);
    hZoomSlider.setBounds (layout.hZoom);
    vZoomSlider.setBounds (layout.vZoom);
    zoomFitButton.setBounds (layout.zoomFit);

    // From here on the order matters: the viewports already have their new bounds, the surfaces
    // are resized next, and scroll positions and bars are brought in line after that.
    roll.setVerticalZoom (roll.getVerticalZoom()); // the allowed range follows the viewport height
    roll.parentSizeChanged();
    lane.setSize (lane.getWidth(), layout.lane.getHeight());
    lane.updateWidth();
    loopBar.setSize (roll.getWidth(), layout.loopBar.getHeight());
    syncHorizontalViewports();
    updateScrollBars();
    // This does nothing unless a fit is still waiting for a usable width. The pending pitch and
    // zoom come after it, so they act on the fitted view rather than being overwritten by it.
    fitViewToNotes();
    // A negative pitch means that no scroll is waiting.
    if (pendingScrollPitch >= 0)
        scrollToPitch (pendingScrollPitch);
    if (pendingZoom.pending && viewport.getWidth() > keys && viewport.getHeight() > 0)
        applyPendingZoom();
}

void PianoRollContainer::requestFitToNotes (double fraction)
{
    // The lower limit keeps the fraction above 0, because 0 stands for "no fit pending". If the
    // viewport is still too narrow, the request stays stored and resized() tries again.
    pendingFitFraction = juce::jlimit (0.05, 1.0, fraction);
    fitViewToNotes();
}

void PianoRollContainer::fitViewToNotes()
{
    if (pendingFitFraction <= 0.0 || viewport.getWidth() <= keys)
        return; // kept until the viewport has a usable width
    // The request is cleared before the view changes, so it is carried out once and a nested call
    // from the zooming below finds nothing to do.
    const auto fraction = std::exchange (pendingFitFraction, 0.0);
    // With no notes the whole clip is the span. The 0.01 floor keeps a clip of zero length from
    // causing a division by zero.
    double start = 0.0, end = std::max (roll.getClipGeometry().lengthBeats, 0.01);
    const auto& notes = roll.getNotes();
    if (!notes.empty())
    {
        double earliest = notes.front().start, latest = notes.front().end;
        for (const auto& n : notes)
        {
            earliest = std::min (earliest, n.start);
            latest = std::max (latest, n.end);
        }
        // Notes that together cover no time leave the clip span in place.
        if (latest > earliest)
            start = earliest, end = latest;
    }
    // The span fills `fraction` of the width: the view shows span / fraction beats.
    const auto shown = std::max (end - start, 0.01) / fraction;
    // For notes from beat 4 to 12, a fraction of 0.8 and 800 pixels beside the keys, 10 beats are
    // shown and the zoom is 800 / (10 * 50) = 1.6. The view then starts at beat 3, which is x =
    // 1.6 * 50 * 3 = 240.
    roll.setHorizontalZoom (juce::jlimit (0.02, 10.0, (viewport.getWidth() - keys) / (std::max (shown, 0.01) * 50.0)));
    // Centred: what the span leaves of the shown width is split either side.
    const auto left = start - (shown - std::max (end - start, 0.01)) / 2.0;
    // The zoom is read back from the roll so that the position matches what was really applied. A
    // span near the start can ask for a negative position; it stops at 0 and is then not centred.
    const auto x = std::max (0, juce::roundToInt (roll.getHorizontalZoom() * 50.0 * left));
    viewport.setViewPosition (x, viewport.getViewPositionY());
    syncHorizontalViewports();
    updateScrollBars();
    fitVerticalToNotes();
}

void PianoRollContainer::setPlayButtonIcons (const juce::Image& play, const juce::Image& stop)
{
    playIcon = play;
    stopIcon = stop;
    updatePlayButton();
}

void PianoRollContainer::setClipPreviewRunning (bool running)
{
    if (running == clipPreviewRunning)
        return;
    clipPreviewRunning = running;
    updatePlayButton();
}

void PianoRollContainer::updatePlayButton()
{
    showPlayButtonState (playButton, clipPreviewRunning, playIcon, stopIcon, "Play clip");
}

// Copies the viewport's state into both bars, so it has to follow any change of zoom, size or
// position made in code. Nothing is notified, which keeps the update from coming back through
// scrollBarMoved().
void PianoRollContainer::updateScrollBars()
{
    const auto ppb = roll.pixelsPerBeat();
    // The limits go first because a scroll bar confines its current range to them. They span at
    // least the viewport, so a surface smaller than the view still gives a valid range.
    hScrollBar.setRangeLimits (0.0, std::max (roll.getWidth(), viewport.getWidth()), juce::dontSendNotification);
    hScrollBar.setCurrentRange (viewport.getViewPositionX(), viewport.getWidth(), juce::dontSendNotification);
    // One step is a quarter of a beat, but at least 8 pixels, so stepping stays useful when zoomed
    // far out: 50 pixels per beat gives 12.5, while 20 gives 8.
    hScrollBar.setSingleStepSize (std::max (ppb * 0.25, 8.0));
    vScrollBar.setRangeLimits (0.0, std::max (roll.getHeight(), viewport.getHeight()), juce::dontSendNotification);
    vScrollBar.setCurrentRange (viewport.getViewPositionY(), viewport.getHeight(), juce::dontSendNotification);
    vScrollBar.setSingleStepSize (std::max ((int)(8.0 * roll.getVerticalZoom()), 8));
}

void PianoRollContainer::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    const auto position = juce::roundToInt (newRangeStart);
    if (bar == &hScrollBar)
    {
        viewport.setViewPosition (position, viewport.getViewPositionY());
        // The other strips share the horizontal position, so they must follow here; the vertical
        // branch concerns the main viewport alone.
        syncHorizontalViewports();
    }
    else
    {
        viewport.setViewPosition (viewport.getViewPositionX(), position);
    }
}

// The main viewport owns the horizontal position and the lane, loop bar and lyrics copy it. Call
// this after changing its x, or the strips show other beats than the grid. Their y is held at 0.
void PianoRollContainer::syncHorizontalViewports()
{
    const auto x = viewport.getViewPositionX();
    laneViewport.setViewPosition (x, 0);
    loopBarViewport.setViewPosition (x, 0);
    lyricsViewport.setViewPosition (x, 0);
}

void PianoRollContainer::syncZoomSliders()
{
    sliderGuard = true;
    // The zoom is the source and the sliders mirror it, so they are set without notifying their
    // listeners.
    hZoomSlider.setValue (T::sliderForHorizontalZoom (roll.getHorizontalZoom()), juce::dontSendNotification);
    vZoomSlider.setValue (T::sliderForVerticalZoom (roll.getVerticalZoom()), juce::dontSendNotification);
    sliderGuard = false;
    // Any other zoom leaves the fitted view: the button fits again rather than restores.
    updateZoomFitButton();
}

void PianoRollContainer::zoomToBeatRange (double start, double end, double margin)
{
    // The result is a scale in pixels per beat and a first visible beat. A scale of 0 or less
    // means no fit was possible, and the view is left alone.
    const auto [ppb, scrollStart] = fitRangeToPixels (start, end, viewport.getWidth() - keys, margin);
    if (ppb <= 0.0)
        return;
    roll.setHorizontalZoom (juce::jlimit (0.02, 10.0, ppb / PianoRollComponent::pixelsPerBeatAtZoom1));
    // The scroll uses the roll's own scale, not ppb, because the zoom may have been limited just
    // above.
    viewport.setViewPosition (std::max (juce::roundToInt (roll.pixelsPerBeat() * scrollStart), 0),
                              viewport.getViewPositionY());
    syncHorizontalViewports();
    updateScrollBars();
}

// A loop range wins if it has length and the clip does too. Otherwise the view runs from beat 0 to
// the end of the last note, or over the content length when there are no notes. Unlike
// fitViewToNotes(), this keeps the empty beats before the first note in view.
void PianoRollContainer::fitHorizontal()
{
    const auto [loopStart, loopEnd] = roll.getLoopRange();
    if (loopEnd > loopStart && roll.getClipGeometry().lengthBeats > 0.0)
    {
        zoomToBeatRange (loopStart, loopEnd, 0.0);
        return;
    }
    double latest = 0.0;
    for (const auto& n : roll.getNotes())
        latest = std::max (latest, n.end);
    zoomToBeatRange (0.0, latest > 0.0 ? latest : std::max (roll.getContentLength(), 0.01), 0.0);
}

void PianoRollContainer::fitVertical (int lowPitch, int highPitch)
{
    const auto height = viewport.getHeight();
    if (height <= 0)
        return;
    // A row is 8 pixels high at zoom 1, hence the 0.125. Pitches 36 to 84 are 49 rows, so a height
    // of 490 gives 10 pixels per row and zoom 1.25. The row count is at least 1, even for a
    // reversed range.
    roll.setVerticalZoom (height / (double)std::max (highPitch - lowPitch + 1, 1) * 0.125);
    // The row height is taken from the roll again, since it may limit the zoom it was asked for.
    const auto row = std::max (8.0 * roll.getVerticalZoom(), 1.0);
    const auto top = juce::roundToInt ((127 - highPitch) * row);
    const auto bottom = juce::roundToInt ((128 - lowPitch) * row);
    // Pitch 127 is the top row, so high pitches have small y values. Room left over, or lacking,
    // is split evenly above and below. One row of 20 pixels at 1340 in a height of 490 gives 1340
    // - (490 - 20) / 2 = 1105, which puts it in the middle.
    const auto y = top - (top + height - bottom) / 2;
    viewport.setViewPosition (viewport.getViewPositionX(), juce::jlimit (0, std::max (0, roll.getHeight() - height), y));
    updateScrollBars();
}

void PianoRollContainer::fitVerticalToNotes()
{
    const auto& notes = roll.getNotes();
    if (notes.empty())
    {
        // With no notes to measure, a fixed range of 49 rows is shown.
        fitVertical (36, 84);
        return;
    }
    // The two start at opposite ends, so the first note sets both.
    int low = 127, high = 0;
    for (const auto& n : notes)
    {
        low = std::min (low, n.pitch);
        high = std::max (high, n.pitch);
    }
    fitVertical (low, high);
}

void PianoRollContainer::centreViewOnce()
{
    // The flag is spent by the first call, whatever the viewport's size, so the viewport should
    // have its bounds by then. Later calls leave the user's position alone.
    if (std::exchange (centredOnce, true))
        return;
    const auto row = std::max (8.0 * roll.getVerticalZoom(), 1.0);
    const auto height = viewport.getHeight();
    const auto y = juce::roundToInt (61 * row) - height / 2;
    viewport.setViewPosition (viewport.getViewPositionX(), juce::jlimit (0, std::max (0, roll.getHeight() - height), y));
    updateScrollBars();
}

void PianoRollContainer::zoomHorizontalAt (double factor, int anchorX)
{
    const auto width = std::max (viewport.getWidth(), 61);
    // An anchor over the keys or outside the view points at no visible beat, so the middle of the
    // note area stands in.
    if (anchorX < keys || anchorX >= viewport.getWidth())
        anchorX = (width + keys) / 2;
    // The beat under the anchor is worked out before the zoom and put back under it afterwards. At
    // x 400, with the anchor 200 pixels right of the keys and 50 pixels per beat, that is beat 12.
    // Doubling the scale moves the view to 1200 - 200 = 1000.
    const auto beat = (viewport.getViewPositionX() + anchorX - keys) / std::max (roll.pixelsPerBeat(), 1e-9);
    roll.setHorizontalZoom (roll.getHorizontalZoom() * factor);
    viewport.setViewPosition (
        std::max (juce::roundToInt (roll.pixelsPerBeat() * std::max (beat, 0.0) + keys - anchorX), 0),
        viewport.getViewPositionY());
    syncHorizontalViewports();
    updateScrollBars();
}

void PianoRollContainer::zoomVerticalAt (double factor, int viewportY)
{
    const auto surfaceY = viewport.getViewPositionY() + viewportY;
    // The pointer's place is kept as a share of the surface height, which survives the zoom. At y
    // 412 with the pointer at 100 on a 1024-pixel surface the share is 0.5; at 2048 pixels the
    // view moves to 1024 - 100 = 924.
    const auto fraction = surfaceY / (double)std::max (roll.getHeight(), 1);
    roll.setVerticalZoom (roll.getVerticalZoom() * factor);
    viewport.setViewPosition (viewport.getViewPositionX(),
                              std::max (juce::roundToInt (fraction * roll.getHeight() - viewportY), 0));
    updateScrollBars();
}

bool PianoRollContainer::isOverScrollableArea (const juce::MouseEvent& e) const
{
    const juce::Component* areas[] = {&viewport, &loopBarViewport, &laneViewport, &lyricsViewport};
    for (auto* area : areas)
        if (e.eventComponent == area || area->isParentOf (e.eventComponent))
            return true;
    // An event addressed to the container itself has no child to go by, so its position is tested
    // against the visible areas' bounds. The wheel gestures from PianoRollGesture::build() arrive
    // this way.
    if (e.eventComponent == this)
    {
        const auto p = e.getPosition();
        for (auto* area : areas)
            if (area->isVisible() && area->getBounds().contains (p))
                return true;
    }
    return false;
}

void PianoRollContainer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The surface's own wheel reaches us twice: bubbled up through its
    // viewport, and as its mouse listener; the bubbled one counts.
    if (e.eventComponent == &roll || !isOverScrollableArea (e))
        return;
    // The modified gestures use one axis, the stronger of the two, with the horizontal sign
    // flipped. Plain scrolling further down uses both raw deltas.
    auto dy = (double)wheel.deltaY;
    if (std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
        dy = -(double)wheel.deltaX;
    // Anchors are needed in viewport coordinates, whichever strip the wheel was turned over.
    const auto inViewport = e.getEventRelativeTo (&viewport).getPosition();

    if (e.mods.isCommandDown())
    {
        if (std::abs (dy) > 1e-4)
        {
            if (e.mods.isShiftDown())
                zoomVerticalAt (wheelZoomFactor (dy), inViewport.y);
            else
                zoomHorizontalAt (wheelZoomFactor (dy), inViewport.x);
        }
        // With the command key down the event ends here even if the delta was too small to zoom,
        // so it never scrolls as well.
        return;
    }
    if (e.mods.isShiftDown())
    {
        // A delta of 1 is worth 160 pixels, so 0.25 moves the view 40 pixels left, stopping at 0.
        viewport.setViewPosition (std::max (viewport.getViewPositionX() - juce::roundToInt (160.0 * dy), 0),
                                  viewport.getViewPositionY());
        syncHorizontalViewports();
        updateScrollBars();
        return;
    }
    // Over the keyboard the plain wheel zooms the rows instead of scrolling. The bounds test is
    // needed because a pointer over another strip can also have an x below the key width.
    const bool overKeys = viewport.getLocalBounds().contains (inViewport) && inViewport.x < keys;
    if (overKeys && std::abs (wheel.deltaY) > 1e-4f)
    {
        zoomVerticalAt (wheelZoomFactor (wheel.deltaY), inViewport.y);
        return;
    }
    const auto stepX = juce::roundToInt (160.0 * wheel.deltaX);
    viewport.setViewPosition (std::max (viewport.getViewPositionX() - stepX, 0),
                              std::max (viewport.getViewPositionY() - juce::roundToInt (160.0 * wheel.deltaY), 0));
    if (stepX != 0)
        syncHorizontalViewports();
    updateScrollBars();
}

void PianoRollContainer::mouseMagnify (const juce::MouseEvent& e, float scale)
{
    // The roll's own event is skipped for the same reason as in mouseWheelMove(). A scale that is
    // not positive cannot be a zoom factor, and 1 would change nothing.
    if (e.eventComponent != &roll && scale > 0.0f && !juce::approximatelyEqual (scale, 1.0f) && isOverScrollableArea (e))
        zoomHorizontalAt (scale, e.getEventRelativeTo (&viewport).getPosition().x);
}

void PianoRollContainer::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (e.eventComponent == &hScrollBar || e.eventComponent == &hZoomSlider)
            return showZoomBarMenu (true);
        if (e.eventComponent == &vScrollBar || e.eventComponent == &vZoomSlider)
            return showZoomBarMenu (false);
    }
    // A click in a text editor, or in a child of one, must leave the focus there, or typing would
    // be cut off. The walk up the parents covers the nested case.
    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return;
    grabKeyboardFocus();
}
void PianoRollContainer::RightClickButton::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        return ThemedControls::Button::mouseDown (e);
    // The right press goes to the callback and not to the base class, so the button does not show
    // as pressed. A disabled button swallows it.
    if (onRightClick && isEnabled())
        onRightClick();
}

void PianoRollContainer::RightClickButton::mouseUp (const juce::MouseEvent& e)
{
    // A right press never became a button press, so its release is no click.
    if (!e.mods.isPopupMenu())
        ThemedControls::Button::mouseUp (e);
}
} // namespace Virodad
