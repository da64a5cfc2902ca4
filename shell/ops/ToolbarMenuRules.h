#pragma once

// The tuning menu's choices and the custom frequency's range. Pure.

namespace Virodad
{
// Items 1..4: 440, 432, 442, 444 Hz; anything else 0.
double tuningMenuFrequency (int itemId);
// Strictly between 20 Hz and 20 kHz.
bool isCustomTuningAccepted (double hz);
} // namespace Virodad
