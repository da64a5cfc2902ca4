#pragma once

#include "Common/MusicalTime.h"
#include "store/HarmonyEvents.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A MIDI file's musical frame as the project's own records: tempo and meter
// points and the harmony lane's scale changes and chords. PPQ files only; an SMPTE file
// gives empty lists.
namespace Virodad
{
std::vector<TempoPoint> extractMidiTempoPoints (const juce::MidiFile& file);
std::vector<MeterPoint> extractMidiMeterPoints (const juce::MidiFile& file);
std::vector<HarmonyScaleEvent> extractMidiKeySignatures (const juce::MidiFile& file);
// Chord names written as text or marker events: the track and event kind
// whose names are most convincingly chords, with ids from 1 in beat order.
std::vector<HarmonyChordEvent> extractMidiChordEvents (const juce::MidiFile& file);
} // namespace Virodad
