// A kit's pattern files ("patterns.json", "patterns_user.json"): the bytes
// read as one, each pattern applied to a grid stays within the grid's
// limits, and a pattern saved from that grid and read back lights the same
// cells with the same values (to the three decimals a save writes).

#include "fuzz/FuzzInput.h"

#include "engine/beats/DrumPatterns.h"

#include <cmath>

namespace
{
using Grid = TrackContent::BeatsStepData;

bool sameCells (const Grid& a, const Grid& b, int rows)
{
    if (a.numSteps != b.numSteps)
        return false;
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < a.numSteps; ++j)
            if (a.steps[r][j] != b.steps[r][j]
                || (a.steps[r][j]
                    && (std::abs (a.velocity[r][j] - b.velocity[r][j]) > 0.0006f
                        || std::abs (a.pan[r][j] - b.pan[r][j]) > 0.0006f)))
                return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = VirodadFuzz::textFromBytes (data, size);
    std::vector<DrumPattern> patterns;
    DrumPatterns::readPatternText (text, patterns, false);
    DrumPatterns::readPatternText (text, patterns, true);

    for (const auto& pattern : patterns)
    {
        // The rows a kit of these drums would have, in the pattern's order.
        juce::StringArray rows;
        for (const auto& [name, steps] : pattern.steps)
            if (rows.size() < Grid::rowCount && !rows.contains (name))
                rows.add (name);

        auto grid = std::make_unique<Grid>();
        DrumPatterns::applyPattern (pattern, rows, *grid);
        VirodadFuzz::check (grid->numSteps >= 4 && grid->numSteps <= Grid::maxSteps, "a pattern has 4..64 steps");
        for (int r = 0; r < Grid::rowCount; ++r)
            for (int j = 0; j < Grid::maxSteps; ++j)
                VirodadFuzz::check (std::isfinite (grid->velocity[r][j]) && grid->velocity[r][j] >= 0.0f
                                        && grid->velocity[r][j] <= 1.0f && std::isfinite (grid->pan[r][j])
                                        && grid->pan[r][j] >= -1.0f && grid->pan[r][j] <= 1.0f,
                                    "velocities and pans stay in range");

        juce::Array<juce::var> saved{DrumPatterns::patternToVar (pattern.name, rows, *grid, grid->numSteps)};
        auto* file = new juce::DynamicObject();
        file->setProperty ("patterns", saved);
        std::vector<DrumPattern> again;
        DrumPatterns::readPatternText (juce::JSON::toString (juce::var (file)), again, false);
        VirodadFuzz::check (again.size() == 1, "a saved pattern reads back");
        auto back = std::make_unique<Grid>();
        DrumPatterns::applyPattern (again[0], rows, *back);
        VirodadFuzz::check (sameCells (*grid, *back, rows.size()), "a saved pattern lights the same cells");
    }
    return 0;
}
