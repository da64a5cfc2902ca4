#pragma once

// The piano roll's quantize options (grid value, what moves, strength, swing),
// their grid sizes and labels and the per-note arithmetic (the record and its
// settings-file form are in Common). Pure functions; any thread.

#include "Common/QuantizeSettings.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace Virodad
{
namespace Quantize
{
struct GridPreset
{
    int id;
    const char* label;
};
// The snap presets in menu order, "Off" first.
const std::vector<GridPreset>& gridPresets();
juce::String gridValueLabel (int id);
juce::String swingLabel (int swing);
juce::String targetText (int target);

QuantizeSettings sanitize (QuantizeSettings settings);
// The new start and end of one note on grid g.
std::pair<double, double> quantizeNoteRange (double start, double end, double grid, QuantizeSettings settings);
} // namespace Quantize
} // namespace Virodad
