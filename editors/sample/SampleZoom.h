#pragma once

namespace Virodad
{
// The sample editor's horizontal zoom, in pixels per hundredth of a second
// (t seconds lie at t x 100 x zoom pixels), and the zoom strip's mapping of
// 0..1 onto it. Pure arithmetic, any thread.
namespace SampleZoom
{
constexpr double maximumZoom = 1000.0;

// The zoom at which the whole clip fills the width; 1 without a length or width.
double fitZoom (double lengthSeconds, int width);
// The strip's position s: the fit zoom at 0 up to 1000 at 1, on a log scale;
// never below the fit zoom.
double zoomForStrip (double s, double fit);
// The inverse, for showing a zoom on the strip (0..1).
double stripForZoom (double zoom, double fit);
// Seconds that a width shows at a zoom.
double visibleSeconds (double zoom, int width);
// The scroll position kept within the clip (0 when it all fits).
double clampScroll (double scrollSeconds, double lengthSeconds, double zoom, int width);
} // namespace SampleZoom
} // namespace Virodad
