/*
 * Moves the two ends of a selection to the beat grid, to rising zero crossings or to slice
 * markers, as the input's mode asks. The grid branch works in beats on the timeline, the other two
 * in whole samples. A failed check, or a result whose ends meet or cross, returns the pair as it
 * was given. Nothing is kept between calls.
 */
#include "editors/sample/SelectionSnap.h"

#include "editors/sample/SampleHandleDrag.h"

#include <algorithm>
#include <cmath>

namespace Virodad::SelectionSnap
{
double gridStepBeats (double p, int beatsPerBar)
{
    const int n = beatsPerBar < 2 ? 1 : beatsPerBar;
    if (p <= 0.0)
        return n;
    if (p > 15.0)
    {
        if (p <= 20.0)
            return 1.0;
        if (p <= 40.0)
            return 0.5;
        if (p <= 80.0)
            return 0.25;
        if (p <= 160.0)
            return 0.125;
        return 0.0625;
    }
    // At 1 px per beat and 4 beats a bar, one bar is 4 px wide, so it doubles once to 8 px and the
    // step is 8 beats. The cap of 20 rounds ends the loop at tiny zooms.
    double bars = 1.0;
    for (int k = 0; k < 20 && n * p * bars < 8.0; ++k)
        bars *= 2.0;
    return n * bars;
}

int risingZeroCrossing (const float* x, int count, int p, int radius, int endMark)
{
    if (x == nullptr || count < 2)
        return p;
    const int q = std::clamp (p, 0, count - 1);
    for (int j = q; j > std::max (q - radius, 1); --j)
        if (x[j - 1] <= 0.0f && x[j] >= 0.0f)
            return j;
    if (endMark != count && q - radius <= 0)
        return 0; // a start near the beginning without a crossing behind it
    for (int i = q; i < std::min (q + radius, count - 1); ++i)
        if (x[i] <= 0.0f && x[i + 1] >= 0.0f)
            return i + 1;
    return endMark == count && q + radius >= count ? count : q;
}

std::pair<double, double> snap (const Input& in, double start, double end)
{
    if (!(start < end))
        return {start, end};
    if (in.mode == 2)
    {
        const double g = in.gridBeats, b = in.bpm / 60.0, o = in.originBeats, length = in.lengthSeconds;
        if (!(g > 0.0) || !(b > 0.0) || !(length > 0.0))
            return {start, end};
        const auto toGrid = [&] (double t)
        {
            // The origin goes in before rounding and comes out after it: at 120 bpm with g = 1 and
            // o = 0.5, 0.6 s is beat 1.7, rounds to 2 and becomes 0.75 s.
            const double snapped = (g * std::round ((t * b + o) / g) - o) / b;
            return snapped < 0.0 ? 0.0 : std::min (snapped, length);
        };
        // An end on the clip's own edge stays there, even off the grid.
        const double s = start > 0.0 ? toGrid (start) : start;
        const double e = end < length ? toGrid (end) : end;
        return s < e ? std::make_pair (s, e) : std::make_pair (start, end);
    }
    if (in.mode != 3 && in.mode != 4)
        return {start, end};
    if (in.samples == nullptr || in.sampleCount <= 0 || !(in.sampleRate > 0.0))
        return {start, end};
    if (in.mode == 4 && (in.markers == nullptr || in.markers->empty()))
        return {start, end};
    const int count = in.sampleCount;
    int s = (int) std::clamp<long long> (std::llround (start * in.sampleRate), 0, count);
    int e = (int) std::clamp<long long> (std::llround (end * in.sampleRate), 0, count);
    if (in.mode == 3)
    {
        if (s > 0)
            s = risingZeroCrossing (in.samples, count, s, 512, -1);
        if (e < count)
            e = risingZeroCrossing (in.samples, count, e, 512, count);
    }
    else
    {
        s = nearestMarker (s, count, *in.markers);
        e = nearestMarker (e, count, *in.markers);
    }
    if (!(s < e))
        return {start, end};
    return {s / in.sampleRate, e / in.sampleRate};
}
} // namespace Virodad::SelectionSnap
