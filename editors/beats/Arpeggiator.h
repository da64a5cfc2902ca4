#pragma once

// Turns held notes into an arpeggio: the source notes (the selection, or all
// notes without one) are played one at a time in a pattern over their span,
// across octaves; the other notes stay first in the result, in their order.
// Pure; any thread.

#include "editors/PianoRollNotes.h"

#include <set>

namespace Virodad
{
struct ArpParams
{
    int pattern = 0;         // 0 up, 1 down, 2 up and down, 3 as played
    double rateBeats = 0.25; // one step
    int octaves = 1;         // 1..4
    double gate = 0.8;       // step fraction each note sounds, 0.05..1

    bool operator== (const ArpParams&) const = default;
};

PianoRollNoteList arpeggiateNotes (const PianoRollNoteList& notes, const std::set<int>& selected,
                                   const ArpParams& params);
} // namespace Virodad
