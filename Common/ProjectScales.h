#pragma once

#include <vector>

namespace Virodad
{
// The 13 scale interval sets, indexed by the project's scale-type number:
// semitones above the root, ascending (0 major, 1 natural minor, ... 12
// chromatic). Built once, never changed; any thread.
const std::vector<std::vector<int>>& projectScaleIntervalSets();

// The same sets with their display names ("Major" ... "Chromatic"), and one row's
// intervals; an index outside the table gives row 0.
struct ScaleIntervalRow
{
    const char* name;
    const std::vector<int>* intervals;
};
const std::vector<ScaleIntervalRow>& scaleIntervalTable();
const std::vector<int>& scaleIntervals (int index);

// True when the pitch lies in the scale of that type on that root; a type
// outside the list reads as major.
bool isPitchInProjectScale (int pitch, int root, int scaleType);
} // namespace Virodad
