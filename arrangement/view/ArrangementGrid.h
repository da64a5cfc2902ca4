#pragma once

#include "Common/MusicalTime.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// The arrangement's timeline arithmetic: grid ids and their beats, the
// adaptive grid, snapping and the zoom limits. Pure functions.
namespace Virodad::Arrangement
{
constexpr double maxPixelsPerBeat = 480.0;
constexpr double minFitFloor = 1.25;
constexpr double defaultPixelsPerBeat = 20.0;
constexpr int adaptiveGridId = 14;
constexpr double adaptiveGridBeats = -1.0;

// The length in beats of one bar of the song's signature (bar 0), at least 1:
// what "1/1" snaps to (3 beats in 6/8, not 6).
double oneBarBeats (const MeterMap& meters);
double oneBarBeats (int numerator, int denominator, const std::vector<MeterPoint>& points);
// Beats of a grid id (-1 Adaptive, 0 Off, 0 for an unknown id); barBeats is "1/1".
double snapDivisionToBeats (int id, double barBeats);
// The grid id of a beat value, or 0 when none matches within 1e-9.
int gridIdForBeats (double beats, double barBeats);
// Kept for tests: they read a grid id's menu text without the combo box.
juce::String gridLabel (int id);
// The ids in their menu order.
const std::vector<int>& gridMenuOrder();

double resolveAdaptiveGrid (double pixelsPerBeat, const MeterMap& meters, double barBeats);

// round(beat / grid) x grid (halves away from zero); unchanged without a grid.
double snapBeat (double beat, double grid);

// min(1.25, lanes width / content beats); 1.25 without a width.
double fitFloor (double lanesWidth, double contentBeats);
// max(64, largest lane end + 16) over lane ends above 0.
double contentBeatsFor (double largestLaneEnd);
double clampZoom (double pixelsPerBeat, double floor);

// The scroll that keeps the beat under the anchor in place across a zoom change.
int anchoredScroll (double anchorX, double oldScrollX, double oldPixelsPerBeat, double newPixelsPerBeat);

// amount clamped to -1..1, f = 1 + |amount| x strength; f for a positive amount, else 1 / f.
double zoomStepFactor (float amount, double strength);
double logProportion (double value, double minimum, double maximum);

// (pixels per beat, first beat) that show [start, end] with 5 % margins, or nothing.
struct BeatRangeZoom
{
    bool valid = false;
    double pixelsPerBeat = 0.0;
    double firstBeat = 0.0;
};
BeatRangeZoom zoomForBeatRange (double start, double end, double width, double floor);

// The wheel's delta: vertical when at least as large as horizontal, else the horizontal negated.
float wheelDelta (float deltaX, float deltaY);
} // namespace Virodad::Arrangement
