#pragma once

#include <cstdint>

namespace Virodad
{
// Beats per cycle of a tempo-synced rate, by the division code the rate
// controls store: 1 -> 16, 2 -> 8, 3 and 4 -> 4, 8 -> 2, 32 -> 0.5,
// 64 -> 0.25, 128 -> 0.125, -1 -> 32, -2 -> 64, -3 -> 128, -4 -> 256,
// anything else one beat.
float syncDivisionBeats (std::int32_t divisionCode) noexcept;

// Whether a rate control may store the code (the codes listed above and 16).
bool isValidSyncDivision (std::int32_t divisionCode) noexcept;

// The LFO rate of a synced effect: (tempo / 60) / beats per cycle, worked
// out in single precision as the effects' own rates are.
double tempoSyncRateHz (std::int32_t divisionCode, float bpm) noexcept;

// How the LFO effects read a stored code: 3 as 4, anything invalid as 8.
std::int32_t readableSyncDivision (std::int32_t divisionCode) noexcept;
} // namespace Virodad
