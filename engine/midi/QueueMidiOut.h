#pragma once

#include "engine/midi/MidiOutRing.h"

// Render thread (the ring's single writer): one message out of the engine.
namespace Virodad
{
// Fills an event (a device name, or none for the engine's MIDI output) and
// pushes it; an empty message or one longer than 64 bytes counts as dropped.
bool queueMidiOut (MidiOutRing& ring, const char* deviceName, const juce::MidiMessage& message,
                   int sampleOffset) noexcept;
} // namespace Virodad
