#pragma once

// Which controls the "Aero" reverb editor shows: pure rules its layout
// asks. Message thread.

// The "Aero" reverb's twelve parameter slots by algorithm mode 0..4: slot 5
// in modes 3 and 4, slot 7 in mode 0, slots 9 and 10 in mode 1, slot 11 in
// mode 2, the rest in every mode; none while bypassed.
bool reverb2SlotAvailable (int slot, int mode, bool bypassed) noexcept;

// What a percentage p (0..100) of "Aero" slot `type` (0..11) writes in
// algorithm mode 0..4: up to two numbers, each into its own field of the
// state (which fields is the editor's slot table). `count` 0: nothing
// (a type above 11, or a type the mode has no value for).
struct Reverb2PercentValues
{
    int count = 0;
    float values[2]{};
};
Reverb2PercentValues reverb2ValuesFromPercent (int type, int mode, float percent) noexcept;
