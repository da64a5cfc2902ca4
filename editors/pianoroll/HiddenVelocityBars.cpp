/*
 * Walks the bars from the last painted to the first and remembers, per showing column, the height
 * of the tallest opaque bar met so far. Each bar is thus compared only with those painted after
 * it, in one pass.
 */
#include "editors/pianoroll/HiddenVelocityBars.h"

#include <algorithm>

namespace Virodad
{
std::vector<bool> findHiddenVelocityBars (const std::vector<VelocityBarSpan>& bars, int firstColumn, int endColumn)
{
    std::vector<bool> hidden (bars.size(), true);
    if (endColumn <= firstColumn)
        return hidden;
    // The tallest opaque bar painted after the one at hand, per column.
    std::vector<int> cover ((size_t)(endColumn - firstColumn), 0);
    for (size_t i = bars.size(); i-- > 0;)
    {
        const auto& bar = bars[i];
        const int from = std::max (bar.x, firstColumn), to = std::min (bar.x + bar.width, endColumn);
        if (bar.height <= 0 || from >= to)
            continue;
        for (int c = from; c < to; ++c)
        {
            auto& tallest = cover[(size_t)(c - firstColumn)];
            // Strictly less, so a later opaque bar of equal height hides this one.
            if (tallest < bar.height)
            {
                hidden[i] = false;
                // A translucent bar shows but covers nothing beneath it.
                if (bar.opaque)
                    tallest = bar.height;
            }
        }
    }
    return hidden;
}
} // namespace Virodad
