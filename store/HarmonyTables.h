#pragma once

// The program's musical vocabulary: the chord-quality and scale tables, note,
// chord, scale and Roman-numeral names, chord voicing and the exact naming of
// a chord from MIDI notes. Pure functions over tables built once and never
// changed; any thread.

#include "store/HarmonyEvents.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad::Harmony
{
struct ChordType
{
    juce::String id, name, symbol, numeralSuffix, category;
    std::vector<int> intervals; // semitones above the root; ninths are 14
    bool minorNumeral = false;
};

struct ScaleType
{
    juce::String id, name;
    int intervalSetIndex = 0; // into projectScaleIntervalSets(), also the project's scale-type number
};

const std::vector<ChordType>& chordTypes();
const std::vector<ScaleType>& scaleTypes();
const ChordType* findChordType (const juce::String& id);
const ScaleType* findScaleType (const juce::String& id);

// An id not in the table reads as a major triad, an unknown scale as major.
const std::vector<int>& chordIntervals (const juce::String& qualityId);
const std::vector<int>& scaleIntervals (const juce::String& scaleId);

int normalizePitchClass (int value) noexcept;
juce::String pitchClassName (int pitchClass, bool preferFlats);

// The chord's tones from the root up, each pitch class once, in interval order.
std::vector<int> chordPitchClasses (const HarmonyChordEvent& chord);
// The explicit bass, else the tone the inversion puts lowest.
int chordBassPitchClass (const HarmonyChordEvent& chord);
juce::String chordSymbol (const HarmonyChordEvent& chord, bool preferFlats);
juce::String chordLabelText (int root, const juce::String& qualityId, int bass);
juce::String scaleDisplayName (const HarmonyScaleEvent& scale, bool preferFlats);
// Empty for non-heptatonic scales, unknown ids and roots no degree explains.
juce::String romanNumeral (const HarmonyChordEvent& chord, const HarmonyScaleEvent& scale);

// Reads a symbol such as "F#m7/A"; the outputs are written only on success.
bool parseChordName (const juce::String& text, int& root, juce::String& qualityId, int& bass);

bool isPitchInScale (int pitch, const HarmonyScaleEvent& scale);
// The bass from octaveBase up, the other tones within the octave above it.
std::vector<int> chordVoicing (const HarmonyChordEvent& chord, int octaveBase);

// Exact naming: the first candidate root, lowest note first, whose intervals
// are one table row's pitch-class set.
bool identifyChord (const std::vector<int>& pitches, int& root, juce::String& qualityId, int* bass = nullptr);
juce::String matchChordQuality (const std::vector<int>& intervals);
} // namespace Virodad::Harmony
