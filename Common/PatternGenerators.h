#pragma once

// The drummer and bassist pattern generators as the store calls them: state
// normalisers and note generators, pure functions on JSON values (no random
// numbers: a candidate note is written when its threshold is not above the
// state's "complexity"). Generated notes are a JSON array of objects with
// "note", "velocity", "start" and "duration", sorted by start, starts in
// beats from 0 of the clip's content. Any thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad::Generators
{
// The harmony as the bassist reads it, in timeline beats. The store converts
// its own events, resolving the chord and scale tables into pitch classes
// and intervals.
struct GeneratorScaleChange
{
    double beat = 0.0;
    int root = 0;                // 0..11
    std::vector<int> intervals;  // semitones above the root
};

struct GeneratorChord
{
    double beat = 0.0;
    double length = 0.0;
    int root = 0;                  // 0..11
    std::vector<int> pitchClasses; // the chord's tones
};

// One note as the generators collect it, before it becomes JSON.
struct GeneratedNote
{
    double start = 0.0; // beats from the clip's start
    int note = 0;
    int velocity = 1; // 1..127
    double duration = 0.0;
};

// New objects with every setting at its default, in the stored key order.
// Only tests call these; the program reaches the same defaults through normalise*State.
juce::var defaultDrummerState();
juce::var defaultBassistState();

// Every setting read with its default and clamped; other properties kept.
// Anything but an object gives the defaults. The result is a new object: a
// state object may be shared with earlier states (undo), so it is never
// changed in place.
juce::var normaliseDrummerState (const juce::var& state);
juce::var normaliseBassistState (const juce::var& state);

// General MIDI drum hits over lengthBeats, bar by bar; void when the state is
// not an object or the length is not above 0. context is void or an object
// whose "slots" holds up to 16 weights (0..1) of the other clips' notes per
// sixteenth of the bar, which move thresholds and velocities.
juce::var generateDrummerNotes (double lengthBeats, int numerator, int denominator, const juce::var& state,
                                const juce::var& context);

// A bass line over lengthBeats that follows the chords and scales at the
// clip's place on the timeline: clip position p lies at timeline beat
// p - contentStartOffset + clipStartBeat. keyRoot and scaleType (an index of
// Virodad::scaleIntervals) hold where no scale change does. Void when the
// state is not an object or the length is not above 0.
juce::var generateBassistNotes (double lengthBeats, int numerator, int denominator, int keyRoot, int scaleType,
                                const juce::var& state, const std::vector<GeneratorChord>& chords,
                                const std::vector<GeneratorScaleChange>& scaleChanges, double clipStartBeat,
                                double contentStartOffset);
} // namespace Virodad::Generators
