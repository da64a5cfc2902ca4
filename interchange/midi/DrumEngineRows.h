#pragma once

#include "interchange/midi/MidiClipFile.h"

#include <optional>

class BeatsEngine;

// The notes a drums track's engine plays its rows by: the active kit's, with
// the user's edits. The store keeps row notes only once a row was edited, so
// MIDI written from beats clips asks the engine first. Message thread.
namespace Virodad
{
// Nothing for a missing engine or one that holds no rows.
std::optional<DrumRowNotes> drumEngineRowNotes (const BeatsEngine* engine);
} // namespace Virodad
