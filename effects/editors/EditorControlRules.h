#pragma once

// Which controls the limiter and "Aero" reverb editors show: pure rules
// their layouts ask. Message thread.

// The limiter's control set: 2 with the external sidechain on, else 0 for
// algorithm 1 and 1 for the others.
int limiterControlMode (bool externalSidechain, int algorithm) noexcept;
// A control of a mode group (-1: common to all modes) shows only in its
// mode, and nothing shows while the slot is bypassed.
bool limiterControlShown (int group, int mode, bool bypassed) noexcept;

// The "Aero" reverb's twelve parameter slots by algorithm mode 0..4: slot 5
// in modes 3 and 4, slot 7 in mode 0, slots 9 and 10 in mode 1, slot 11 in
// mode 2, the rest in every mode; none while bypassed.
bool reverb2SlotAvailable (int slot, int mode, bool bypassed) noexcept;
