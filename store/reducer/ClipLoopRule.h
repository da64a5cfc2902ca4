#pragma once

namespace VirodadStore
{
// Shortest loop a clip keeps, in beats.
inline constexpr double shortestLoopBeats = 0.0625;

// A loop length survives only when it is long enough and the clip is longer
// than one loop; otherwise the clip does not loop (0).
inline double loopLengthKeptFor (double loopLengthBeats, double clipLengthBeats)
{
    return loopLengthBeats >= shortestLoopBeats && clipLengthBeats > loopLengthBeats + 1e-9 ? loopLengthBeats : 0.0;
}
} // namespace VirodadStore
