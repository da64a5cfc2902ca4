#pragma once

// How a clip repeats its loop: a loop of at least 1/16 beat in a clip longer
// than it (by more than 1e-9) repeats ceil(length / loop - 1e-9) times, at
// most 4096 and at least once; anything else plays once over its length.
struct ClipLoopSegments
{
    double segmentBeats = 0.0;
    int repeats = 1;
};

ClipLoopSegments clipLoopSegments (double lengthBeats, double loopLengthBeats) noexcept;

// The repeats alone, as the arrangement draws them.
int loopRepeatCount (double lengthBeats, double loopLengthBeats) noexcept;
