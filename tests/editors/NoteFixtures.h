#pragma once

#include "editors/PianoRollNotes.h"

namespace VirodadTest
{
// A note from its pitch, start and end in beats.
inline Virodad::PianoRollNote note (int pitch, double start, double end, int velocity = 100)
{
    Virodad::PianoRollNote n;
    n.pitch = pitch;
    n.start = start;
    n.end = end;
    n.velocity = velocity;
    return n;
}
} // namespace VirodadTest
