/*
 * Starts from the wanted heights and removes the shortfall in passes, one per stage in rising
 * order, until it is gone or every stage is at its least.
 */
#include "instrumentpanels/common/ColumnFit.h"

#include <algorithm>

namespace Virodad::ColumnFit
{
std::vector<int> fit (const std::vector<Piece>& pieces, int available)
{
    std::vector<int> heights;
    heights.reserve (pieces.size());
    int total = 0, lastStage = 0;
    for (const auto& p : pieces)
    {
        heights.push_back (std::max (p.wanted, 0));
        total += heights.back();
        lastStage = std::max (lastStage, p.stage);
    }
    int shortfall = total - std::max (available, 0);
    for (int stage = 0; stage <= lastStage && shortfall > 0; ++stage)
    {
        int slack = 0;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].stage == stage)
                slack += std::max (0, heights[i] - pieces[i].least);
        if (slack <= 0)
            continue;
        const int cut = std::min (shortfall, slack);
        // Shared by each piece's slack; the rounding left over goes one pixel at a time from the top.
        int given = 0;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].stage == stage)
            {
                const int own = std::max (0, heights[i] - pieces[i].least);
                // Multiplies in 64 bits to avoid overflow, and rounds down so the shares never
                // exceed the cut: 14 px over slacks of 2, 4, 4, 4 and 12 gives 1, 2, 2, 2 and 6.
                const int share = (int) ((long long) cut * own / slack);
                heights[i] -= share;
                given += share;
            }
        // One pass is enough, as rounding loses less than a pixel per piece.
        for (size_t i = 0; i < pieces.size() && given < cut; ++i)
            if (pieces[i].stage == stage && heights[i] > pieces[i].least)
            {
                --heights[i];
                ++given;
            }
        shortfall -= given;
    }
    return heights;
}
} // namespace Virodad::ColumnFit
