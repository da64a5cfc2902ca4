// A clip's notes as JSON from a project or a remote edit: whatever the bytes,
// the notes read in range and read back the same after writing.

#include "fuzz/FuzzInput.h"

#include "editors/PianoRollNotes.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    Virodad::PianoRollNoteList notes;
    Virodad::parseNotesValue (VirodadFuzz::jsonFromBytes (data, size), notes);
    for (const auto& n : notes)
        if (n.pitch < 0 || n.pitch > 127 || n.velocity < 0 || n.velocity > 127 || !(n.start >= 0.0) ||
            !(n.end > n.start) || !std::isfinite (n.end) || !(std::abs (n.pan) <= 1.0))
            VirodadFuzz::fail ("a note out of range");

    Virodad::PianoRollNoteList again;
    Virodad::parseNotesValue (Virodad::notesValue (notes), again);
    if (Virodad::noteListsDiffer (notes, again))
        VirodadFuzz::fail ("notes differ after writing and reading back");
    return 0;
}
