/*
 * Draws a sample overview with its slices and turns mouse, wheel, menu and drop gestures into
 * callbacks. Setters store copies and mark a cached image dirty; paintContent rebuilds that image
 * when needed, then lays the playhead, scroll bar and drop highlight over it, so those can change
 * without a rebuild. Slice edits are not applied here: a gesture calls out, and the result shows
 * once setMarkers, setReversedFlags or setSelectedSlice is called. Zoom and viewStart are this
 * component's own state, and positionAt and columnFor convert between pixels and sample fractions
 * through them, so hit tests and drawing agree.
 */
#include "instrumentpanels/slicer/SlicerWaveformDisplay.h"

#include "Common/SampleDragPayloads.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

// Both arrays must hold count values. The drawing looks bins up on a scale of overviewBins, so
// callers should pass that many. A count of 0 leaves the lists empty, and paintContent then shows
// the hint text even though hasWaveform is set.
void SlicerWaveformDisplay::setOverview (const float* minimum, const float* maximum, int count)
{
    overviewMinimum.assign (minimum, minimum + count);
    overviewMaximum.assign (maximum, maximum + count);
    hasWaveform = true;
    imageDirty = true;
    repaint();
}

// Neighbouring markers bound a slice, so n slices need n + 1 markers in rising order. For example
// 0, 0.25, 1 gives the slices 0 to 0.25 and 0.25 to 1, with one handle at 0.25.
void SlicerWaveformDisplay::setMarkers (std::vector<float> normalisedMarkers)
{
    markers = std::move (normalisedMarkers);
    imageDirty = true;
    repaint();
}

// Flags are matched to slices by index. A slice beyond the end of the list counts as not reversed,
// so the list may be shorter than the slice count while markers and flags are being updated one
// after the other.
void SlicerWaveformDisplay::setReversedFlags (std::vector<bool> flags)
{
    reversed = std::move (flags);
    imageDirty = true;
    repaint();
}

// The index is stored unchecked; rebuildImage leaves out one that has no slice, so the selection
// may be set before or after the markers.
void SlicerWaveformDisplay::setSelectedSlice (int index)
{
    if (index == selectedSlice)
        return;
    selectedSlice = index;
    imageDirty = true;
    repaint();
}

void SlicerWaveformDisplay::setPlayPosition (float position)
{
    // Only a playhead that appears, goes or moves visibly is drawn again.
    const bool visible = position >= 0.0f && position <= 1.0f, wasVisible = playPosition >= 0.0f;
    // The comparison is with the position last accepted, not the last one offered, so slow motion
    // adds up: from 0.5, an offer of 0.5008 is dropped but 0.5016 is drawn. The image stays valid
    // because the playhead is not part of it.
    if (visible == wasVisible && (!visible || std::abs (position - playPosition) <= 0.001f))
        return;
    playPosition = position;
    repaint();
}

void SlicerWaveformDisplay::setAccentColour (juce::Colour colour)
{
    if (colour == accent)
        return;
    accent = colour;
    imageDirty = true;
    repaint();
}

void SlicerWaveformDisplay::resetZoom()
{
    zoom = 1.0f;
    viewStart = 0.0f;
    imageDirty = true;
    repaint();
}

// The area inside a 1 pixel border. Drawing and hit testing both measure from it, so a change here
// moves both together.
juce::Rectangle<float> SlicerWaveformDisplay::inner() const
{
    auto r = getLocalBounds().toFloat().reduced (1.0f);
    return r.withSize (juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight()));
}

juce::Rectangle<float> SlicerWaveformDisplay::scrollBar() const
{
    const auto a = inner();
    return {a.getX(), a.getBottom() - 1.0f - 10.0f, a.getWidth(), 10.0f};
}

// The grab zone reaches 4 pixels above the drawn bar, which makes the thin bar easier to hit.
// Callers test the zoom first, as the bar is shown only when zoomed in.
bool SlicerWaveformDisplay::inScrollZone (juce::Point<float> p) const
{
    const auto bar = scrollBar();
    return bar.withTop (bar.getY() - 4.0f).contains (p);
}

// The view spans 1 / zoom of the sample from viewStart. With the inner area at x 1, 400 wide, zoom
// 4 and viewStart 0.5, column 201 gives 200 / 400 * 0.25 + 0.5 = 0.625. The result is not clamped,
// so a pointer outside the area can give a value outside 0 to 1.
float SlicerWaveformDisplay::positionAt (float column) const
{
    const auto a = inner();
    return (column - a.getX()) / juce::jmax (a.getWidth(), 1.0f) * (1.0f / zoom) + viewStart;
}

float SlicerWaveformDisplay::columnFor (float position) const
{
    const auto a = inner();
    return (position - viewStart) / (1.0f / zoom) * a.getWidth() + a.getX();
}

// Turns a pixel distance into a sample fraction, so a marker's grab range stays the same on screen
// at any zoom. At 400 pixels and zoom 4, 6 pixels are 6 / 400 * 0.25 = 0.00375.
float SlicerWaveformDisplay::tolerance (float pixels) const
{
    return pixels / juce::jmax (inner().getWidth(), 1.0f) * (1.0f / zoom);
}

void SlicerWaveformDisplay::mouseMove (const juce::MouseEvent& e)
{
    auto cursor = juce::MouseCursor::NormalCursor;
    if (hasWaveform || hasSampleLoaded)
    {
        // The tests run in the same order and with the same 6 pixel reach as in mouseDown, so the
        // cursor tells what a press would take hold of.
        if (zoom > 1.01f && inScrollZone (e.position))
            cursor = juce::MouseCursor::PointingHandCursor;
        else if (findMarkerNear && findMarkerNear (positionAt (e.position.x), tolerance (6.0f)) >= 0)
            cursor = juce::MouseCursor::LeftRightResizeCursor;
    }
    setMouseCursor (cursor);
}

void SlicerWaveformDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (!hasWaveform && !hasSampleLoaded)
        return;
    const auto a = inner();
    if (zoom > 1.01f && inScrollZone (e.position))
    {
        scrollDragging = true;
        // Keeps the pointer's distance from the thumb's left edge, as a fraction of the bar, so
        // the thumb does not jump on the press. Pressing at 0.6 with viewStart 0.5 stores 0.1;
        // dragging to 0.7 then gives viewStart 0.6.
        scrollGrab = (e.position.x - a.getX()) / juce::jmax (a.getWidth(), 1.0f) - viewStart;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        return;
    }
    const float p = positionAt (e.position.x);
    if (e.mods.isMiddleButtonDown())
    {
        panning = true;
        panStart = viewStart;
        return;
    }
    if (e.mods.isPopupMenu())
    {
        showContextMenu (p, e.getScreenPosition());
        return;
    }
    // A press only notes the marker under the pointer. It becomes the dragged one in mouseDrag, so
    // a plain click near a marker auditions the slice without moving anything.
    draggedMarker = pendingMarker = -1;
    if (findMarkerNear)
        pendingMarker = findMarkerNear (p, tolerance (6.0f));
    if (sliceIndexAt && onSlicePreview)
        if (const int slice = sliceIndexAt (p); slice >= 0)
        {
            // The audition starts before the selection is reported, and a selection is reported
            // only when a preview handler is set too. selectedSlice itself changes when
            // setSelectedSlice is called.
            onSlicePreview (slice);
            if (onSliceSelected)
                onSliceSelected (slice);
        }
}

void SlicerWaveformDisplay::mouseDrag (const juce::MouseEvent& e)
{
    const auto a = inner();
    const float width = juce::jmax (a.getWidth(), 1.0f);
    if (scrollDragging)
    {
        viewStart = juce::jlimit (0.0f, maxViewStart (zoom), (e.position.x - a.getX()) / width - scrollGrab);
        imageDirty = true;
        repaint();
        return;
    }
    if (panning)
    {
        // Measured from the press and not from the last event, so rounding does not build up. The
        // minus sign makes the waveform follow the pointer: 100 pixels to the right in a 400 pixel
        // area at zoom 4 moves the view back by 0.0625.
        viewStart = juce::jlimit (0.0f, maxViewStart (zoom), panStart - (e.position.x - e.mouseDownPosition.x) / width * (1.0f / zoom));
        imageDirty = true;
        repaint();
        return;
    }
    // Once draggedMarker is set the distance is no longer tested, so the marker keeps following
    // even when the pointer comes back within 4 pixels of the press.
    if (pendingMarker >= 0 && draggedMarker < 0 && e.position.getDistanceFrom (e.mouseDownPosition) >= 4.0f)
    {
        draggedMarker = pendingMarker;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }
    // The new markers come back through the panel.
    if (draggedMarker >= 0 && onMoveSlice)
        onMoveSlice (draggedMarker, juce::jlimit (0.0f, 1.0f, positionAt (e.position.x)));
}

void SlicerWaveformDisplay::mouseUp (const juce::MouseEvent&)
{
    // Scrolling and panning started no audition, so they end without onPreviewStop. Other releases
    // call it whether or not a slice was sounding, so the handler must accept a stop with nothing
    // to stop.
    if (scrollDragging || panning)
    {
        scrollDragging = panning = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        return;
    }
    pendingMarker = -1;
    if (draggedMarker >= 0)
    {
        draggedMarker = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
    if (onPreviewStop)
        onPreviewStop();
}

void SlicerWaveformDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    if (zoom > 1.0f)
        resetZoom();
}

void SlicerWaveformDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!hasWaveform && !hasSampleLoaded)
        return;
    if (e.mods.isCtrlDown())
    {
        // Ctrl and wheel scroll by half the visible span per unit of deltaY, so a step looks alike
        // at each zoom. At zoom 4 a deltaY of 0.5 moves the view 0.0625 towards the start.
        viewStart = juce::jlimit (0.0f, maxViewStart (zoom), viewStart - 0.5f * (1.0f / zoom) * wheel.deltaY);
        imageDirty = true;
        repaint();
        return;
    }
    // Must be read before zoom changes, since positionAt uses the old zoom. With the pointer
    // mid-strip at zoom 1, p is 0.5; zooming to 2 sets viewStart to 0.5 - 0.5 * 0.5 = 0.25, which
    // puts 0.5 back in the middle.
    const float p = positionAt (e.position.x);
    // A deltaY of 0.5 multiplies the zoom by 1.75. A large negative delta can make the factor
    // negative, and the limit then lands on 1. At either end of the range the zoom is unchanged
    // and no rebuild is asked for.
    const float newZoom = juce::jlimit (1.0f, 64.0f, (1.0f + 1.5f * wheel.deltaY) * zoom);
    if (newZoom == zoom)
        return;
    const auto a = inner();
    zoom = newZoom;
    // The sample under the pointer stays under it.
    viewStart = juce::jlimit (0.0f, maxViewStart (zoom), p - (e.position.x - a.getX()) / juce::jmax (a.getWidth(), 1.0f) * (1.0f / zoom));
    imageDirty = true;
    repaint();
}

// The item numbers are the results handleMenuResult tests for, so both must change together. The
// indices found here go back through the references, -1 meaning none.
juce::PopupMenu SlicerWaveformDisplay::makeContextMenu (float p, int& markerIndex, int& sliceIndex) const
{
    juce::PopupMenu menu;
    menu.addItem (1, juce::translate ("Add slice here"));
    markerIndex = findMarkerNear ? findMarkerNear (p, tolerance (8.0f)) : -1;
    // Marker 0 is the start of the first slice and gets no delete item; handleMenuResult holds to
    // the same limit.
    if (markerIndex > 0)
        menu.addItem (2, juce::translate ("Delete slice marker"));
    menu.addSeparator();
    sliceIndex = sliceIndexAt ? sliceIndexAt (p) : -1;
    if (sliceIndex >= 0)
    {
        const bool isReversed = sliceIndex < (int) reversed.size() && reversed[(size_t) sliceIndex];
        menu.addItem (3, juce::translate (isReversed ? "Un-reverse slice" : "Reverse slice"));
    }
    if (zoom > 1.01f)
    {
        menu.addSeparator();
        menu.addItem (4, juce::translate ("Reset zoom"));
    }
    return menu;
}

void SlicerWaveformDisplay::handleMenuResult (int result, float p, int a, int b)
{
    if (result == 1 && onAddSlice)
        onAddSlice (p);
    else if (result == 2 && a >= 1 && onDeleteSlice)
        onDeleteSlice (a);
    else if (result == 3 && b >= 0 && onToggleReverse)
        onToggleReverse (b);
    else if (result == 4)
        resetZoom();
}

void SlicerWaveformDisplay::showContextMenu (float p, juce::Point<int> screen)
{
    int a = -1, b = -1;
    auto menu = makeContextMenu (p, a, b);
    // The menu returns at once and answers later, when the component may be gone, hence the
    // SafePointer. Position and indices are those from when the menu opened, and a result of 0
    // means it was dismissed.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screen.x, screen.y, 1, 1}),
                        [safe = juce::Component::SafePointer<SlicerWaveformDisplay> (this), p, a, b] (int result) {
                            if (safe != nullptr && result != 0)
                                safe->handleMenuResult (result, p, a, b);
                        });
}

bool SlicerWaveformDisplay::isInterestedInFileDrag (const juce::StringArray& files)
{
    return offersSampleFile (files);
}

void SlicerWaveformDisplay::filesDropped (const juce::StringArray& files, int, int)
{
    setDragHover (false);
    // Only the first file of a multiple drop is used.
    if (!files.isEmpty() && onFileDropped)
        onFileDropped (juce::File (files[0]));
}

bool SlicerWaveformDisplay::isInterestedInDragSource (const SourceDetails& details)
{
    return offersSampleItem (details.description);
}

void SlicerWaveformDisplay::itemDropped (const SourceDetails& details)
{
    setDragHover (false);
    // A local path wins over a cloud key; the key is looked at only when the description yields no
    // path.
    if (const auto path = samplePathFromBrowserDrag (details.description); path.isNotEmpty())
    {
        if (onFileDropped)
            onFileDropped (juce::File (path));
    }
    else if (const auto key = cloudSampleKeyFromDrag (details.description); key.isNotEmpty() && onCloudSampleDropped)
        onCloudSampleDropped (key);
}

// The highlight is painted over the cached image, so a hover change needs a repaint but no
// rebuild.
void SlicerWaveformDisplay::setDragHover (bool on)
{
    if (on == dragHover)
        return;
    dragHover = on;
    repaint();
}

void SlicerWaveformDisplay::drawDropHighlight (juce::Graphics& g) const
{
    const auto a = inner();
    g.setColour (accent.withAlpha (0.15f));
    g.fillRoundedRectangle (a, 3.0f);
    g.setColour (accent.withAlpha (0.8f));
    g.drawRoundedRectangle (a, 3.0f, 1.5f);
}

void SlicerWaveformDisplay::paintContent (juce::Graphics& g)
{
    const auto a = inner();
    Virodad::fillThemedPanel (g, a, 3.0f);
    if (!hasWaveform || overviewMaximum.empty())
    {
        if (dragHover)
            drawDropHighlight (g);
        g.setColour (dragHover ? accent : juce::Colours::white.withAlpha (0.2f));
        g.setFont (juce::Font (10.0f));
        g.drawText (juce::translate ("Drop audio loop or click Load"), a, juce::Justification::centred, false);
        return;
    }
    // Zoom, view start and size are compared with what the image was built for, so a change to one
    // of them rebuilds it even where imageDirty was not set.
    if (imageDirty || image.isNull() || image.getWidth() != getWidth() || image.getHeight() != getHeight()
        || imageZoom != zoom || imageViewStart != viewStart)
        rebuildImage();
    g.drawImageAt (image, 0, 0);
    if (playPosition >= 0.0f && playPosition <= 1.0f)
    {
        const float c = columnFor (playPosition);
        // When zoomed in, the playhead may lie outside the visible span and is then not drawn.
        if (c >= a.getX() && c <= a.getRight())
        {
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            g.fillRect (c - 1.0f, a.getY(), 3.0f, a.getHeight());
            g.setColour (juce::Colours::white.withAlpha (0.85f));
            g.drawVerticalLine (juce::roundToInt (c), a.getY(), a.getBottom());
        }
    }
    if (zoom > 1.01f)
    {
        const auto bar = scrollBar();
        g.setColour (findColour (juce::ScrollBar::trackColourId));
        g.fillRoundedRectangle (bar, 3.0f);
        g.setColour (findColour (juce::ScrollBar::thumbColourId).withAlpha (scrollDragging ? 0.85f : 0.6f));
        // The thumb shows the visible part of the sample. On a 400 pixel bar at zoom 4 and
        // viewStart 0.75 it starts 300 pixels in, is 100 wide and ends at the bar's right edge.
        g.fillRoundedRectangle (bar.getX() + bar.getWidth() * viewStart, bar.getY(), bar.getWidth() / zoom, bar.getHeight(), 3.0f);
    }
    if (dragHover)
        drawDropHighlight (g);
}

void SlicerWaveformDisplay::rebuildImage()
{
    ++imageBuilds;
    image = juce::Image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    // The image is stamped with its zoom and view before the early return below, so paintContent
    // can tell what it stands for.
    imageDirty = false;
    imageZoom = zoom;
    imageViewStart = viewStart;
    const auto a = inner();
    if (overviewMaximum.empty() || getWidth() <= 0 || getHeight() <= 0)
        return;
    juce::Graphics g (image);
    const float span = 1.0f / zoom, viewEnd = viewStart + span;
    const float top = a.getY(), height = a.getHeight();
    // 0.48 of the height leaves a margin of 2 percent above and below a waveform that reaches -1
    // and 1.
    const float centre = top + height * 0.5f, scale = height * 0.48f;
    const juce::Colour reversedColour (0xff44aaff);
    // With no markers this is -1, and the slice loops below do not run.
    const int slices = (int) markers.size() - 1;
    for (int i = 0; i < slices; ++i)
    {
        const float s = markers[(size_t) i], e = markers[(size_t) i + 1];
        if (e < viewStart || s > viewEnd)
            continue;
        const float x0 = columnFor (s), x1 = columnFor (e);
        const bool isReversed = i < (int) reversed.size() && reversed[(size_t) i];
        if (isReversed)
        {
            g.setColour (reversedColour.withAlpha (i % 2 == 1 ? 0.1f : 0.06f));
            g.fillRect (x0, top, x1 - x0, height);
            // The tag needs 2 pixels of offset and 10 of width, so narrower slices go without. Its
            // left edge is held inside the inner area, which keeps it in sight when the slice
            // starts left of the view.
            if (x1 - x0 > 12.0f)
            {
                g.setColour (reversedColour.withAlpha (0.5f));
                g.setFont (juce::Font (8.0f, juce::Font::bold));
                g.drawText ("R", juce::Rectangle<float> (juce::jmax (a.getX(), x0) + 2.0f, top + 1.0f, 10.0f, 10.0f),
                            juce::Justification::centredLeft, false);
            }
        }
        else
        {
            g.setColour (accent.withAlpha (i % 2 == 1 ? 0.08f : 0.04f));
            g.fillRect (x0, top, x1 - x0, height);
        }
    }
    if (selectedSlice >= 0 && selectedSlice < slices)
    {
        const float s = markers[(size_t) selectedSlice], e = markers[(size_t) selectedSlice + 1];
        if (e >= viewStart && s <= viewEnd)
        {
            const juce::Rectangle<float> r (columnFor (s), top, columnFor (e) - columnFor (s), height);
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.fillRect (r);
            g.setColour (juce::Colours::white.withAlpha (0.5f));
            g.drawRect (r, 1.0f);
        }
    }
    const int width = getWidth();
    const int bins = (int) overviewMaximum.size();
    // Maps a pixel column to an overview bin. At width 512, zoom 4 and viewStart 0.5, column 256
    // gives (0.5 * 0.25 + 0.5) * 1024 = bin 640. The limit catches a product that reaches past the
    // last bin.
    auto binAt = [&] (int i) {
        return juce::jlimit (0, bins - 1, (int) (((float) i / (float) width * span + viewStart) * (float) overviewBins));
    };
    juce::Path outline;
    for (int i = 0; i < width; ++i)
    {
        const juce::Point<float> p (a.getX() + (float) i, centre - scale * overviewMaximum[(size_t) binAt (i)]);
        if (i == 0)
            outline.startNewSubPath (p);
        else
            outline.lineTo (p);
    }
    // The maxima ran left to right; the minima now run back right to left, so closing the path
    // gives one filled shape.
    for (int i = width - 1; i >= 0; --i)
        outline.lineTo (a.getX() + (float) i, centre - scale * overviewMinimum[(size_t) binAt (i)]);
    outline.closeSubPath();
    g.setColour (accent.withAlpha (0.22f));
    g.fillPath (outline);
    g.setColour (accent.withAlpha (0.7f));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
    // The first and last markers are the ends of the outer slices and get no handle.
    for (int m = 1; m < slices; ++m)
    {
        const float pos = markers[(size_t) m];
        if (pos < viewStart || pos > viewEnd)
            continue;
        // Rounded once so that the line and the tip of its triangle fall on the same column.
        const float c = (float) juce::roundToInt (columnFor (pos));
        g.setColour (accent.withAlpha (0.7f));
        g.drawVerticalLine ((int) c, top, a.getBottom());
        juce::Path handle;
        handle.addTriangle (c - 3.0f, top, c + 3.0f, top, c, top + 5.0f);
        g.setColour (accent.withAlpha (0.9f));
        g.fillPath (handle);
    }
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRect (a.getX(), centre, a.getWidth(), 1.0f);
}
