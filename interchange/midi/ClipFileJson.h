#pragma once

#include "interchange/midi/MidiClipFile.h"
#include "store/AppState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <optional>
#include <vector>

// Clip files (".kelvclip"): one notes or beats clip as a JSON object, its
// reader for files from outside, the conversion of a notes clip into a
// drum-step clip, and the MIDI files written from clips. Pure functions
// except the file writes; message thread.
namespace Virodad
{
// "beats" for a beats clip, "notes" for any other kind.
juce::String contentTypeName (int kind);

// The clip-file object; callers may add properties ("exportedAt", ...).
juce::var clipToJson (const VirodadStore::ContentState& clip);
// No clip for anything but an object whose "clipType" (trimmed, any case)
// is "notes" (the default) or "beats". Values out of range fall back or are held.
std::optional<VirodadStore::ContentState> clipFromJson (const juce::var& json, const juce::String& fallbackName);
// Reads only a plain file of at most maxClipFileBytes.
std::optional<VirodadStore::ContentState> readClipFile (const juce::File& file);
constexpr juce::int64 maxClipFileBytes = 64 * 1024 * 1024;

// The notes as heard (loops unrolled) on sixteenth steps of a new beats
// clip, 4..64 steps; a note lands on the row whose drum note it is, else on
// note modulo 24. The louder of two notes on one step wins.
VirodadStore::ContentState convertNotesClipToBeats (const VirodadStore::ContentState& notesClip,
                                                    const DrumRowNotes& noteMap);

struct MidiClipExport
{
    juce::MidiFile file;
    int exportedClipCount = 0;
    int skippedClipCount = 0;   // clips of another kind than notes or beats
    juce::String singleClipName; // the clip's trimmed name when exactly one went out
};

// The row notes a drums track's engine plays, by track index; nothing sends
// the export to the notes the track's state keeps.
using DrumRowLookup = std::function<std::optional<DrumRowNotes> (int trackIndex)>;

// One MIDI track per source track (drums on channel 10), times from the
// earliest clip's start; the conductor track carries the tempo and meter in
// force there and every change after it, so later clips keep their times in
// seconds.
MidiClipExport buildMidiExportFromClips (const VirodadStore::AppState& state, const std::vector<juce::int64>& contentIds,
                                       int ticksPerQuarterNote, const DrumRowLookup& drumRows = {});

// The conductor track from a beat on: tempo and meter there, then each
// change after it, at ticks counted from that beat. Ramps are written as
// steps every sixteenth note.
juce::MidiMessageSequence buildConductorTrack (const VirodadStore::ProjectState& project, double fromBeat,
                                               int ticksPerQuarterNote);

// One clip's notes as a type 1 file at 960 ticks per quarter note (".mid"
// unless the target ends ".mid" or ".midi"), written through a temporary sibling.
bool writeNotesClipToMidiFile (const juce::File& target, const juce::String& clipName, const juce::var& notes, double bpm,
                           int numerator, int denominator, juce::String& error);
} // namespace Virodad
