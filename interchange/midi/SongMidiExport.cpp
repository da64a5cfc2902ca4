/*
 * Turns the project state into a MIDI file and runs the save flow around it. exportToMidi opens an
 * asynchronous chooser, its callback settles the target name and asks about overwriting, and
 * performMidiExport then fetches the state, builds, writes and reports. buildSongMidiFile collects
 * each track's notes in beats on the song timeline and hands them, with the tempo track, to
 * buildMidiFileFromTracks.
 */
#include "interchange/midi/SongMidiExport.h"

#include "interchange/midi/DrumEngineRows.h"
#include "interchange/midi/MidiClipFile.h"
#include "widgets/ThemedDialog.h"

namespace Virodad
{
namespace
{
constexpr int ticksPerQuarter = 480;

juce::MidiMessageSequence buildTempoTrack (const VirodadStore::ProjectState& project)
{
    const auto tempo = project.buildTempoMap();
    const auto meter = project.buildMeterMap();

    // Tempo events hold microseconds per quarter note, so 120 bpm gives 60000000 / 120 = 500000.
    // Times are in ticks: beat 4 lands at 4 * 480 = 1920.
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::textMetaEvent (3, "Tempo"), 0.0);
    // Ramps and curves are not written: each point is one step.
    for (const auto& point : tempo.getPoints())
        sequence.addEvent (juce::MidiMessage::tempoMetaEvent ((int) (60000000.0 / point.bpm)), point.beat * ticksPerQuarter);
    // Meter points are placed by bar, so barToBeat must turn the bar into beats before the scaling
    // to ticks.
    for (const auto& point : meter.getPoints())
        sequence.addEvent (juce::MidiMessage::timeSignatureMetaEvent (point.numerator, point.denominator),
                           meter.barToBeat (point.bar) * ticksPerQuarter);
    sequence.sort();
    return sequence;
}
} // namespace

juce::MidiFile buildSongMidiFile (const VirodadStore::AppState& state, const BeatsEngineProvider& beatsEngines)
{
    std::vector<MidiExportTrack> tracks;
    for (size_t i = 0; i < state.tracks.size(); ++i)
    {
        const auto& track = state.tracks[i];
        const auto index = (int) i;
        const bool drums = track.type == VirodadStore::TrackState::Type::Drums;

        // The engine's rows first: the state keeps row notes only once a row was edited.
        DrumRowNotes drumRows;
        // Tracks that are not drums keep -1 in each row.
        drumRows.fill (-1);
        if (drums)
            drumRows = drumEngineRowNotes (beatsEngines ? beatsEngines (index) : nullptr).value_or (drumNoteMapForTrack (track));

        MidiExportTrack out;
        out.name = track.name.trim();
        if (out.name.isEmpty())
            out.name = "Track " + juce::String (index + 1);
        // Channel 10 is the General MIDI percussion channel.
        out.channel = drums ? 10 : midiChannelForTrack (index);

        for (const auto id : track.contentIds)
        {
            // An id with no entry in the contents drops that clip alone; the export goes on.
            const auto found = state.contents.find (id);
            if (found == state.contents.end())
                continue;
            // Taken by value, so the shift to song time leaves the clip's data alone: a note at
            // beat 1.5 of a clip starting at 8 goes to 9.5.
            for (auto note : noteEventsForClip (found->second, drumRows))
            {
                note.startBeat += found->second.startBeat;
                note.endBeat += found->second.startBeat;
                out.notes.push_back (note);
            }
        }
        tracks.push_back (std::move (out));
    }
    return buildMidiFileFromTracks (buildTempoTrack (state.project), tracks, ticksPerQuarter);
}

juce::File ExportManager::withMidiExtension (const juce::File& chosen)
{
    return chosen.getFileExtension().isEmpty() ? chosen.withFileExtension (".mid") : chosen;
}

void ExportManager::exportToMidi()
{
    const auto proposed = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("song.mid");
    // The callback's copy of this pointer keeps the chooser alive after the function returns. It
    // also holds this, so the manager must outlive the dialog.
    auto chooser = std::make_shared<juce::FileChooser> ("Export to MIDI...", proposed, chooserPattern);
    if (onFileChooserActive)
        onFileChooserActive (true);

    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, chooser] (const juce::FileChooser& fc)
                          {
                              // Reported before the result is looked at, so a cancelled dialog
                              // also counts as closed.
                              if (onFileChooserActive)
                                  onFileChooserActive (false);
                              const auto result = fc.getResult();
                              if (result == juce::File())
                                  return;
                              const auto target = withMidiExtension (result);
                              // The question concerns the final name, after the extension was
                              // added: choosing "song" asks about "song.mid".
                              ThemedDialog::confirmOverwrite (target,
                                                              [this, target] (bool yes)
                                                              {
                                                                  if (yes)
                                                                      performMidiExport (target);
                                                              },
                                                              nullptr, "Overwrite");
                          });
}

void ExportManager::performMidiExport (const juce::File& target)
{
    // Read only now, after the dialogs, so the file reflects the state at the time of writing.
    const auto state = stateProvider ? stateProvider() : VirodadStore::makeDefaultAppState (0);
    const auto file = buildSongMidiFile (state, beatsEngines);
    juce::String error;
    if (writeMidiFile (file, target, error))
        ThemedDialog::showMessage ("Export MIDI", "Exported:\n" + target.getFullPathName());
    else
        ThemedDialog::showMessage ("Export MIDI", error);
}
} // namespace Virodad
