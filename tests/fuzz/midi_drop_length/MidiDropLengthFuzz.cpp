// Bytes of a MIDI file dragged onto the arrangement: the length estimate
// never fails, is a whole number of 4-beat bars and never below 4.

#include "fuzz/FuzzInput.h"

#include "arrangement/view/MidiDropLength.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    const double beats = Virodad::Arrangement::readMidiDropLengthBeats (in);
    VirodadFuzz::check (std::isfinite (beats) && beats >= 4.0, "a finite length of at least 4 beats");
    VirodadFuzz::check (std::fmod (beats, 4.0) == 0.0, "whole 4-beat bars");
    return 0;
}
