#pragma once

// Comparing and normalising the harmony lane's two event lists.

#include "store/HarmonyEvents.h"

#include <vector>

namespace Virodad
{
// Same length and pairwise equal: beats and lengths within 0.0001, the rest exactly.
bool harmonyChordEventsEqual (const std::vector<HarmonyChordEvent>& a, const std::vector<HarmonyChordEvent>& b);
bool harmonyScaleEventsEqual (const std::vector<HarmonyScaleEvent>& a, const std::vector<HarmonyScaleEvent>& b);

// Chords shorter than 0.0001 beat dropped, fields brought into range, sorted by
// beat; a chord starting within 0.0001 beat of the previous one replaces it, an
// overlapping one is cut at the next start; ids made unique and at least 1.
std::vector<HarmonyChordEvent> normalizeHarmonyChordEvents (std::vector<HarmonyChordEvent> events);

// Fields brought into range, sorted by beat; an event starting within 0.0001
// beat of the previous one replaces it.
std::vector<HarmonyScaleEvent> normalizeHarmonyScaleEvents (std::vector<HarmonyScaleEvent> events);
} // namespace Virodad
