/*
 * Works out new fade, curve or gain values from those held at the drag's start, so errors do not
 * build up from one mouse move to the next, and finds the marker or end closest to a position.
 */
#include "editors/sample/SampleHandleDrag.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Virodad
{
ClipHandleValues dragClipHandle (int mode, const ClipHandleValues& atStart, const ClipHandleGeometry& g, double x,
                                 double y, double startY, bool fine)
{
    auto v = atStart;
    const double pixelsPerBeat = g.pixelsPerSecond * g.secondsPerBeat;
    // The middle half of the view's height covers the whole range: h = 0.25 gives 0, 0.5 gives 0.5
    // and 0.75 gives 1.
    const auto curveAt = [&]
    {
        const double h = std::clamp ((g.viewHeight - y) / std::max (1, g.viewHeight), 0.0, 1.0);
        return (float)std::clamp (2.0 * h - 0.5, 0.0, 1.0);
    };
    switch (mode)
    {
    case dragFadeIn:
        // The fades may not overlap: with 4 beats and a fade-out of 1, the fade-in stops at 3.
        if (pixelsPerBeat > 0.0)
            v.fadeInBeats = std::max (0.0, std::min ((x - g.audioStartX) / pixelsPerBeat, g.lengthBeats - v.fadeOutBeats));
        break;
    case dragFadeOut:
        if (pixelsPerBeat > 0.0)
            v.fadeOutBeats = std::max (0.0, std::min ((g.lengthBeats * pixelsPerBeat + g.audioStartX - x) / pixelsPerBeat,
                                                      g.lengthBeats - v.fadeInBeats));
        break;
    case dragFadeInCurve: v.fadeInCurve = curveAt(); break;
    case dragFadeOutCurve: v.fadeOutCurve = curveAt(); break;
    case dragGain:
    {
        // Zero gain has no logarithm, so it starts from the -30 dB floor. From gain 1, 24 px
        // upwards adds 6 dB, about gain 2, or 1.5 dB when fine.
        double startDb = atStart.gain > 0.0f ? 20.0 * std::log10 (atStart.gain) : -30.0;
        if (startDb < -30.0)
            startDb = -30.0;
        const double step = fine ? 0.0625 : 0.25;
        const double db = std::clamp (startDb - step * (y - startY), -30.0, 30.0);
        v.gain = (float)std::pow (10.0, db / 20.0);
        break;
    }
    default: break;
    }
    return v;
}

int nearestMarker (int s, int n, const std::vector<int>& markers)
{
    int best = 0;
    if (std::abs (n - s) < std::abs (s - best))
        best = n;
    for (int m : markers)
    {
        const int c = std::clamp (m, 0, std::max (0, n));
        if (std::abs (c - s) < std::abs (best - s))
            best = c;
    }
    return best;
}
} // namespace Virodad
