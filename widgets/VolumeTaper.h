#pragma once

// The fader law of the vertical dB slider: the top fifth of the travel covers
// 0 dB to the maximum, the lower four fifths follow a fixed curve down to the
// minimum. Single precision, as the slider computes it.
namespace Virodad::VolumeTaper
{
constexpr float skewPoint = 0.8f; // position of 0 dB when the maximum is above 0

float positionToDb (float position, float minDb, float maxDb);
float dbToPosition (float db, float minDb, float maxDb);
} // namespace Virodad::VolumeTaper
