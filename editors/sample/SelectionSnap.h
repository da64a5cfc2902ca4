#pragma once

// Where a released selection drag's ends go, by snap mode: the beat grid,
// rising zero crossings or slice markers. Pure, any thread.

#include <utility>
#include <vector>

namespace Virodad::SelectionSnap
{
// The grid step in beats for a zoom of pixelsPerBeat: finer as beats get
// wider, whole bars (doubled until 8 px apart) when a beat is 15 px or less.
double gridStepBeats (double pixelsPerBeat, int beatsPerBar);

// The rising zero crossing nearest behind p within radius samples (channel
// data x of count samples), else ahead; a start near the beginning without
// one goes to 0, an end (endMark == count) near the end to count; else p.
int risingZeroCrossing (const float* x, int count, int p, int radius, int endMark);

struct Input
{
    int mode = 1; // 1 off, 2 grid, 3 zero crossing, 4 markers
    const float* samples = nullptr; // channel 0
    int sampleCount = 0;
    double sampleRate = 0.0, lengthSeconds = 0.0;
    double bpm = 120.0, gridBeats = 0.0;
    double originBeats = 0.0; // the clip's timeline start less its source offset
    const std::vector<int>* markers = nullptr;
};

// The snapped pair, or the pair given when snapping would not leave start < end.
std::pair<double, double> snap (const Input& in, double start, double end);
} // namespace Virodad::SelectionSnap
