/*
 * Draws a sample's waveform and turns mouse gestures and drops into view changes or callbacks.
 * Places along the sample are positions from 0 to 1; zoom and viewStart pick the visible slice, 1
 * / zoom wide, and positionAt and pixelOf convert between positions and pixels. mouseDown picks
 * one gesture, mouseDrag carries it out and mouseUp ends it. Changes to the view set imageDirty;
 * the next paintContent then has renderWaveformImage build a coloured and a grey picture, and lays
 * markers, playhead and labels over them.
 */
#include "instrumentpanels/sampler/SamplerWaveformDisplay.h"

#include "theme/ResourceImages.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedDrawing.h"

#include <cmath>

SamplerWaveformDisplay::SamplerWaveformDisplay() : accentColour (ThemePalette::instance().accent.primary) {}

// Leaves a one pixel border on each side. The size is held at zero for tiny components, so callers
// that divide by iw must test it or use at least 1.
SamplerWaveformDisplay::Inner SamplerWaveformDisplay::inner() const
{
    return {1.0f, 1.0f, juce::jmax ((float) getWidth() - 2.0f, 0.0f), juce::jmax ((float) getHeight() - 2.0f, 0.0f)};
}

// With iw 400, zoom 4 and viewStart 0.5, x = 201 is halfway across a slice 0.25 wide, so the
// result is 0.625. The result is not clamped: a pointer outside the component can give a position
// below 0 or above 1.
float SamplerWaveformDisplay::positionAt (float x) const
{
    const auto a = inner();
    return a.iw <= 0.0f ? viewStart : (x - a.x0) / a.iw * (1.0f / zoom) + viewStart;
}

// The inverse of positionAt. Positions outside the visible slice give pixels outside the inner
// area, so callers check visibility first.
float SamplerWaveformDisplay::pixelOf (float position) const
{
    const auto a = inner();
    return (position - viewStart) / (1.0f / zoom) * a.iw + a.x0;
}

// The centre must match the handle drawn at the end of paintContent. The 9 pixel radius makes the
// target larger than the 6 pixel square.
bool SamplerWaveformDisplay::overGainHandle (juce::Point<float> p) const
{
    const auto a = inner();
    return p.getDistanceFrom ({a.x0 + a.iw / 2.0f, a.y0 + a.ih - 5.0f}) <= 9.0f;
}

// The bar is drawn 5 pixels high; the zone reaches 4 pixels further up to make it easier to hit.
// It exists only when zoomed in, under the same 1.01 test that draws the bar.
bool SamplerWaveformDisplay::inScrollZone (juce::Point<float> p) const
{
    const auto a = inner();
    return zoom > 1.01f && p.y >= a.y0 + a.ih - 6.0f - 4.0f && p.y <= a.y0 + a.ih - 1.0f && p.x >= a.x0
           && p.x <= a.x0 + a.iw;
}

// Returns the marker closest to position, or -1. The comparison is strict, so a distance equal to
// the tolerance misses, a tolerance of 0 finds nothing, and on a tie the marker tested first wins.
int SamplerWaveformDisplay::findMarkerNear (float position, float tolerance) const
{
    float best = tolerance;
    int result = -1;
    auto test = [&] (int marker, float value) {
        const float d = std::abs (position - value);
        if (d < best)
        {
            best = d;
            result = marker;
        }
    };
    test (SampleStart, sampleStart);
    test (SampleEnd, sampleEnd);
    // An empty loop has no markers on screen, so it must not offer any to grab either.
    if (loopEnd > loopStart && loopEnd > 0.0f)
    {
        test (LoopStart, loopStart);
        test (LoopEnd, loopEnd);
    }
    return result;
}

void SamplerWaveformDisplay::mouseMove (const juce::MouseEvent& e)
{
    // Without a waveform there is nothing to grab; clearing gainHover keeps an old hover from
    // showing the dB readout once a sample appears.
    if (!showsWaveform())
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        gainHover = false;
        return;
    }
    const bool hover = overGainHandle (e.position);
    if (hover != gainHover)
    {
        gainHover = hover;
        repaint();
    }
    const auto a = inner();
    // Six pixels expressed as a position: with iw 400 and zoom 4 this is 0.00375. Dividing by zoom
    // keeps the grab distance the same on screen at any zoom.
    const float tolerance = a.iw > 0.0f ? 6.0f / a.iw * (1.0f / zoom) : 0.0f;
    if (hover)
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    else if (inScrollZone (e.position))
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else if (findMarkerNear (positionAt (e.position.x), tolerance) >= 0)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void SamplerWaveformDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (!showsWaveform())
        return;
    const auto a = inner();
    // Tested before the scroll zone because the handle sits on top of the scroll bar; in the other
    // order the handle could not be grabbed while zoomed in.
    if (e.mods.isLeftButtonDown() && overGainHandle (e.position))
    {
        gainDragging = true;
        gainDragStartY = e.position.y;
        gainAtDragStart = sampleGain;
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        return;
    }
    if (inScrollZone (e.position))
    {
        scrollDragging = true;
        // The pointer's distance from the bar's left edge, as a fraction of the width. Keeping it
        // constant during the drag stops the bar from jumping to the pointer.
        scrollGrabOffset = (e.position.x - a.x0) / juce::jmax (a.iw, 1.0f) - viewStart;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        return;
    }
    if (e.mods.isMiddleButtonDown())
    {
        panning = true;
        panStartViewStart = viewStart;
        return;
    }
    // A press only nominates a marker; mouseDrag promotes it once the pointer has really moved, so
    // a plain click never shifts one.
    draggedMarker = pendingMarker = -1;
    if (e.mods.isLeftButtonDown())
        pendingMarker = findMarkerNear (positionAt (e.position.x), a.iw > 0.0f ? 6.0f / a.iw * (1.0f / zoom) : 0.0f);
}

void SamplerWaveformDisplay::mouseDrag (const juce::MouseEvent& e)
{
    const auto a = inner();
    if (gainDragging)
    {
        // Gain change per pixel, applied to the whole distance since the press. Dragging up 50
        // pixels takes a gain of 1.0 to the limit of 2.0; with shift held it takes 200.
        const float step = e.mods.isShiftDown() ? 0.005f : 0.02f;
        sampleGain = juce::jlimit (0.0f, 2.0f, gainAtDragStart - step * (e.position.y - gainDragStartY));
        if (onSampleGainChanged)
            onSampleGainChanged (sampleGain);
        // imageDirty is not needed here, since paintContent sees that sampleGain differs from
        // builtGain and renders again.
        repaint();
        return;
    }
    if (scrollDragging)
    {
        viewStart = juce::jlimit (0.0f, maxViewStart(), (e.position.x - a.x0) / juce::jmax (a.iw, 1.0f) - scrollGrabOffset);
        imageDirty = true;
        repaint();
        return;
    }
    if (panning)
    {
        // The waveform follows the pointer, so moving right lowers viewStart. At iw 400 and zoom
        // 4, a drag of 100 pixels moves the view by 0.0625. Working from the view at the press
        // avoids adding up rounding errors.
        viewStart = juce::jlimit (0.0f, maxViewStart(),
                                  panStartViewStart - (e.position.x - e.mouseDownPosition.x) / juce::jmax (a.iw, 1.0f) * (1.0f / zoom));
        imageDirty = true;
        repaint();
        return;
    }
    if (pendingMarker >= 0 && draggedMarker < 0
        && juce::roundToInt (e.position.getDistanceFrom (e.mouseDownPosition)) >= 4)
    {
        draggedMarker = pendingMarker;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }
    if (draggedMarker < 0)
        return;
    // Only reports the wanted position, held to 0 to 1; the marker fields are not written here,
    // and the order of the markers is not checked.
    if (onMarkerMoved)
        onMarkerMoved ((Marker) draggedMarker, juce::jlimit (0.0f, 1.0f, positionAt (e.position.x)));
}

void SamplerWaveformDisplay::mouseUp (const juce::MouseEvent&)
{
    // Panning is left out because it never changed the cursor.
    const bool wasActive = scrollDragging || draggedMarker >= 0 || gainDragging;
    gainDragging = panning = scrollDragging = false;
    draggedMarker = pendingMarker = -1;
    if (wasActive)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void SamplerWaveformDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    if (zoom <= 1.0f)
        return;
    zoom = 1.0f;
    viewStart = 0.0f;
    imageDirty = true;
    repaint();
}

void SamplerWaveformDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!showsWaveform())
        return;
    const auto a = inner();
    // With command held the wheel scrolls instead of zooming, by half the visible slice per unit
    // of deltaY, so the step shrinks as the zoom grows.
    if (e.mods.isCommandDown())
        viewStart = juce::jlimit (0.0f, maxViewStart(), viewStart - (1.0f / zoom) * 0.05f * wheel.deltaY * 10.0f);
    else
    {
        // The position under the pointer has to be read before zoom changes, because positionAt
        // depends on it. viewStart is then chosen to put it back under the pointer: going from
        // zoom 1 to 2 with the pointer at the middle gives 0.5 - 0.5 * 0.5 = 0.25. Near the ends
        // the clamp wins and the point may slide.
        const float p = positionAt (e.position.x);
        const float newZoom = juce::jlimit (1.0f, 64.0f, zoom * (1.0f + 1.5f * wheel.deltaY));
        // Already at a zoom limit, or no vertical movement: the picture is still valid.
        if (newZoom == zoom)
            return;
        zoom = newZoom;
        viewStart = juce::jlimit (0.0f, maxViewStart(), p - (e.position.x - a.x0) / juce::jmax (a.iw, 1.0f) * (1.0f / zoom));
    }
    imageDirty = true;
    repaint();
}

void SamplerWaveformDisplay::resized()
{
    imageDirty = true;
}

void SamplerWaveformDisplay::renderWaveformImage (int width, int height)
{
    ++imageRenderCount;
    // An image needs at least one pixel each way. It starts transparent and stays so when there
    // are no peaks.
    waveformImage = juce::Image (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (height, 1), true);
    const auto a = inner();
    const int n = (int) juce::jmin (peakMin.size(), peakMax.size());
    builtZoom = zoom;
    builtViewStart = viewStart;
    if (n > 0 && width > 0 && height > 0)
    {
        juce::Graphics g (waveformImage);
        // A peak of 1 at gain 1 reaches 48% of the height from the centre line, leaving a small
        // margin. Higher gains may run past the image and are cut off at its edge.
        const float centre = a.y0 + a.ih * 0.5f, scale = a.ih * 0.48f, gain = juce::jlimit (0.0f, 2.0f, sampleGain);
        // Maps an image column to a peak index. With width 400, zoom 4, viewStart 0.5 and 1000
        // peaks, column 200 gives 0.625 and index 625. The clamp covers position 1, which would
        // otherwise index one past the end.
        auto bucket = [&] (int i) {
            const float pos = (float) i / (float) width * (1.0f / zoom) + viewStart;
            return juce::jlimit (0, n - 1, (int) (pos * (float) n));
        };
        juce::Path path;
        for (int i = 0; i < width; ++i)
        {
            const juce::Point<float> p (a.x0 + (float) i, centre - gain * peakMax[(size_t) bucket (i)] * scale);
            if (i == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        // The maxima were traced left to right; the minima come back right to left, so closing the
        // path yields one outline that can be filled.
        for (int i = width - 1; i >= 0; --i)
            path.lineTo (a.x0 + (float) i, centre - gain * peakMin[(size_t) bucket (i)] * scale);
        path.closeSubPath();
        const auto c1 = accentColour.withMultipliedSaturation (1.35f).brighter (0.1f);
        g.setColour (c1.withAlpha (0.55f));
        g.fillPath (path);
        g.setColour (c1.brighter (0.2f));
        g.strokePath (path, juce::PathStrokeType (1.3f));
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (juce::Rectangle<float> (a.x0, centre, a.iw, 1.0f));
        builtGain = sampleGain;
    }
    // The grey copy: each pixel's colour channels replaced by their mean
    // (premultiplied, so the alpha is kept as it is).
    dimmedImage = waveformImage.createCopy();
    const juce::Image::BitmapData bits (dimmedImage, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < bits.height; ++y)
    {
        // The cast relies on the ARGB format chosen above. The pointer is fetched for each row
        // because rows may be padded.
        auto* p = reinterpret_cast<juce::PixelARGB*> (bits.getLinePointer (y));
        for (int x = 0; x < bits.width; ++x, ++p)
        {
            if (p->getAlpha() == 0)
                continue;
            // No premultiplied channel exceeds the alpha, so neither does their mean: 90, 60 and
            // 30 become 60.
            const auto grey = (juce::uint8) (((int) p->getRed() + p->getGreen() + p->getBlue()) / 3);
            p->setARGB (p->getAlpha(), grey, grey, grey);
        }
    }
    imageDirty = false;
}

void SamplerWaveformDisplay::paintContent (juce::Graphics& g)
{
    const auto a = inner();
    const juce::Rectangle<float> area (a.x0, a.y0, a.iw, a.ih);
    Virodad::fillThemedPanel (g, area, 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRect (area);
    auto highlight = [&] {
        g.setColour (accentColour.withAlpha (0.15f));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (accentColour.withAlpha (0.8f));
        g.drawRoundedRectangle (area, 3.0f, 1.5f);
    };
    if (!showsWaveform())
    {
        if (dragHover)
            highlight();
        g.setFont (10.0f);
        g.setColour (dragHover ? accentColour : juce::Colours::white.withAlpha (0.2f));
        g.drawText ("Drop audio file or click Load", area.toNearestInt(), juce::Justification::centred, false);
        return;
    }
    // zoom, viewStart, sampleGain and size are compared directly, so changing them needs no flag.
    // Peaks and accentColour are not compared: whoever changes those must set imageDirty, or the
    // old picture stays.
    if (imageDirty || !waveformImage.isValid() || waveformImage.getWidth() != getWidth()
        || waveformImage.getHeight() != getHeight() || zoom != builtZoom || viewStart != builtViewStart
        || sampleGain != builtGain)
        renderWaveformImage (getWidth(), getHeight());
    // The grey picture goes down first over the full width; the coloured one later covers just the
    // part between sample start and end.
    g.drawImageAt (dimmedImage.isValid() ? dimmedImage : waveformImage, 0, 0);

    const float v = viewStart, s = 1.0f / zoom;
    // The playable range in pixels, held to the view's edges: a start of 0.55 seen from viewStart
    // 0.5 at zoom 4 lies 0.2 of the way across.
    const float xs = juce::jmax ((sampleStart - v) / s, 0.0f) * a.iw + a.x0;
    const float xe = juce::jmin ((sampleEnd - v) / s, 1.0f) * a.iw + a.x0;
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    if (xs > a.x0)
        g.fillRect (juce::Rectangle<float> (a.x0, a.y0, xs - a.x0, a.ih));
    if (xe < a.x0 + a.iw)
        g.fillRect (juce::Rectangle<float> (xe, a.y0, a.x0 + a.iw - xe, a.ih));
    if (xe > xs)
    {
        juce::Graphics::ScopedSaveState save (g);
        // The clip confines the coloured picture to the playable range; the saved state lifts it
        // again before the markers are drawn.
        g.reduceClipRegion ((int) std::floor (xs), 0, (int) std::ceil (xe - xs), getHeight());
        g.drawImageAt (waveformImage, 0, 0);
    }

    auto marker = [&] (float p, juce::Colour line, juce::Colour head) {
        if (p < v || p > v + s)
            return;
        const float x = pixelOf (p);
        g.setColour (line);
        g.fillRect (juce::Rectangle<float> (x, a.y0, 1.0f, a.ih));
        juce::Path triangle;
        triangle.addTriangle (x - 3.0f, a.y0, x + 3.0f, a.y0, x, a.y0 + 5.0f);
        g.setColour (head);
        g.fillPath (triangle);
    };
    // Drawn only if the loop has length and overlaps the view. The band is cut at the view's
    // edges, while marker skips a loop point that lies outside.
    if (loopEnd > loopStart && loopEnd > 0.0f && loopEnd > v && loopStart < v + s)
    {
        const float xl = juce::jmax ((loopStart - v) / s, 0.0f) * a.iw + a.x0;
        const float xr = juce::jmin ((loopEnd - v) / s, 1.0f) * a.iw + a.x0;
        g.setColour (accentColour.withAlpha (0.08f));
        g.fillRect (juce::Rectangle<float> (xl, a.y0, xr - xl, a.ih));
        marker (loopStart, accentColour.withAlpha (0.35f), accentColour.withAlpha (0.9f));
        marker (loopEnd, accentColour.withAlpha (0.35f), accentColour.withAlpha (0.9f));
    }
    // Start at 0 and end at 1 are not drawn, yet findMarkerNear still finds them, so they can be
    // pulled in from the edges.
    if (sampleStart > 0.0f)
        marker (sampleStart, juce::Colours::white.withAlpha (0.4f), juce::Colours::white.withAlpha (0.9f));
    if (sampleEnd < 1.0f)
        marker (sampleEnd, juce::Colours::white.withAlpha (0.4f), juce::Colours::white.withAlpha (0.9f));

    // A playhead outside 0 to 1 is not drawn, so a negative value hides it.
    if (playhead >= 0.0f && playhead <= 1.0f && playhead >= v && playhead <= v + s)
    {
        const float x = pixelOf (playhead);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.fillRect (juce::Rectangle<float> (x - 1.0f, a.y0, 3.0f, a.ih));
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (x), a.y0, 1.0f, a.ih));
    }
    if (zoom > 1.01f)
    {
        const auto& accent = ThemePalette::instance().accent.primary;
        g.setColour (accent.withMultipliedSaturation (1.2f).withMultipliedBrightness (0.66f)
                         .withAlpha (scrollDragging ? 0.85f : 0.6f));
        // The bar shows the visible slice within the whole sample: at iw 400, zoom 4 and viewStart
        // 0.5 it is 100 pixels wide and starts 200 in.
        g.fillRoundedRectangle (a.x0 + a.iw * viewStart, a.y0 + a.ih - 6.0f, a.iw * (1.0f / zoom), 5.0f, 3.0f);
    }
    if (sampleName.isNotEmpty())
    {
        g.setFont (9.0f);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawText (sampleName, juce::Rectangle<float> (a.x0 + a.iw - 2.0f - 140.0f, a.y0 + 2.0f, 140.0f, 12.0f),
                    juce::Justification::topRight, true);
    }
    if (numChannels > 0 && sampleRate > 0.0)
    {
        static const juce::Image mono = Virodad::loadResourceImage ("mono.png");
        static const juce::Image stereo = Virodad::loadResourceImage ("stereo.png");
        const auto& icon = numChannels == 1 ? mono : stereo;
        const double k = sampleRate / 1000.0;
        // Rates close to a whole number of kHz lose the decimal: 48000 reads 48k, 44100 reads
        // 44.1k.
        const auto text = (std::abs (k - std::round (k)) < 0.05 ? juce::String ((int) std::round (k)) : juce::String (k, 1)) + "k";
        const juce::Font font (9.0f);
        g.setFont (font);
        const int tw = (int) std::ceil (font.getStringWidthFloat (text)) + 2;
        // The icon is scaled to 11 pixels high with its proportions kept. If it did not load, the
        // width is 0 and the text moves to the right edge instead.
        const int iw2 = icon.isValid() && icon.getHeight() > 0 ? juce::roundToInt ((float) icon.getWidth() * 11.0f / (float) icon.getHeight()) : 0;
        const int tx = (int) (a.x0 + a.iw - (float) (iw2 > 0 ? tw + iw2 + 3 : tw) - 3.0f);
        // Raised further while zoomed in, to clear the scroll bar.
        const int ty = (int) (a.y0 + a.ih - 11.0f - (zoom > 1.01f ? 7.0f : 2.0f));
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.drawText (text, tx, ty, tw, 11, juce::Justification::centredLeft, false);
        if (iw2 > 0)
        {
            g.setOpacity (0.75f);
            g.drawImage (icon, juce::Rectangle<float> ((float) (tx + tw + 3), (float) ty, (float) iw2, 11.0f));
            g.setOpacity (1.0f);
        }
    }
    const juce::Point<float> handle (a.x0 + a.iw / 2.0f, a.y0 + a.ih - 5.0f);
    const auto square = juce::Rectangle<float> (6.0f, 6.0f).withCentre (handle);
    g.setColour (juce::Colours::white.withAlpha (gainDragging ? 0.95f : 0.85f));
    g.fillRect (square);
    g.setColour (juce::Colours::white);
    g.drawRect (square, 1.0f);
    if (gainHover || gainDragging)
    {
        // Gain 2 reads 6.0 dB. Zero has no logarithm, so it is raised to 0.0001 and reads -80.0
        // dB. Values next to 1 get fixed text, which avoids a minus sign before a rounded zero.
        const auto text = std::abs (sampleGain - 1.0f) < 0.001f
                              ? juce::String ("0.0 dB")
                              : juce::String (juce::jmax (-100.0f, 20.0f * std::log10 (juce::jmax (sampleGain, 0.0001f))), 1) + " dB";
        g.setFont (10.0f);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.drawText (text, 0, getHeight() - 18, getWidth(), 16, juce::Justification::centred, false);
    }
    // Repeated last so that the highlight lies over the waveform and everything drawn on it.
    if (dragHover)
        highlight();
}

void SamplerWaveformDisplay::setDragHover (bool on)
{
    if (dragHover == on)
        return;
    dragHover = on;
    repaint();
}

bool SamplerWaveformDisplay::isInterestedInFileDrag (const juce::StringArray& files)
{
    return offersSampleFile (files);
}

void SamplerWaveformDisplay::fileDragEnter (const juce::StringArray&, int, int)
{
    setDragHover (true);
}

void SamplerWaveformDisplay::fileDragExit (const juce::StringArray&)
{
    setDragHover (false);
}

void SamplerWaveformDisplay::filesDropped (const juce::StringArray& files, int, int)
{
    setDragHover (false);
    // Only the first of several dropped files is used.
    if (onFileDropped && !files.isEmpty())
        onFileDropped (juce::File (files[0]));
}

bool SamplerWaveformDisplay::isInterestedInDragSource (const SourceDetails& details)
{
    return offersSampleItem (details.description);
}

void SamplerWaveformDisplay::itemDragEnter (const SourceDetails&)
{
    setDragHover (true);
}

void SamplerWaveformDisplay::itemDragExit (const SourceDetails&)
{
    setDragHover (false);
}

void SamplerWaveformDisplay::itemDropped (const SourceDetails& details)
{
    setDragHover (false);
    const auto path = samplePathFromBrowserDrag (details.description);
    // A local path is preferred. The cloud key is tried when there is no path or no file handler;
    // a drag that yields neither does nothing.
    if (path.isNotEmpty() && onFileDropped)
        onFileDropped (juce::File (path));
    else if (const auto key = cloudSampleKeyFromDrag (details.description); key.isNotEmpty() && onCloudSampleDropped)
        onCloudSampleDropped (key);
}
