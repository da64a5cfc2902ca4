/*
 * Computes the zoom that fits a range and remembers the views before and after, so a caller can
 * tell whether the fitted view still stands.
 */
#include "widgets/ZoomToFit.h"

#include <algorithm>

std::pair<double, double> fitRangeToPixels (double start, double end, int pixels, double marginFraction)
{
    // The negated test also catches a NaN bound.
    if (!(end - start > 0.0) || pixels <= 0)
        return {0.0, 0.0};
    const double margin = std::max (marginFraction, 0.0) * (end - start);
    // Range 100 to 200 in 1100 pixels with margin 0.05: 1100 / 110 = 10 per unit, starting at 95.
    return {pixels / ((end - start) + 2.0 * margin), std::max (start - margin, 0.0)};
}

void ZoomToFitMemory::store (const Content& c, const View& previous, const View& fitted)
{
    // Written as negations so that a NaN counts as a difference.
    const bool same = previous.x == fitted.x && previous.y == fitted.y && previous.i == fitted.i && previous.j == fitted.j;
    valid = !same;
    content = c;
    previousView = previous;
    fittedView = fitted;
}

bool ZoomToFitMemory::matches (const Content& c, double viewX, double viewY) const
{
    return valid && content.id == c.id && content.flag == c.flag && content.start == c.start && content.end == c.end
           && content.a == c.a && content.b == c.b && viewX == fittedView.x && viewY == fittedView.y;
}
