#pragma once

// The drummer and bassist pattern generators as the store calls them: settings
// sanitisers and note generators, pure functions on JSON values. Generated
// notes are a JSON array of objects with "note", "start", "duration" and
// "velocity", starts in beats from 0 of the clip's content.

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad
{
// The harmony as the bassist reads it, in timeline beats (the store converts
// its own event lists into these).
struct GeneratorScaleChange
{
    double beat = 0.0;
    int root = 0;
    juce::String scaleId;
};

struct GeneratorChord
{
    double beat = 0.0;
    double length = 0.0;
    int root = 0;
    juce::String qualityId;
    int bass = -1; // -1: none
    int inversion = 0;
};

// A new settings object holding every drummer setting in range; properties of
// other names are kept. Anything but an object gives the defaults. Never fails.
juce::var sanitizeDrummerSettings (const juce::var& settings);

// The same for the bassist's settings.
juce::var sanitizeBassistSettings (const juce::var& settings);

// A drum pattern over spanBeats. rhythmContext is void or an object whose
// "slots" holds 16 accent weights (0..1) for the steps of a bar.
juce::var generateDrummerNotes (double spanBeats, int beatsPerBar, int beatUnit, const juce::var& settings,
                                const juce::var& rhythmContext);

// A bass line over spanBeats that follows the harmony at the clip's place on
// the timeline: content time t lies at clipStartBeat - contentStartOffset + t.
juce::var generateBassistNotes (double spanBeats, int beatsPerBar, int beatUnit, int scaleRoot, int scaleType,
                                const juce::var& settings, const std::vector<GeneratorScaleChange>& scaleChanges,
                                const std::vector<GeneratorChord>& chords, double clipStartBeat,
                                double contentStartOffset);
} // namespace Virodad
