/*
 * Maps a stamp type to semitone intervals, from a fixed table or from the key at the clicked
 * pitch.
 */
#include "editors/pianoroll/harmony/ChordStamps.h"

namespace Virodad::Harmony
{
const std::vector<int>& chordStampIntervals (int type)
{
    // The type is the row index, so reordering changes what existing types draw. Rows end at 20,
    // just below the scale-stacked types.
    static const std::vector<std::vector<int>> shapes{
        {0},
        {0, 4, 7},        {0, 3, 7},        {0, 7},          {0, 4, 7, 9},     {0, 3, 7, 9},
        {0, 4, 7, 10},    {0, 4, 7, 11},    {0, 3, 7, 10},   {0, 3, 7, 11},    {0, 4, 7, 10, 14},
        {0, 4, 7, 11, 14}, {0, 3, 7, 10, 14}, {0, 5, 7},      {0, 2, 7},        {0, 4, 7, 14},
        {0, 3, 7, 14},    {0, 4, 8},        {0, 3, 6},       {0, 3, 6, 9},     {0, 3, 6, 10},
    };
    return type >= 0 && type < (int)shapes.size() ? shapes[(size_t)type] : shapes.front();
}

std::vector<int> stampIntervalsAt (int type, int rootPitch, const HarmonyContext& context)
{
    if (type >= 21 && type <= 23)
    {
        std::vector<int> stacked;
        // Types 21, 22 and 23 ask for 3, 4 and 5 notes.
        scaleStackIntervals (rootPitch, context, type - 18, stacked);
        return stacked;
    }
    return chordStampIntervals (type);
}
} // namespace Virodad::Harmony
