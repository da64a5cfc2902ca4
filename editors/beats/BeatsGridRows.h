#pragma once

#include "engine/TrackContent.h"

// Whole-row edits of a beats clip's grid that follow the drum rows: done by
// the editor inside the track's modify guard.
namespace BeatsGridRows
{
// Every cell of the row off, velocity 1, pan 0.
void clearRow (TrackContent::BeatsStepData& grid, int row);
// The rows after `row` move up by one; the last row is cleared.
void removeRow (TrackContent::BeatsStepData& grid, int row);
// The row at `from` goes to `to`; the rows between shift by one.
void moveRow (TrackContent::BeatsStepData& grid, int from, int to);
} // namespace BeatsGridRows
