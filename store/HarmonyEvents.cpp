/*
 * Compares harmony lane events by value, with a tolerance on their times only.
 */
#include "store/HarmonyEvents.h"

#include "store/StateCompare.h"

namespace Virodad
{
using VirodadStore::nearlyEqual;

bool operator== (const HarmonyScaleEvent& a, const HarmonyScaleEvent& b)
{
    return nearlyEqual (a.beat, b.beat) && a.root == b.root && a.scaleId == b.scaleId;
}

bool operator== (const HarmonyChordEvent& a, const HarmonyChordEvent& b)
{
    // The id counts, so two chords that sound alike but carry different ids are unequal.
    return a.id == b.id && nearlyEqual (a.beat, b.beat) && nearlyEqual (a.length, b.length) && a.root == b.root &&
           a.qualityId == b.qualityId && a.bass == b.bass && a.inversion == b.inversion;
}
} // namespace Virodad
