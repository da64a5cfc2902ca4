/*
 * Turns musical lengths into timeline steps and zoom values: bar length from the meter, grid steps
 * from ids or from the zoom, then snapping, fitting and scroll anchoring. No function changes
 * shared state, so a result depends on its arguments. A bar length from oneBarBeats is what the
 * grid functions take as barBeats, and the floor from fitFloor suits both clampZoom and
 * zoomForBeatRange.
 */
#include "arrangement/view/ArrangementGrid.h"
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "widgets/GridSnapComboBox.h"
#include "widgets/ZoomToFit.h"

#include <cmath>

namespace Virodad::Arrangement
{
double oneBarBeats (const MeterMap& meters)
{
    return std::max (1.0, meters.beatsPerBarAt (0));
}

double oneBarBeats (int numerator, int denominator, const std::vector<MeterPoint>& points)
{
    MeterMap meters;
    if (points.empty())
        meters.setSingleMeter (numerator, denominator);
    else
        meters.setPoints (points);
    return oneBarBeats (meters);
}

double snapDivisionToBeats (int id, double barBeats)
{
    // The snap box's table: one list of grid ids for every editor.
    return Virodad::snapDivisionToBeats (id, barBeats);
}

int gridIdForBeats (double beats, double barBeats)
{
    // The first match wins, so this order decides the id when two ids have the same length for the
    // given bar.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13, 12, 14})
        if (std::abs (snapDivisionToBeats (id, barBeats) - beats) <= 1e-9)
            return id;
    return 0;
}

juce::String gridLabel (int id)
{
    for (const auto& e : GridSnapComboBox::entries())
        if (e.id == id)
            return e.text;
    return {};
}

const std::vector<int>& gridMenuOrder()
{
    static const std::vector<int> order{1, 12, 13, 11, 10, 9, 6, 7, 5, 4, 3, 2, 14};
    return order;
}

double resolveAdaptiveGrid (double p, const MeterMap& meters, double barBeats)
{
    // The same beat unit and bar length the lanes draw their grid from.
    const auto units = TrackLaneComponent::meterGridUnits (meters, (int) std::lround (barBeats));
    const double u = units.beatUnit, bar = units.barLength;
    if (p > 0.0 && u > 0.0 && bar > 0.0)
    {
        // A beat wider than 15 px is split while the parts stay above 10 px. With a beat unit of 1
        // at 100 px per beat, 8 passes (80 < 100) and 16 fails, so the step is 1/8 beat.
        if (u * p > 15.0)
        {
            int c = 1;
            for (int k : {2, 4, 8, 16})
                if (k * 10.0 < u * p)
                    c = k;
            return u / c;
        }
        double c = 1.0;
        // Bars are doubled until a step spans 8 px: a 4-beat bar at 0.5 px per beat is 2 px wide,
        // so four bars, 16 beats, are used. The cap ends the loop at extremely small zooms.
        while (c < 1048576.0 && bar * p * c < 8.0)
            c *= 2.0;
        return c * bar;
    }
    if (bar > 0.0)
        return bar;
    return 4.0;
}

double snapBeat (double beat, double grid)
{
    return grid > 0.0 ? std::round (beat / grid) * grid : beat;
}

double fitFloor (double lanesWidth, double contentBeats)
{
    if (lanesWidth <= 0.0 || contentBeats <= 0.0)
        return minFitFloor;
    return std::min (minFitFloor, lanesWidth / contentBeats);
}

double contentBeatsFor (double largestLaneEnd)
{
    return largestLaneEnd > 0.0 ? std::max (64.0, largestLaneEnd + 16.0) : 64.0;
}

double clampZoom (double pixelsPerBeat, double floor)
{
    // The floor must not exceed maxPixelsPerBeat. Values from fitFloor are at most 1.25, so they
    // keep this.
    return juce::jlimit (floor, maxPixelsPerBeat, pixelsPerBeat);
}

int anchoredScroll (double anchorX, double oldScrollX, double oldPpb, double newPpb)
{
    if (oldPpb <= 0.0)
        return (int) std::max (0.0, oldScrollX);
    // With the anchor at 100, scroll 300 and 20 px per beat, beat 20 is held; at 40 px per beat it
    // lies at 800, so the scroll becomes 700. Near the song start the clamp to 0 wins and the beat
    // may shift.
    return (int) std::max (0.0, std::round ((anchorX + oldScrollX) / oldPpb * newPpb - anchorX));
}

double zoomStepFactor (float amount, double strength)
{
    const double a = juce::jlimit (-1.0f, 1.0f, amount);
    const double f = 1.0 + std::abs (a) * strength;
    // Dividing for negative amounts makes opposite steps cancel: strength 0.25 gives 1.25 and 0.8.
    // An amount of 0 gives 1.
    return a > 0.0 ? f : 1.0 / f;
}

double logProportion (double value, double minimum, double maximum)
{
    // Equal zoom ratios cover equal distances: 10 between 1 and 100 gives 0.5. The minimum must be
    // above 0 and below the maximum.
    return std::log (juce::jlimit (minimum, maximum, value) / minimum) / std::log (maximum / minimum);
}

BeatRangeZoom zoomForBeatRange (double start, double end, double width, double floor)
{
    // The editors' shared fit with its 5 % margin, then the arrangement's zoom limits.
    BeatRangeZoom z;
    const auto [scale, firstBeat] = fitRangeToPixels (start, end, (int) width, 0.05);
    // Written as a negation so that a NaN scale is rejected too.
    if (! (scale > 0.0))
        return z;
    z.valid = true;
    z.firstBeat = firstBeat;
    z.pixelsPerBeat = juce::jlimit (floor, maxPixelsPerBeat, scale);
    return z;
}

float wheelDelta (float deltaX, float deltaY)
{
    return std::abs (deltaY) >= std::abs (deltaX) ? deltaY : -deltaX;
}
} // namespace Virodad::Arrangement
