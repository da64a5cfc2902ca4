/*
 * Turns clips into MIDI in three stages: note events in beats, a file of tracks in ticks, and
 * bytes on disk. Notes clips and drum-step clips both go through appendLoopedNote, so looping and
 * cutting follow one set of rules. The events are then sorted, and buildMidiFileFromTracks clears
 * up overlaps of one pitch before it rounds beats to ticks. Both write functions end in
 * writeMidiFileReporting, which builds the bytes in memory before the target is touched. No state
 * is shared between calls.
 */
#include "interchange/midi/MidiClipFile.h"

#include "Common/JsonReaders.h"
#include "platform/DurableFileReplace.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Virodad
{
namespace
{
// Bounds the events one note can give: with a loop of 1/16 beat, 4096 passes cover 256 beats and
// the rest of the clip stays empty.
constexpr int maxLoopPasses = 4096;
constexpr double minimumLoopLength = 1.0 / 16.0;
constexpr double drumStepBeats = 0.25;

// A clip whose loop is switched off plays once: its loop is its length.
double playedLoopLength (const VirodadStore::ContentState& clip)
{
    // Zero is below minimumLoopLength, so appendLoopedNote takes it as a single pass over the
    // whole length.
    return clip.loopDisabled ? 0.0 : clip.loopLengthBeats;
}

// The note as each loop pass plays it: it sounds in a pass when it starts in
// the content window, and is cut at the pass's end.
void appendLoopedNote (std::vector<MidiNoteEvent>& events, int note, int velocity, double start, double end,
                       double offset, double length, double loop)
{
    int repeats = 1;
    if (loop >= minimumLoopLength && length > loop + 1.0e-9)
        repeats = juce::jlimit (1, maxLoopPasses, (int) std::ceil (length / loop - 1.0e-9));
    else
        loop = length;
    // With offset 1, length 10 and loop 4, a note from 2 to 6 sits at 1 to 5 in the window. It
    // gives 1 to 4, 5 to 8 and 9 to 10, as the last pass is only 2 beats long.
    for (int i = 0; i < repeats; ++i)
    {
        const auto segmentStart = i * loop;
        const auto segmentLength = std::min (length - segmentStart, loop);
        if (segmentLength <= 0.0)
            break;
        const auto relStart = start - offset;
        const auto relEnd = end - offset;
        // A note that starts before the window is dropped even when its tail reaches into it.
        if (relStart < 0.0 || relStart >= segmentLength || relEnd < 0.0)
            continue;
        if (const auto cut = std::min (segmentLength, relEnd); relStart < cut)
            events.push_back ({ note, segmentStart + relStart, segmentStart + cut, velocity });
    }
}

// By start, then by note where the starts are equal.
void sortNoteEvents (std::vector<MidiNoteEvent>& events)
{
    std::stable_sort (events.begin(), events.end(), [] (const MidiNoteEvent& a, const MidiNoteEvent& b)
                      { return a.startBeat != b.startBeat ? a.startBeat < b.startBeat : a.pitch < b.pitch; });
}

juce::StringArray splitRows (const juce::String& text, const char* separator)
{
    // Empty tokens are kept, so a blank row or level still holds its place and later ones keep
    // their index.
    juce::StringArray rows;
    rows.addTokens (text, separator, {});
    return rows;
}

void appendDrumStepNotes (const VirodadStore::ContentState& clip, const DrumRowNotes& drumRows,
                          std::vector<MidiNoteEvent>& out)
{
    const auto grid = splitRows (clip.beatsGridData, "|");
    const auto velocities = splitRows (clip.beatsVelocityData, "|");
    for (int row = 0; row < std::min (drumRowCount, grid.size()); ++row)
    {
        const auto note = drumRows[(size_t) row];
        if (note < 0 || note > 127)
            continue;
        const auto& steps = grid[row];
        const auto levels = splitRows (row < velocities.size() ? velocities[row] : juce::String(), ",");
        for (int step = 0; step < std::min (steps.length(), clip.beatsNumSteps); ++step)
        {
            if (steps[step] != '1')
                continue;
            // A step with no stored level plays at full velocity. A level of 0.5 gives 64, and 0
            // is held at 1 because a note-on of velocity 0 means note-off in MIDI.
            const auto level = step < levels.size() ? levels[step].getDoubleValue() : 1.0;
            const auto start = step * drumStepBeats;
            appendLoopedNoteEvent (out, note, juce::jlimit (1, 127, (int) std::lround (level * 127.0)), start,
                                   start + drumStepBeats, clip);
        }
    }
}
} // namespace

int midiChannelForTrack (int trackIndex)
{
    // Indices 0 to 8 give channels 1 to 9, 9 to 14 give 11 to 16, and 15 starts again at 1. A
    // negative index counts as 0.
    const auto i = std::max (0, trackIndex) % 15;
    return i <= 8 ? i + 1 : i + 2;
}

DrumRowNotes drumNoteMapForTrack (const VirodadStore::TrackState& track)
{
    DrumRowNotes notes;
    notes.fill (-1);
    if (const auto* lanes = track.beatsEngineState.getProperty ("drumTracks", {}).getArray())
        for (int row = 0; row < std::min (drumRowCount, lanes->size()); ++row)
            notes[(size_t) row] = readJsonInt (lanes->getReference (row), "midiNote", -1);
    return notes;
}

void appendLoopedNoteEvent (std::vector<MidiNoteEvent>& events, int note, int velocity, double start, double end,
                            const VirodadStore::ContentState& clip)
{
    appendLoopedNote (events, note, velocity, start, end, clip.contentStartOffset, clip.lengthBeats, playedLoopLength (clip));
}

std::vector<MidiNoteEvent> noteEventsFromNotes (const juce::var& notes, double contentStartOffset, double lengthBeats,
                                                double loopLengthBeats)
{
    std::vector<MidiNoteEvent> events;
    if (const auto* list = notes.getArray(); list != nullptr && lengthBeats > 0.0)
        for (const auto& entry : *list)
        {
            // An entry that is no object is a default note: middle C at 0 for one beat.
            if (readJsonBool (entry, "muted", false))
                continue;
            const auto start = readJsonDouble (entry, "start", 0.0);
            // Zero and negative durations become 1/32 beat, so a stored note still has some length
            // to sound.
            const auto duration = std::max (1.0 / 32.0, readJsonDouble (entry, "duration", 1.0));
            appendLoopedNote (events, juce::jlimit (0, 127, readJsonInt (entry, "note", 60)),
                              juce::jlimit (1, 127, readJsonInt (entry, "velocity", 100)), start, start + duration,
                              contentStartOffset, lengthBeats, loopLengthBeats);
        }
    sortNoteEvents (events);
    return events;
}

std::vector<MidiNoteEvent> noteEventsForClip (const VirodadStore::ContentState& clip, const DrumRowNotes& drumRows)
{
    if (clip.type == VirodadStore::ContentState::Type::Notes)
        return noteEventsFromNotes (clip.notesData, clip.contentStartOffset, clip.lengthBeats, playedLoopLength (clip));
    std::vector<MidiNoteEvent> notes;
    if (clip.type == VirodadStore::ContentState::Type::Beats)
        appendDrumStepNotes (clip, drumRows, notes);
    sortNoteEvents (notes);
    return notes;
}

juce::MidiFile buildMidiFileFromTracks (const juce::MidiMessageSequence& tempoTrack,
                                        const std::vector<MidiExportTrack>& tracks, int ticksPerQuarterNote)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (tempoTrack);

    const auto toTicks = [ticksPerQuarterNote] (double beat)
    { return (double) std::llround (std::max (0.0, beat) * ticksPerQuarterNote); };

    for (const auto& track : tracks)
    {
        // A track without notes gets no track in the file, so file positions need not match
        // positions in `tracks`.
        if (track.notes.empty())
            continue;
        const auto channel = juce::jlimit (1, 16, track.channel);

        // A note of a pitch still sounding ends where the next one of that
        // pitch starts, so no note-on meets an unfinished note of its pitch.
        auto notes = track.notes;
        // The cut below relies on start order. Stable sorting leaves notes with equal starts in
        // the order given, so of two with the same pitch the later in the list survives.
        std::stable_sort (notes.begin(), notes.end(),
                          [] (const MidiNoteEvent& a, const MidiNoteEvent& b) { return a.startBeat < b.startBeat; });
        // Holds the index of the latest note for each pitch. A note from 0 to 4 followed by the
        // same pitch at 2 to 3 ends at 2 and does not resume at 3.
        std::map<int, size_t> sounding;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            const auto pitch = juce::jlimit (0, 127, notes[i].pitch);
            if (auto it = sounding.find (pitch); it != sounding.end() && notes[it->second].endBeat > notes[i].startBeat)
                notes[it->second].endBeat = notes[i].startBeat;
            sounding[pitch] = i;
        }

        juce::MidiMessageSequence sequence;
        sequence.addEvent (juce::MidiMessage::textMetaEvent (3, track.name), 0.0);
        for (const auto& n : notes)
        {
            const auto pitch = juce::jlimit (0, 127, n.pitch);
            const auto on = toTicks (n.startBeat);
            const auto off = std::max (on, toTicks (n.endBeat));
            if (off <= on)
                continue; // cut away entirely by the next note of its pitch
            sequence.addEvent (juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) juce::jlimit (1, 127, n.velocity)), on);
            // A cut note's off is added before the next note's on at the same tick, and the stable
            // sort by time below keeps that order, so the new note is not stopped at once.
            sequence.addEvent (juce::MidiMessage::noteOff (channel, pitch), off);
        }
        sequence.sort();
        sequence.updateMatchedPairs();
        file.addTrack (sequence);
    }
    return file;
}

bool writeMidiFile (const juce::MidiFile& file, const juce::File& target, juce::String& error)
{
    return writeMidiFileReporting (file, target, 16384, error, false);
}

bool writeMidiFileReporting (const juce::MidiFile& file, const juce::File& target, int bufferBytes, juce::String& error,
                             bool tellStages)
{
    error.clear();
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        error = juce::translate ("Could not create destination folder.");
        return false;
    }
    const auto failed = juce::translate ("Failed to write MIDI file.");
    // The new file is made beside the target: a folder that takes no new file cannot be written to.
    if (tellStages && ! folder.hasWriteAccess())
    {
        error = juce::translate ("Could not open file for writing.");
        return false;
    }
    // The whole file is built in memory first: if that fails, the target has not been touched. The
    // buffer size is only a starting size, and a negative one is held at 0 since it would become
    // huge as size_t.
    juce::MemoryOutputStream bytes ((size_t) juce::jmax (0, bufferBytes));
    if (! file.writeTo (bytes, 1))
    {
        error = failed;
        return false;
    }
    if (replaceFileDurably (target, bytes.getData(), bytes.getDataSize()).failed())
    {
        error = tellStages ? juce::translate ("Could not overwrite existing file.") : failed;
        return false;
    }
    return true;
}
} // namespace Virodad
