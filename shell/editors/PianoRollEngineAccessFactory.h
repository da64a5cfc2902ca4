#pragma once

#include "app/settings/SettingsValues.h"
#include "editors/pianoroll/PianoRollEngineAccess.h"

class HostAudioProcessor;

namespace Virodad
{
// The piano roll's access filled over the engine: notes into the live MIDI
// queue on channel 1, tempo, bar length and the loop range from the engine's
// published state, transport, preview loop and the loop ends read and written
// directly, and the interaction settings the engine keeps. The functions
// hold a reference to the engine only, which outlives the piano roll.
PianoRollEngineAccess makePianoRollEngineAccess (HostAudioProcessor& engine);

// The stored preferences as the piano rolls read them.
PianoRollInteractionSettings interactionSettingsOf (const PianoRollInteraction& stored);
} // namespace Virodad
