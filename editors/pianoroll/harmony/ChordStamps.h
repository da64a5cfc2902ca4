#pragma once

// The chord shapes the piano roll draws with one click: fixed interval sets
// by stamp type, and the three scale-stacked types (21 triad, 22 seventh,
// 23 ninth) built from the key at the click. Any thread.

#include "editors/pianoroll/harmony/HarmonyGuides.h"

#include <vector>

namespace Virodad::Harmony
{
// {0} for type 0 and any unknown type.
const std::vector<int>& chordStampIntervals (int type);
// The intervals a click with this stamp adds above its pitch.
std::vector<int> stampIntervalsAt (int type, int rootPitch, const HarmonyContext& context);
} // namespace Virodad::Harmony
