/*
 * Cuts the text rows of a drum-step clip to a range of quarter-beat steps. drumStepRange turns two
 * beats into whole steps plus a leftover offset, and applyDrumStepRange applies that one range to
 * the grid, velocity and pan texts alike, so their steps stay aligned. Rows are separated by "|".
 */
#include "store/reducer/DrumStepRange.h"

#include <algorithm>
#include <cmath>

namespace VirodadStore
{
namespace
{
constexpr double stepsPerBeat = 4.0;
// Far beyond any real step index; keeps the conversions to int defined.
constexpr double stepIndexBound = 1.0e9;

int stepIndex (double steps)
{
    return (int)std::clamp (steps, -stepIndexBound, stepIndexBound);
}

juce::StringArray splitRows (const juce::String& text)
{
    return juce::StringArray::fromTokens (text, "|", {});
}

// One character per step.
juce::String cutGrid (const juce::String& grid, const DrumStepRange& range)
{
    if (grid.isEmpty())
        return grid;

    auto rows = splitRows (grid);

    // Steps past the end of a row are filled with "0", so each row ends up exactly stepCount
    // characters long.
    for (auto& row : rows)
        row = row.substring (range.firstStep, range.firstStep + range.stepCount).paddedRight ('0', range.stepCount);

    return rows.joinIntoString ("|");
}

// Values joined by ","; a missing or empty value takes the default text.
juce::String cutValues (const juce::String& text, const DrumStepRange& range, const juce::String& missing)
{
    if (text.isEmpty())
        return text;

    auto rows = splitRows (text);

    for (auto& row : rows)
    {
        const auto values = juce::StringArray::fromTokens (row, ",", {});
        juce::StringArray kept;

        for (int step = range.firstStep; step < range.firstStep + range.stepCount; ++step)
        {
            // Indexing a StringArray past its end gives an empty string, so a short row takes the
            // default for its missing steps.
            const auto& value = values[step];
            kept.add (value.isEmpty() ? missing : value);
        }

        row = kept.joinIntoString (",");
    }

    return rows.joinIntoString ("|");
}
} // namespace

DrumStepRange drumStepRange (double fromBeat, double toBeat, int stepLimit)
{
    DrumStepRange range;
    // The small tolerances keep a beat that lies on a step, give or take rounding, from reaching
    // into the neighbouring step.
    range.firstStep = stepIndex (std::floor (std::max (fromBeat, 0.0) * stepsPerBeat + 1e-6));
    const auto endStep = stepIndex (std::ceil (std::max (toBeat, fromBeat) * stepsPerBeat - 1e-6));
    // Beats 1.3 to 3.0 give first step 5 and end step 12, so 7 steps with an offset of 1.3 - 1.25
    // = 0.05.
    range.stepCount = std::clamp (std::min (endStep, stepLimit) - range.firstStep, 4, 64);
    range.offsetBeats = fromBeat - range.firstStep / stepsPerBeat;

    // Rounding, or a start before beat 0, can make this negative.
    if (range.offsetBeats < 1e-6)
        range.offsetBeats = 0.0;

    return range;
}

void applyDrumStepRange (ContentState& content, const DrumStepRange& range)
{
    content.beatsGridData = cutGrid (content.beatsGridData, range);
    content.beatsVelocityData = cutValues (content.beatsVelocityData, range, "1.000");
    content.beatsPanData = cutValues (content.beatsPanData, range, "0.000");
    content.beatsNumSteps = range.stepCount;
    content.contentStartOffset = range.offsetBeats;
}
} // namespace VirodadStore
