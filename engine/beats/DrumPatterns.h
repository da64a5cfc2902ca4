#pragma once

#include "engine/TrackContent.h"

#include <juce_core/juce_core.h>

#include <map>
#include <utility>
#include <vector>

// A kit's saved pattern: per drum name the step text ("1" a hit), and
// optionally comma-separated velocities and pans, applied to a clip by row name.
struct DrumPattern
{
    juce::String name;
    int length = 32;
    std::map<juce::String, juce::String> steps, velocities, pans;

    // The drum's velocity (0.05..1, default 1) or pan (-1..1, default 0) text
    // read into stepCount values: an entry that is empty or not made only of
    // "0123456789.-+eE" keeps the default, as does a drum without an entry.
    static std::vector<float> velocityValues (const DrumPattern& pattern, const juce::String& drumName, int stepCount);
    static std::vector<float> panValues (const DrumPattern& pattern, const juce::String& drumName, int stepCount);
};

namespace DrumPatterns
{
// Reads a "patterns.json" or "patterns_user.json" text into the list: appended,
// or with `replace` in place of the first pattern of the same name (ignoring
// case). A text that is not an object with a "patterns" array adds nothing.
// A pattern without a "name" takes `missingName`.
void readPatternText (const juce::String& text, std::vector<DrumPattern>& patterns, bool replace,
                      const juce::String& missingName = "Pattern");
// Writes the pattern into the grid for the rows named (row i takes the
// entries under names[i]): step count from the length clamped to 4..64,
// velocities 0.05..1 and pans -1..1, defaults 1 and 0.
void applyPattern (const DrumPattern& pattern, const juce::StringArray& rowNames, TrackContent::BeatsStepData& grid);

// The pattern object a save writes: "name", "length", "steps" for every row
// named, then "velocities" (default 1) and "pans" (default 0) for the rows
// whose hits differ from the default, each only when a row was written.
juce::var patternToVar (const juce::String& name, const juce::StringArray& rowNames,
                        const TrackContent::BeatsStepData& grid, int stepCount);
// A step value as a save writes it: 3 decimals, trailing zeros and point dropped.
juce::String formatStepValue (float value);

// Drum-name renames (old, new) in the order they are to run: one whose new
// name another gives up goes after it, so a name handed on moves every key;
// a cycle keeps the given order. Pairs of equal names are dropped.
using DrumRenames = std::vector<std::pair<juce::String, juce::String>>;
DrumRenames orderRenames (DrumRenames renames);
// A pattern file's text with its drum keys renamed in that order: a key moves
// when its map lacks the new name. Empty when the text is no pattern file.
juce::String renamePatternFileKeys (const juce::String& text, const DrumRenames& renames);

struct SaveResult
{
    bool saved = false;
    // Set when an existing file did not read as a pattern file: it was kept
    // beside the new one under this name instead of being overwritten.
    juce::File setAside;
};

// Puts the pattern into the user pattern file: in place of every pattern of
// that name (ignoring case), at the first one's place, else appended. The
// file is replaced whole in one atomic step. Message thread.
SaveResult savePattern (const juce::File& file, const juce::var& pattern);
} // namespace DrumPatterns
