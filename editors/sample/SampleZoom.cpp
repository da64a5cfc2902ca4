/*
 * Stateless arithmetic that links clip seconds, pixels and the zoom strip's 0..1 position.
 */
#include "editors/sample/SampleZoom.h"

#include <algorithm>
#include <cmath>

namespace Virodad::SampleZoom
{
double fitZoom (double lengthSeconds, int width)
{
    // The negated test also catches a NaN length. A 10 s clip in 500 px gives 0.5.
    if (!(lengthSeconds > 0.0) || width <= 0)
        return 1.0;
    return width / (lengthSeconds * 100.0);
}

double zoomForStrip (double s, double fit)
{
    const double z0 = std::clamp (fit, 1.0e-6, 500.0);
    // With a fit of 1, s = 0.5 gives 1000^0.5, about 31.6.
    const double z = z0 * std::pow (maximumZoom / z0, std::clamp (s, 0.0, 1.0));
    // A fit above 1000 still wins here.
    return std::max (fit, std::min (z, maximumZoom));
}

double stripForZoom (double zoom, double fit)
{
    const double z0 = std::clamp (fit, 1.0e-6, 500.0);
    if (!(zoom > z0))
        return 0.0;
    return std::clamp (std::log (zoom / z0) / std::log (maximumZoom / z0), 0.0, 1.0);
}

double visibleSeconds (double zoom, int width)
{
    return zoom > 0.0 && width > 0 ? width / (zoom * 100.0) : 0.0;
}

double clampScroll (double scrollSeconds, double lengthSeconds, double zoom, int width)
{
    const double room = lengthSeconds - visibleSeconds (zoom, width);
    return room > 0.0 ? std::clamp (scrollSeconds, 0.0, room) : 0.0;
}
} // namespace Virodad::SampleZoom
