#pragma once

// A drum kit's named pattern written as a beats clip's three texts: one row
// per drum row (always 24), rows joined by "|"; a steps row is '1' or '0'
// per step, velocity and pan rows are numbers with 3 decimals joined by ",".
// Pure.

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace Virodad
{
struct DrumPattern
{
    struct Row
    {
        juce::String steps; // '1' = hit
        std::vector<float> velocities, pans;
    };
    juce::String name;
    int steps = 16;
    std::map<juce::String, Row> rows; // by drum name
};

struct BeatsPatternTexts
{
    juce::String grid, velocities, pans;
    int steps = 16;
};

// `drumRows`: the drums engine's rows by name, in row order.
BeatsPatternTexts makeBeatsPatternTexts (const DrumPattern& pattern, const juce::StringArray& drumRows);
} // namespace Virodad
