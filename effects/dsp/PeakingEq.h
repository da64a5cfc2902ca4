#pragma once

#include <array>

// The cookbook peaking filter as b0, b1, b2, a1, a2 (normalised by a0).
// A gain within 0.01 dB of 0, a q of 0 or less, or a frequency or rate that
// gives no valid design returns the identity (1, 0, 0, 0, 0).
std::array<float, 5> makePeakingEqCoefficients (double sampleRate, float frequency, float gainDb, float q) noexcept;
