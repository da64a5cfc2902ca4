#pragma once

#include "interchange/midi/MidiTrackAnalysis.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

// A MIDI file (or chosen tracks and channels of it) as one note clip in
// beats, with the lyrics of karaoke files joined into one text.
namespace Virodad
{
struct MidiNoteClip
{
    juce::MidiMessageSequence sequence; // note-ons and note-offs only, in beats, linked
    juce::String lyrics;
    double lengthBeats = 4.0; // whole 4-beat bars, at least one
};

struct MidiTextEvent
{
    double tick = 0.0;
    juce::int32 trackIndex = 0;
    juce::int32 eventIndex = 0;
    juce::String text;
};

// SMPTE files are timed through beatsPerSecond; PPQ files by their own ticks.
MidiNoteClip convertMidiFileToNoteContent (juce::MidiFile file, double beatsPerSecond);
MidiNoteClip convertMidiTracksToNoteContent (const juce::MidiFile& file, double beatsPerSecond,
                                             const std::vector<MidiTrackInfo>& selection);
MidiNoteClip convertMidiFileWithLyrics (const juce::MidiFile& file, double beatsPerSecond);
juce::String extractMidiLyricsText (const juce::MidiFile& file);

std::vector<MidiTextEvent> collectMidiTextEvents (const juce::MidiFile& file, juce::int32 metaType);
std::vector<MidiTextEvent> collectTrackTextEvents (const juce::MidiFile& file, juce::int32 metaType, int trackIndex);
juce::String buildLyricsText (const std::vector<MidiTextEvent>& events);
// The cleaned syllable and whether it ends a word.
std::pair<juce::String, bool> cleanLyricSyllable (const juce::String& text);
} // namespace Virodad
