/*
 * Flattens a step grid into three parallel texts in one walk over the rows, so row and step
 * positions match between them.
 */
#include "engine/beats/BeatsGridText.h"

BeatsGridTexts beatsGridToText (const TrackContent::BeatsStepData& g, int velocityDecimals)
{
    // Clamped so that the loops below stay inside the grid's arrays; with 0 steps the row texts
    // are empty.
    const int n = juce::jlimit (0, TrackContent::BeatsStepData::maxSteps, g.numSteps);
    juce::StringArray cells, velocities, pans;
    for (int r = 0; r < TrackContent::BeatsStepData::rowCount; ++r)
    {
        juce::String row;
        juce::StringArray v, p;
        for (int i = 0; i < n; ++i)
        {
            row << (g.steps[r][i] ? "1" : "0");
            v.add (juce::String (g.velocity[r][i], velocityDecimals));
            p.add (juce::String (g.pan[r][i], 3));
        }
        cells.add (row);
        velocities.add (v.joinIntoString (","));
        pans.add (p.joinIntoString (","));
    }
    return {cells.joinIntoString ("|"), velocities.joinIntoString ("|"), pans.joinIntoString ("|")};
}
