// A MIDI file as the shell imports it as one clip or as new tracks: read,
// its tempo and information text for the dialog, its musical frame, its
// notes as note objects (merged into an existing clip at an offset), and
// the track specs of an answer that takes every row. The tempo is 0 or
// within 10..400 BPM; every note starts at a finite beat, never before 0.

#include "fuzz/FuzzInput.h"

#include "Common/JsonReaders.h"
#include "shell/ops/MidiFileImport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    int type = 1;
    const auto file = Virodad::readMidiFileFromBytes (data, size, &type);
    if (! file.has_value())
        return 0;

    const auto tempo = Virodad::midiFileTempoBpm (*file);
    VirodadFuzz::check (tempo == 0.0 || (tempo >= 10.0 && tempo <= 400.0), "the dialog's tempo is 0 or 10..400");
    Virodad::midiImportInfoText (*file, "/in.mid", Virodad::analyseMidiTracks (*file), tempo);
    Virodad::readMidiMusicalData (*file);

    const auto clip = Virodad::midiFileClipNotes (*file, 2.0);
    const auto merged = Virodad::appendShiftedNotes (clip.notes, clip.notes, 2.0);
    if (const auto* notes = merged.getArray())
        for (const auto& n : *notes)
        {
            const auto start = Virodad::readJsonDouble (n, "start", 0.0);
            VirodadFuzz::check (std::isfinite (start) && start >= 0.0, "notes start at a finite beat from 0");
        }
    Virodad::findClipCoveringBeat ({{0.0, clip.lengthBeats}}, 1.0);

    MidiImportDialog::Result answer;
    for (const auto& row : Virodad::listImportableMidiTracks (*file, type))
        answer.tracks.push_back ({row, 0, {}, {}, {}, 0});
    const auto specs = Virodad::buildMidiTrackImportSpecs (*file, 2.0, answer, "in", {"synth", "analogdrums"});
    VirodadFuzz::check (specs.size() == answer.tracks.size(), "one track per row");
    for (const auto& spec : specs)
        VirodadFuzz::check (spec.instrumentId.isNotEmpty(), "every track gets an instrument");
    return 0;
}
