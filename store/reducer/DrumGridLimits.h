#pragma once

namespace VirodadStore
{
// A drum kit has this many lanes, numbered from 0.
constexpr int drumLaneCount = 24;

// Pattern lengths of a drum-step clip, in steps of a quarter beat.
constexpr int minPatternSteps = 4;
constexpr int maxPatternSteps = 64;
constexpr double beatsPerStep = 0.25;
} // namespace VirodadStore
