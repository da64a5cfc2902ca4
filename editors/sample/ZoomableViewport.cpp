/*
 * Holds a zoom and a scroll position, keeps both within limits, and announces which seconds are
 * visible. Each setter and resized() goes through setView(), which clamps the pair against length
 * and width, then calls report() to pass on only real changes.
 */
#include "editors/sample/ZoomableViewport.h"

#include "editors/sample/SampleZoom.h"

namespace Virodad
{
ZoomableViewport::ZoomableViewport (juce::Component& v) : viewed (v)
{
    addAndMakeVisible (viewed);
}

void ZoomableViewport::setContentLength (double seconds)
{
    length = juce::jmax (0.0, seconds);
    setView (zoom, scroll);
}

void ZoomableViewport::setZoom (double z)
{
    setView (z, scroll);
}

void ZoomableViewport::setScrollSeconds (double seconds)
{
    setView (zoom, seconds);
}

void ZoomableViewport::setView (double z, double seconds)
{
    // Zoom is limited first because the scroll clamp takes the limited zoom as input.
    zoom = juce::jlimit (1.0e-9, SampleZoom::maximumZoom, z);
    scroll = SampleZoom::clampScroll (seconds, length, zoom, getWidth());
    report();
}

double ZoomableViewport::getVisibleSeconds() const noexcept
{
    return SampleZoom::visibleSeconds (zoom, getWidth());
}

double ZoomableViewport::getFitZoom() const noexcept
{
    return SampleZoom::fitZoom (length, getWidth());
}

void ZoomableViewport::resized()
{
    viewed.setBounds (getLocalBounds());
    setView (zoom, scroll);
}

void ZoomableViewport::mouseMagnify (const juce::MouseEvent& e, float scaleFactor)
{
    if (onMagnify)
        onMagnify (e, scaleFactor);
}

void ZoomableViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (onWheel && onWheel (e, wheel))
        return;
    // Like a viewport without a vertical bar: either wheel axis scrolls across.
    const float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    // One unit of delta moves half the visible span: with 10 s shown at scroll 20, a delta of 0.2
    // goes to 19 s.
    if (delta != 0.0f)
        setScrollSeconds (scroll - delta * getVisibleSeconds() * 0.5);
}

void ZoomableViewport::report()
{
    const double start = scroll, end = scroll + getVisibleSeconds();
    if (start == reportedStart && end == reportedEnd)
        return;
    // Stored before the callback, so a callback that sets the same view again stops at the
    // comparison above.
    reportedStart = start;
    reportedEnd = end;
    ++rangeReports;
    if (onVisibleRangeChanged)
        onVisibleRangeChanged (start, end);
}
} // namespace Virodad
