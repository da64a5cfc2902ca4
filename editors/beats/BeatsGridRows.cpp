/*
 * Edits whole rows of a step grid in place, keeping a row's on flags, velocities and pans
 * together. A row number outside the grid leaves the data unchanged.
 */
#include "editors/beats/BeatsGridRows.h"

#include <algorithm>

namespace BeatsGridRows
{
namespace
{
using Grid = TrackContent::BeatsStepData;

bool inside (int row) noexcept
{
    return row >= 0 && row < Grid::rowCount;
}

void copyRow (Grid& g, int to, int from)
{
    std::copy (std::begin (g.steps[from]), std::end (g.steps[from]), std::begin (g.steps[to]));
    std::copy (std::begin (g.velocity[from]), std::end (g.velocity[from]), std::begin (g.velocity[to]));
    std::copy (std::begin (g.pan[from]), std::end (g.pan[from]), std::begin (g.pan[to]));
}
} // namespace

void clearRow (Grid& g, int row)
{
    if (!inside (row))
        return;
    std::fill (std::begin (g.steps[row]), std::end (g.steps[row]), false);
    std::fill (std::begin (g.velocity[row]), std::end (g.velocity[row]), 1.0f);
    std::fill (std::begin (g.pan[row]), std::end (g.pan[row]), 0.0f);
}

void removeRow (Grid& g, int row)
{
    if (!inside (row))
        return;
    // Runs from the top down so that a row is read before it is overwritten. The last row has no
    // successor and would stay as a duplicate, so it is cleared after the loop.
    for (int r = row; r + 1 < Grid::rowCount; ++r)
        copyRow (g, r, r + 1);
    clearRow (g, Grid::rowCount - 1);
}

void moveRow (Grid& g, int from, int to)
{
    if (!inside (from) || !inside (to) || from == to)
        return;
    // Neighbour swaps carry the row along: from 1 to 3 swaps 1 with 2, then 2 with 3, so A B C
    // becomes B C A.
    const int step = to > from ? 1 : -1;
    for (int r = from; r != to; r += step)
        for (int j = 0; j < Grid::maxSteps; ++j)
        {
            std::swap (g.steps[r][j], g.steps[r + step][j]);
            std::swap (g.velocity[r][j], g.velocity[r + step][j]);
            std::swap (g.pan[r][j], g.pan[r + step][j]);
        }
}
} // namespace BeatsGridRows
