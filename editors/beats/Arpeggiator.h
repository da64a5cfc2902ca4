#pragma once

// Turns held notes into an arpeggio: the chosen notes (the selection, or all
// notes without one) are grouped into chords by their starts, and each chord
// is replaced by a run of notes on a step grid over its span, in a chosen
// order or after one of the 36 factory rhythm patterns. The other notes stay
// first in the result, in their order. Pure; any thread.

#include "editors/PianoRollNotes.h"

#include <juce_core/juce_core.h>

#include <set>
#include <vector>

namespace Virodad
{
struct ArpParams
{
    int pattern = 0;      // 0 "Up", 1 "Down", 2 "Up-Down", 3 "Down-Up", 4 "Random"; 0 with a factory pattern
    int rateIndex = 4;    // 0..7: "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/8T", "1/16T"
    int octaves = 1;      // 1..4
    float gate = 1.0f;    // 0.1..2, sounding share of a step
    int velocityMode = 0; // 0 "Flat", 1 "Accent 1st", 2 "Ramp Up", 3 "Ramp Down"
    int presetIndex = -1; // factory pattern, -1 none

    bool operator== (const ArpParams&) const = default;
};

// One step of a factory pattern: a rest, or a hit scaling the chord's mean
// velocity and the note length.
struct ArpStep
{
    bool on = false;
    float velocity = 0.0f;
    float length = 0.0f;
};

struct ArpPreset
{
    juce::String name;
    std::vector<ArpStep> steps;
    bool chordMode = false; // every step sounds the whole chord
    float gate = 1.0f;
    int rateId = 5; // the Rate list's item id, 1..8
};

// Steps per beat of a rate index (4 for any index outside the table).
double arpStepsPerBeat (int rateIndex) noexcept;
// The 36 factory patterns in their list order.
std::vector<ArpPreset> getFactoryArpPresets();
// The expanded pitches in the order of `pattern` ("Random" shuffles with seed 42).
std::vector<int> orderArpPitches (const std::vector<int>& expanded, int pattern);

PianoRollNoteList arpeggiateNotes (const PianoRollNoteList& notes, const std::set<int>& selected,
                                   const ArpParams& params);
} // namespace Virodad
