#pragma once

// How far the timeline reaches. Every clip starts and ends on it, so beat
// positions stay finite and the arrangement at its deepest zoom still fits
// in pixel coordinates. Values from outside (files, commands, pastes) are
// held to it where they enter.

#include <algorithm>
#include <cmath>

namespace VirodadStore
{
// 2^20 beats: more than 145 hours at 120 BPM.
constexpr double maxTimelineBeats = 1048576.0;

// The shortest clip a command or a file places on the timeline.
constexpr double shortestClipBeats = 0.25;

// A position 0 .. the limit; not a number: 0.
inline double limitTimelineBeat (double beat)
{
    return beat >= 0.0 ? std::min (beat, maxTimelineBeats) : 0.0;
}

// A length of at least shortest that ends on the timeline; not a number: shortest.
inline double limitTimelineLength (double start, double length, double shortest)
{
    const double room = std::max (shortest, maxTimelineBeats - limitTimelineBeat (start));
    return length >= shortest ? std::min (length, room) : shortest;
}

// A start that keeps a clip of this length on the timeline.
inline double limitClipStart (double start, double length)
{
    return std::min (limitTimelineBeat (start), std::max (0.0, maxTimelineBeats - length));
}

// Whether a span given from outside lies on the timeline: both finite, and
// (a negative start or length counting as 0) its end within the limit.
inline bool spanFitsTimeline (double start, double length)
{
    return std::isfinite (start) && std::isfinite (length)
           && std::max (start, 0.0) + std::max (length, 0.0) <= maxTimelineBeats;
}
} // namespace VirodadStore
