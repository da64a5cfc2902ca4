/*
 * Works out how many times a clip plays its loop and how long each pass is.
 */
#include "engine/ClipLoop.h"

#include <algorithm>
#include <cmath>

ClipLoopSegments clipLoopSegments (double lengthBeats, double loopLengthBeats) noexcept
{
    // Written as a negated test so that a NaN length also plays once.
    if (!(loopLengthBeats >= 0.0625 && lengthBeats > loopLengthBeats + 1e-9))
        return {lengthBeats, 1};

    // Four beats over a 1.5 beat loop give 3 passes, the last one cut short; the small subtraction
    // stops a rounding error from adding another.
    const double repeats = std::ceil (lengthBeats / loopLengthBeats - 1e-9);
    return {loopLengthBeats, (int)std::clamp (repeats, 1.0, 4096.0)};
}

int loopRepeatCount (double lengthBeats, double loopLengthBeats) noexcept
{
    return clipLoopSegments (lengthBeats, loopLengthBeats).repeats;
}
