#pragma once

// Small processing routines several effects, their editors and the gain
// controls share: the 3D panner's motion paths, the Delay's tap time, the
// Aero reverb's loop feedback, the limiter's soft ceiling, the
// filter-design code of a band type and the turntable's wrap test. Pure
// functions (the wrap test keeps its caller's state); any thread, no allocation.

#include <cstdint>

namespace Virodad
{
struct Pan3DPositions
{
    float lx, ly, lz, rx, ry, rz; // source A (left input), source B (right input)
};

// Where the two sources are at phase theta along motion path `mode` (0..8,
// others are the orbit); lz and rz stay unless the path sets the heights.
Pan3DPositions pan3dMotionPositions (int mode, float theta, float lz, float rz) noexcept;

// The Delay's tap delay in samples: the time, or with tempo sync 4, 2, 1,
// 1/2, 1/4 or 1/8 beats (division 0..5); at least 1 ms, at most what the
// buffer holds less 4 samples.
double delayTimeSamples (double sampleRate, double timeMs, bool tempoSync, double tempoBpm, int divisionIndex,
                         int bufferLength) noexcept;

// The Aero reverb's loop gain for a decay and a size, 0.45..0.985.
float aeroReverbFeedback (float decay, float size) noexcept;

// The limiter display's transfer curve: unchanged up to 0.8, then a tanh knee towards 1.
float limiterSoftCeiling (float x) noexcept;

// The biquad designer's type code of a band type (1..7; others 9).
int filterDesignTypeCode (int bandType) noexcept;

// Whether the platter crossed the back of the circle since the last call.
struct TurntableWrapState
{
    float previousAngle = 0.0f;
    int previousSign = 1;
};
bool scratchAngleWrapped (TurntableWrapState& state, float angle) noexcept;
} // namespace Virodad
