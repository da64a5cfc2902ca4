#pragma once

// Cutting a drum-step clip's step rows to the steps between two beats.

#include "store/ContentState.h"

namespace VirodadStore
{
struct DrumStepRange
{
    int firstStep = 0;
    int stepCount = 4;        // 4..64
    double offsetBeats = 0.0; // where beat A lies after the first step
};

// Four steps per beat; at most stepLimit steps are read from the clip.
DrumStepRange drumStepRange (double fromBeat, double toBeat, int stepLimit);

// Keeps the range's steps of every grid, velocity and pan row, padding
// missing steps; sets beatsNumSteps and contentStartOffset.
void applyDrumStepRange (ContentState& content, const DrumStepRange& range);
} // namespace VirodadStore
