#pragma once

// The piano roll's quantize options (grid value, what moves, strength, swing),
// their grid sizes and labels, the per-note arithmetic and their form in the
// settings file ("PianoRollQuantize"). Pure functions; any thread.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace Virodad
{
struct QuantizeSettings
{
    int value = 0;      // grid value id; 0 follows the roll's snap
    int target = 0;     // 0 starts (keep lengths), 1 starts and ends, 2 ends only, 3 lengths only
    int strength = 100; // percent, 1..100
    int swing = 50;     // percent, 50 straight .. 75

    bool isDefault() const noexcept { return value == 0 && target == 0 && strength == 100 && swing == 50; }
    bool operator== (const QuantizeSettings&) const = default;
};

namespace Quantize
{
struct GridPreset
{
    int id;
    const char* label;
};
// The snap presets in menu order, "Off" first.
const std::vector<GridPreset>& gridPresets();
// Beats of a grid value id; a bar counts beatsPerBar (1 when below 2).
double gridBeats (int id, int beatsPerBar);
juce::String gridValueLabel (int id);
juce::String swingLabel (int swing);
juce::String targetText (int target);

QuantizeSettings sanitize (QuantizeSettings settings);
// The new start and end of one note on grid g.
std::pair<double, double> quantizeNoteRange (double start, double end, double grid, QuantizeSettings settings);

QuantizeSettings readQuantizeSettings (const juce::XmlElement* settingsRoot);
void writeQuantizeSettings (juce::XmlElement& settingsRoot, const QuantizeSettings& settings);
} // namespace Quantize
} // namespace Virodad
