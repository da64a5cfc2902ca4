#pragma once

#include <cstdint>
#include <utility>

// The zoom-to-fit toggle of the arrangement, piano roll and sample editor:
// the fitting arithmetic and the memory of whether the view is still the
// fitted one and what to go back to.

// (pixels per unit, first visible unit); both 0 for an empty range or width.
std::pair<double, double> fitRangeToPixels (double start, double end, int pixels, double marginFraction);

struct ZoomToFitMemory
{
    struct Content
    {
        std::int64_t id = 0;
        bool flag = false;
        double start = 0.0, end = 0.0;
        int a = 0, b = 0;
    };
    struct View
    {
        double x = 0.0, y = 0.0;
        int i = 0, j = 0;
    };

    // Valid only when the fit changed the view.
    void store (const Content& content, const View& previous, const View& fitted);
    bool matches (const Content& content, double viewX, double viewY) const;
    void forget() { valid = false; }

    bool valid = false;
    Content content;
    View previousView, fittedView;
};
