#pragma once

#include "editors/pianoroll/PianoRollEngineAccess.h"

class HostAudioProcessor;

namespace Virodad
{
// The piano roll's access filled over the engine: notes into the live MIDI
// queue on channel 1, tempo, bar length and the loop range from the engine's
// published state, transport, preview loop and the loop ends read and written
// directly. The functions hold references only: to the engine and to the
// interaction settings the shell keeps; both outlive the piano roll.
PianoRollEngineAccess makePianoRollEngineAccess (HostAudioProcessor& engine, const PianoRollInteractionSettings& settings);
} // namespace Virodad
