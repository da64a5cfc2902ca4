#pragma once

#include "Common/GainTaper.h"

// The mixer's fader scale: the program's gain taper with its top of travel at
// +6.02 dB on tracks (gain 2) and +3.52 dB on the master (gain 1.5).
// The track (master false) or master fader's scale.
Virodad::GainTaper makeFaderRange (bool master) noexcept;

// A linear gain in dB: -200 for silence, never below -200.
float gainToDb (float gain) noexcept;
