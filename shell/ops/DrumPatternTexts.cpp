/*
 * Writes a pattern as three parallel texts, walking a fixed number of rows and the same number of
 * steps in each, so that a position means the same step in all three.
 */
#include "shell/ops/DrumPatternTexts.h"

namespace Virodad
{
BeatsPatternTexts makeBeatsPatternTexts (const DrumPattern& pattern, const juce::StringArray& drumRows)
{
    constexpr int rowCount = 24;
    BeatsPatternTexts out;
    // A pattern of 2 steps is written as 4 and one of 100 as 64; the loops below use this clamped
    // count.
    out.steps = juce::jlimit (4, 64, pattern.steps);
    juce::StringArray grid, velocities, pans;
    for (int r = 0; r < rowCount; ++r)
    {
        // Stays null when the engine has fewer rows or the pattern lacks this drum; the row is
        // then written as rests.
        const DrumPattern::Row* row = nullptr;
        if (r < drumRows.size())
            if (const auto found = pattern.rows.find (drumRows[r]); found != pattern.rows.end())
                row = &found->second;
        juce::String steps;
        juce::StringArray v, p;
        for (int s = 0; s < out.steps; ++s)
        {
            // A shorter steps text ends in rests.
            const bool hit = row != nullptr && s < row->steps.length() && row->steps[s] == '1';
            steps << (hit ? "1" : "0");
            // Rests and hits without a stored value get velocity 1 and pan 0. With 4 steps, "101"
            // and the single velocity 0.5 give "1010" and "0.500,1.000,1.000,1.000".
            const float velocity = hit && (size_t)s < row->velocities.size() ? row->velocities[(size_t)s] : 1.0f;
            const float pan = hit && (size_t)s < row->pans.size() ? row->pans[(size_t)s] : 0.0f;
            v.add (juce::String (velocity, 3));
            p.add (juce::String (pan, 3));
        }
        grid.add (steps);
        velocities.add (v.joinIntoString (","));
        pans.add (p.joinIntoString (","));
    }
    out.grid = grid.joinIntoString ("|");
    out.velocities = velocities.joinIntoString ("|");
    out.pans = pans.joinIntoString ("|");
    return out;
}
} // namespace Virodad
