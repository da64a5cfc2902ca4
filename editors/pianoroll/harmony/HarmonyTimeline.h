#pragma once

// One harmony's chord and scale lists kept in normal form, the chord under a
// beat, the process-wide chord id counter and the overlay that writes new
// chords over a list. Message thread only (the counter is a plain integer).

#include "store/HarmonyLists.h"

#include <utility>
#include <vector>

namespace Virodad::Harmony
{
inline std::vector<HarmonyChordEvent> normalizeChordEvents (std::vector<HarmonyChordEvent> events)
{
    return normalizeHarmonyChordEvents (std::move (events));
}

inline std::vector<HarmonyScaleEvent> normalizeScaleEvents (std::vector<HarmonyScaleEvent> events)
{
    return normalizeHarmonyScaleEvents (std::move (events));
}

inline bool chordEventsEqual (const HarmonyChordEvent& a, const HarmonyChordEvent& b)
{
    return a == b;
}

// The chord covering the beat (its end excluded) in a sorted list, or null.
const HarmonyChordEvent* chordAtBeat (const std::vector<HarmonyChordEvent>& chords, double beat);

struct Timeline
{
    std::vector<HarmonyScaleEvent> scaleEvents;
    std::vector<HarmonyChordEvent> chordEvents;

    void setEvents (std::vector<HarmonyScaleEvent> scales, std::vector<HarmonyChordEvent> chords);
    const HarmonyChordEvent* chordAt (double beat) const { return chordAtBeat (chordEvents, beat); }
};

// The counter only rises; it lives for the process, across projects.
void noteChordEventIds (const std::vector<HarmonyChordEvent>& chords);
juce::int64 nextChordEventId();
// The id after `id`, held at the largest id there is (a project may store it):
// the normaliser then gives a repeated id the lowest free one.
juce::int64 chordIdAfter (juce::int64 id);

// New chords replace what they (and the extra cleared beat ranges) cover,
// splitting chords that reach across; the result is normalised and nextId
// moves past every id in it.
std::vector<HarmonyChordEvent> overlayChordEvents (std::vector<HarmonyChordEvent> existing,
                                                   std::vector<HarmonyChordEvent> added,
                                                   const std::vector<std::pair<double, double>>& clearedRanges,
                                                   juce::int64& nextId);
} // namespace Virodad::Harmony
