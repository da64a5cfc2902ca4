/*
 * Moves one note's start and end towards a grid whose odd points swing can push late, and supplies
 * the menu labels for these options. quantizeNoteRange() turns the percentages into a swing offset
 * and a blend factor, picks grid points with the helpers in the unnamed namespace, then blends
 * between old and new positions. Apart from the constant preset table nothing is stored, so a
 * result depends only on the arguments.
 */
#include "editors/pianoroll/QuantizeSettings.h"

#include "widgets/GridSnapComboBox.h"

#include <cmath>
#include <limits>

namespace Virodad::Quantize
{
namespace
{
// Grid point i of a swung grid: odd points are pushed later by the swing offset.
double gridPoint (int i, double grid, double offset)
{
    return i * grid + ((i & 1) != 0 ? offset : 0.0);
}

// Swung points are unevenly spaced, so the neighbours of t are compared instead of rounding. With
// grid 1 and offset 0.5 the points are 0, 1.5, 2, 3.5: t = 1.75 is 0.25 from both 1.5 and 2 and
// gives 2. Negative indices are skipped, so a t well below zero gives 0.
double swingSnap (double t, double grid, double offset)
{
    if (offset == 0.0)
        return std::round (t / grid) * grid;
    const auto f = (int)std::floor (t / grid);
    double best = 0.0, bestDistance = std::numeric_limits<double>::max();
    for (int i = f - 1; i <= f + 2; ++i)
    {
        if (i < 0)
            continue;
        const auto p = gridPoint (i, grid, offset);
        const auto d = std::abs (p - t);
        if (d <= bestDistance) // the later one wins a tie
        {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

// Finds the first swung point past t. The 1e-9 margin keeps rounding from returning the point t
// already sits on: with grid 1 and offset 0.5, t = 2 gives 3.5.
double nextSwingGridPoint (double t, double grid, double offset)
{
    const auto first = std::max ((int)std::floor (t / grid) - 1, 0);
    for (int i = first; i <= first + 4; ++i)
        if (gridPoint (i, grid, offset) > t + 1e-9)
            return gridPoint (i, grid, offset);
    return t + grid;
}
} // namespace

const std::vector<GridPreset>& gridPresets()
{
    static const std::vector<GridPreset> presets{
        {1, "Off"},   {12, "1/1"},  {13, "1/2"},   {11, "1/4"}, {10, "1/8"},  {9, "1/8T"},
        {6, "1/16"},  {7, "1/16T"}, {5, "1/32"},   {4, "1/32T"}, {3, "1/64"}, {2, "1/64T"},
    };
    return presets;
}

juce::String gridValueLabel (int id)
{
    for (const auto& p : gridPresets())
        if (p.id != 1 && p.id == id)
            return p.label;
    return "Off";
}

juce::String swingLabel (int swing)
{
    return swing <= 50 ? juce::String ("Off") : juce::String (swing) + "%";
}

juce::String targetText (int target)
{
    switch (target)
    {
        case 0: return "Note starts (keep lengths)";
        case 1: return "Note starts and ends";
        case 2: return "Note ends only";
        case 3: return "Note lengths only";
        default: return {};
    }
}

QuantizeSettings sanitize (QuantizeSettings s)
{
    s.strength = juce::jlimit (1, 100, s.strength);
    s.swing = juce::jlimit (50, 75, s.swing);
    if (s.target < 0 || s.target > 3)
        s.target = 0;
    // 0 passes unchecked; another value without a positive length in beats falls back to 0.
    if (s.value != 0 && snapDivisionToBeats (s.value, 4.0) <= 0.0)
        s.value = 0;
    return s;
}

std::pair<double, double> quantizeNoteRange (double start, double end, double g, QuantizeSettings s)
{
    if (!(g > 0.0))
        return {start, end};
    s.strength = juce::jlimit (1, 100, s.strength);
    s.swing = juce::jlimit (50, 75, s.swing);
    if (s.target < 0 || s.target > 3)
        s.target = 0;
    const auto k = s.strength / 100.0;
    // Swing 50 gives no offset and 75 gives half a step, so at g = 0.5 a swing of 75 delays odd
    // points by 0.25.
    const auto offset = (2.0 * s.swing / 100.0 - 1.0) * g;
    const bool partial = s.strength < 100;
    double newStart = start, newEnd = end;

    switch (s.target)
    {
        case 0:
        {
            auto q = swingSnap (start, g, offset);
            if (partial)
                q = start + (q - start) * k;
            newStart = std::max (q, 0.0);
            // Measured from the clamped start, so a note stopped at zero still keeps its length.
            newEnd = newStart + (end - start);
            break;
        }
        case 1:
        {
            auto q = std::max (swingSnap (start, g, offset), 0.0);
            auto e = swingSnap (end, g, offset);
            // A short note can snap both ends to one point. With g = 1 and no swing, 0.9 to 1.2
            // gives 1 and 1, so the end moves on to 2. This precedes the strength blend, which at
            // 50 then yields 0.95 to 1.6.
            if (e <= q + 1e-9)
                e = nextSwingGridPoint (q, g, offset);
            if (partial)
            {
                q = start + (q - start) * k;
                e = end + (e - end) * k;
            }
            newStart = std::max (q, 0.0);
            newEnd = e;
            break;
        }
        case 2:
        {
            auto e = swingSnap (end, g, offset);
            if (e <= start + 1e-9)
                e = nextSwingGridPoint (start, g, offset);
            if (partial)
                e = end + (e - end) * k;
            newEnd = e;
            break;
        }
        default:
        {
            const auto length = end - start;
            // Swing plays no part in lengths, and the target is at least one step: length 0.3 on g
            // = 1 becomes 1, or 0.65 at strength 50.
            auto q = std::round (length / g) * g;
            if (q < g - 1e-9)
                q = g;
            if (partial)
                q = length + (q - length) * k;
            newEnd = start + q;
            break;
        }
    }
    // Catches input without a positive length, such as a note from 1 to 1 with target 0, and gives
    // it one grid step.
    if (!(newEnd > newStart))
        newEnd = newStart + g;
    return {newStart, newEnd};
}
} // namespace Virodad::Quantize
