#pragma once

// The decisions of a MIDI file's import, with no shell: the file read from
// outside, its tempo and facts for the import dialog, its musical frame for
// the project, its notes as one clip and the new tracks' specs. Pure
// functions except the read.

#include "browser/BrowserDropController.h"
#include "interchange/midi/MidiImportDialog.h"
#include "interchange/midi/MidiTrackAnalysis.h"
#include "plugins/PluginCatalog.h"
#include "store/HarmonyEvents.h"

#include "Common/MusicalTime.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace Virodad
{
constexpr juce::int64 maxMidiImportBytes = 32 * 1024 * 1024;
// Tracks read from one file: far more than the project can hold, and a file
// naming tens of thousands is read no further than this.
constexpr int maxMidiImportFileTracks = 256;
// Parts converted for one import: the project holds no more tracks.
constexpr size_t maxMidiImportParts = 128;

enum class MidiReadFailure
{
    none,
    open,  // missing, not a plain file, too large, or unreadable
    parse, // not a standard MIDI file
};

// Notes left unpaired (the conversion pairs them); the file type into
// fileType. A file without a usable time division is refused as unparsable.
std::optional<juce::MidiFile> readMidiFileFromDisk (const juce::File& file, MidiReadFailure& failure,
                                                    int* fileType = nullptr);
std::optional<juce::MidiFile> readMidiFileFromBytes (const void* data, size_t size, int* fileType = nullptr);

// Files up to this size are read and converted for an import at once; larger
// ones on a worker behind a progress window, so the message thread never
// waits on them.
constexpr juce::int64 midiImportAtOnceBytes = 256 * 1024;

// What the import dialog shows of a file, read and analysed on any thread.
struct MidiImportReading
{
    std::optional<juce::MidiFile> midi;
    MidiReadFailure failure = MidiReadFailure::none;
    int fileType = 1;
    std::vector<MidiTrackInfo> candidates;
    double tempoBpm = 0.0;
    juce::String infoText;
};
MidiImportReading readMidiFileForImport (const juce::File& file);

// The first tempo event's BPM held to 10..400; 0 without tempo events.
double midiFileTempoBpm (const juce::MidiFile& file);
juce::String midiImportInfoText (const juce::MidiFile& file, const juce::String& fullPath,
                                 const std::vector<MidiTrackInfo>& summaries, double tempoBpm);

// What the file brings to the project's musical frame; each list may be empty.
struct MidiMusicalData
{
    std::vector<TempoPoint> tempo;
    std::vector<MeterPoint> meter;
    std::vector<HarmonyScaleEvent> scales;
    std::vector<HarmonyChordEvent> chords;
};
MidiMusicalData readMidiMusicalData (const juce::MidiFile& file);

// The file's notes as note objects in beats (files timed in seconds at
// beatsPerSecond) and the clip length.
struct MidiClipNotes
{
    juce::var notes;
    double lengthBeats = 4.0;
    bool hasNotes = false;
};
MidiClipNotes midiFileClipNotes (const juce::MidiFile& file, double beatsPerSecond);
MidiClipNotes midiTracksClipNotes (const juce::MidiFile& file, double beatsPerSecond,
                                   const std::vector<MidiTrackInfo>& tracks);

// The index of the first clip (start, length) covering the beat, or -1.
int findClipCoveringBeat (const std::vector<std::pair<double, double>>& clips, double beat);
// Existing notes with the added ones shifted by offset beats appended.
juce::var appendShiftedNotes (const juce::var& existing, const juce::var& added, double offset);

// The dialog's instrument choices: the built-in instruments (id, name) in
// registry order, then the instrument plug-ins except any named "Sampler"
// (by name or file name, in any case).
std::vector<MidiImportDialog::InstrumentOption>
midiImportInstrumentChoices (const std::vector<std::pair<juce::String, juce::String>>& builtIns,
                             const std::vector<ScannedPlugin>& instrumentPlugins);

// The new tracks of a dialog's answer: one for all selected rows (the
// first row's instrument) or one per row; a row without a choice gets the
// suggested built-in instrument.
// A dropped file read and split into parts, one new-track spec each: the
// part's name, a built-in instrument from the available ids ("synth" when
// nothing fits) and, for a melodic part, its General MIDI program.
MidiDropRead readMidiDropParts (const juce::File& file, double beatsPerSecond, const juce::StringArray& builtinIds);
std::vector<MidiImportTrackPlan> planMidiImportTracks (const juce::MidiFile& file, int fileFormat, double beatsPerSecond,
                                                       const juce::String& baseName, const juce::StringArray& builtinIds);

std::vector<MidiImportTrackPlan> buildMidiTrackImportSpecs (const juce::MidiFile& file, double beatsPerSecond,
                                                            const MidiImportDialog::Result& result,
                                                            const juce::String& baseName,
                                                            const juce::StringArray& builtinIds);
} // namespace Virodad
