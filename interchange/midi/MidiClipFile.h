#pragma once

#include "store/ContentState.h"
#include "store/TrackState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// The MIDI clip file routines: a clip's notes in beats, the channel a track
// gets, the file built from export tracks and its safe write.
namespace Virodad
{
struct MidiNoteEvent
{
    int pitch = 60;
    double startBeat = 0.0;
    double endBeat = 1.0;
    int velocity = 100;
};

struct MidiExportTrack
{
    juce::String name;
    int channel = 1; // 1-16
    std::vector<MidiNoteEvent> notes;
};

constexpr int drumRowCount = 24;
using DrumRowNotes = std::array<int, drumRowCount>; // -1: the row has no note

// Channels 1-9 and 11-16 in turn; 10 is left for drums.
int midiChannelForTrack (int trackIndex);

// From the track state's "drumTracks"[row]["midiNote"]; -1 for none.
DrumRowNotes drumNoteMapForTrack (const VirodadStore::TrackState& track);

// Beats from the clip start. Note clips: the notes starting in the content
// window, repeated per loop pass (at most 4096) and cut at each pass's end;
// drum-step clips: one quarter-beat note per active step. Other kinds: none.
std::vector<MidiNoteEvent> noteEventsForClip (const VirodadStore::ContentState& clip, const DrumRowNotes& drumRows);

// A notes clip's JSON notes as heard, loops unrolled, sorted by start and note.
std::vector<MidiNoteEvent> noteEventsFromNotes (const juce::var& notes, double contentStartOffset, double lengthBeats,
                                                double loopLengthBeats);

// One note (beats in the clip's content) added once per loop pass it sounds
// in, cut at each pass's end; a clip whose loop is off plays once.
void appendLoopedNoteEvent (std::vector<MidiNoteEvent>& events, int note, int velocity, double start, double end,
                            const VirodadStore::ContentState& clip);

// The tempo sequence first, then one track per export track with notes.
juce::MidiFile buildMidiFileFromTracks (const juce::MidiMessageSequence& tempoTrack,
                                        const std::vector<MidiExportTrack>& tracks, int ticksPerQuarterNote);

// Type 1 through a temporary sibling moved over the target, so a failed
// write leaves an existing file as it was.
bool writeMidiFile (const juce::MidiFile& file, const juce::File& target, juce::String& error);
// The same with its buffer size; `tellStages` names the stage that failed
// ("Could not open file for writing.", "Failed to write MIDI file.", "Could
// not overwrite existing file.") where writeMidiFile says only the second.
bool writeMidiFileReporting (const juce::MidiFile& file, const juce::File& target, int bufferBytes, juce::String& error,
                             bool tellStages);
} // namespace Virodad
