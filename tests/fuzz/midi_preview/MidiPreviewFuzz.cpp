// A MIDI file clicked in the browser: any bytes give a list of notes whose
// beats start at 0, never fall and are finite, at two tempos.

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
    return 0;
}
