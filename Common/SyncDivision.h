#pragma once

#include <cstdint>

namespace Virodad
{
// Beats per cycle of a tempo-synced rate, by the division code the rate
// controls store: 1 -> 16, 2 -> 8, 3 and 4 -> 4, 8 -> 2, 32 -> 0.5,
// 64 -> 0.25, 128 -> 0.125, -1 -> 32, -2 -> 64, -3 -> 128, -4 -> 256,
// anything else one beat.
float syncDivisionBeats (std::int32_t divisionCode) noexcept;
} // namespace Virodad
