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
constexpr int maxLoopPasses = 4096;
constexpr double minimumLoopLength = 1.0 / 16.0;
constexpr double drumStepBeats = 0.25;

juce::StringArray splitRows (const juce::String& text, const char* separator)
{
    juce::StringArray rows;
    rows.addTokens (text, separator, {});
    return rows;
}

void appendNoteClipNotes (const VirodadStore::ContentState& clip, std::vector<MidiNoteEvent>& out)
{
    const auto* list = clip.notesData.getArray();
    if (list == nullptr || clip.lengthBeats <= 0.0)
        return;

    const bool loops = ! clip.loopDisabled && clip.loopLengthBeats >= minimumLoopLength;
    const auto window = loops ? clip.loopLengthBeats : clip.lengthBeats;
    const auto offset = clip.contentStartOffset;
    const auto passes = loops ? juce::jlimit (1, maxLoopPasses, (int) std::ceil (clip.lengthBeats / window - 1.0e-9)) : 1;

    for (int pass = 0; pass < passes; ++pass)
    {
        const auto passStart = pass * window;
        const auto passEnd = std::min (passStart + window, clip.lengthBeats);
        for (const auto& entry : *list)
        {
            if (! entry.isObject() || ! entry.hasProperty ("note") || readJsonBool (entry, "muted", false))
                continue;
            const auto start = readJsonDouble (entry, "start", 0.0);
            if (start < offset || start >= offset + window)
                continue;
            const auto at = passStart + (start - offset);
            if (at >= passEnd)
                continue;
            const auto duration = std::max (1.0 / 32.0, readJsonDouble (entry, "duration", 1.0));
            out.push_back ({ juce::jlimit (0, 127, readJsonInt (entry, "note", 60)), at,
                             std::min (at + duration, passEnd), juce::jlimit (1, 127, readJsonInt (entry, "velocity", 100)) });
        }
    }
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
            const auto level = step < levels.size() ? levels[step].getDoubleValue() : 1.0;
            const auto start = step * drumStepBeats;
            out.push_back ({ note, start, start + drumStepBeats,
                             juce::jlimit (1, 127, (int) std::lround (level * 127.0)) });
        }
    }
}
} // namespace

int midiChannelForTrack (int trackIndex)
{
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

std::vector<MidiNoteEvent> noteEventsForClip (const VirodadStore::ContentState& clip, const DrumRowNotes& drumRows)
{
    std::vector<MidiNoteEvent> notes;
    if (clip.type == VirodadStore::ContentState::Type::Notes)
        appendNoteClipNotes (clip, notes);
    else if (clip.type == VirodadStore::ContentState::Type::Beats)
        appendDrumStepNotes (clip, drumRows, notes);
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
        if (track.notes.empty())
            continue;
        const auto channel = juce::jlimit (1, 16, track.channel);

        // A note of a pitch still sounding ends where the next one of that
        // pitch starts, so no note-on meets an unfinished note of its pitch.
        auto notes = track.notes;
        std::stable_sort (notes.begin(), notes.end(),
                          [] (const MidiNoteEvent& a, const MidiNoteEvent& b) { return a.startBeat < b.startBeat; });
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
    error.clear();
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        error = "Could not create destination folder.";
        return false;
    }
    juce::MemoryOutputStream bytes (16384);
    if (! file.writeTo (bytes, 1)
        || replaceFileDurably (target, bytes.getData(), bytes.getDataSize()).failed())
    {
        error = "Failed to write MIDI file.";
        return false;
    }
    return true;
}
} // namespace Virodad
