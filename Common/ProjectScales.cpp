#include "Common/ProjectScales.h"

#include <algorithm>

namespace Virodad
{
const std::vector<std::vector<int>>& projectScaleIntervalSets()
{
    static const std::vector<std::vector<int>> sets{
        {0, 2, 4, 5, 7, 9, 11},                   // major
        {0, 2, 3, 5, 7, 8, 10},                   // natural minor
        {0, 2, 3, 5, 7, 8, 11},                   // harmonic minor
        {0, 2, 3, 5, 7, 9, 11},                   // melodic minor
        {0, 2, 4, 7, 9},                          // major pentatonic
        {0, 3, 5, 7, 10},                         // minor pentatonic
        {0, 3, 5, 6, 7, 10},                      // blues
        {0, 2, 3, 5, 7, 9, 10},                   // dorian
        {0, 1, 3, 5, 7, 8, 10},                   // phrygian
        {0, 2, 4, 6, 7, 9, 11},                   // lydian
        {0, 2, 4, 5, 7, 9, 10},                   // mixolydian
        {0, 1, 3, 5, 6, 8, 10},                   // locrian
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}; // chromatic
    return sets;
}

const std::vector<ScaleIntervalRow>& scaleIntervalTable()
{
    static const std::vector<ScaleIntervalRow> table = []
    {
        static const char* const names[] = {"Major",      "Natural Minor", "Harmonic Minor", "Melodic Minor", "Pentatonic Major",
                                            "Pentatonic Minor", "Blues",  "Dorian",         "Phrygian",      "Lydian",
                                            "Mixolydian", "Locrian",       "Chromatic"};
        std::vector<ScaleIntervalRow> rows;
        const auto& sets = projectScaleIntervalSets();
        for (size_t i = 0; i < sets.size(); ++i)
            rows.push_back ({names[i], &sets[i]});
        return rows;
    }();
    return table;
}

const std::vector<int>& scaleIntervals (int index)
{
    const auto& table = scaleIntervalTable();
    return *table[index >= 0 && index < (int)table.size() ? (size_t)index : 0].intervals;
}

bool isPitchInProjectScale (int pitch, int root, int scaleType)
{
    const auto& sets = projectScaleIntervalSets();
    const auto& set = scaleType >= 0 && scaleType < (int)sets.size() ? sets[(size_t)scaleType] : sets.front();
    const int degree = ((pitch - root) % 12 + 12) % 12;
    return std::binary_search (set.begin(), set.end(), degree);
}
} // namespace Virodad
