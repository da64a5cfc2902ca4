#pragma once

#include "engine/TrackContent.h"

// The steps, velocities and pans of a beats clip's grid as the store keeps
// them: one text per row joined by "|", steps as "0"/"1", velocities and
// pans joined by ",", pans with three decimals, velocities with three unless
// asked otherwise (the engine's state capture keeps two). Any thread that
// owns the grid.
struct BeatsGridTexts
{
    juce::String steps, velocities, pans;
};
BeatsGridTexts beatsGridToText (const TrackContent::BeatsStepData& grid, int velocityDecimals = 3);
