#pragma once

#include "engine/TrackContent.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// A kit's saved pattern: per drum name the step text ("1" a hit), and
// optionally comma-separated velocities and pans, applied to a clip by row name.
struct DrumPattern
{
    juce::String name;
    int length = 32;
    std::map<juce::String, juce::String> steps, velocities, pans;
};

namespace DrumPatterns
{
// Reads a "patterns.json" or "patterns_user.json" text into the list: appended,
// or with `replace` in place of the first pattern of the same name (ignoring
// case). A text that is not an object with a "patterns" array adds nothing.
void readPatternText (const juce::String& text, std::vector<DrumPattern>& patterns, bool replace);
// The kit folder's "patterns.json", then its "patterns_user.json" replacing by name.
std::vector<DrumPattern> readKitPatterns (const juce::File& kitFolder);
// Writes the pattern into the grid for the rows named (row i takes the
// entries under names[i]): step count from the length clamped to 4..64,
// velocities 0.05..1 and pans -1..1, defaults 1 and 0.
void applyPattern (const DrumPattern& pattern, const juce::StringArray& rowNames, TrackContent::BeatsStepData& grid);
} // namespace DrumPatterns
