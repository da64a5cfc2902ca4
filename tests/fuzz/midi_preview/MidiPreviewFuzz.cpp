// A MIDI file clicked in the browser: any bytes give a list of notes whose
// beats start at 0, never fall and are finite, at two tempos; the panel's
// notes of a file that reads are in time order, end at or after their
// start and within the length.

#include "fuzz/FuzzInput.h"

#include "browser/MidiPreviewEvents.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    for (const double bpm : {120.0, 0.0})
    {
        juce::MemoryInputStream in (data, size, false);
        const auto notes = Virodad::readMidiPreviewEvents (in, bpm);
        double last = 0.0;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            const double beat = notes[i].beat;
            VirodadFuzz::check (std::isfinite (beat) && beat >= 0.0, "a beat is finite and not negative");
            VirodadFuzz::check (i > 0 || beat == 0.0, "the first note starts the loop");
            VirodadFuzz::check (beat >= last, "beats never fall");
            VirodadFuzz::check (notes[i].message.isNoteOnOrOff(), "only notes are kept");
            last = beat;
        }
    }
    juce::MemoryInputStream in (data, size, false);
    juce::MidiFile midi;
    if (midi.readFrom (in, true))
    {
        const auto shown = Virodad::readMidiPreviewNotes (midi);
        double last = 0.0;
        for (const auto& n : shown.notes)
        {
            VirodadFuzz::check (std::isfinite (n.start) && n.start >= last, "notes finite and in time order");
            VirodadFuzz::check (n.end >= n.start && n.end <= shown.length, "a note ends after it starts, within the length");
            VirodadFuzz::check (n.noteNumber >= 0 && n.noteNumber < 128 && n.velocity > 0 && n.velocity < 128,
                                "note number and velocity are MIDI values");
            last = n.start;
        }
    }
    return 0;
}
