#pragma once

#include <functional>

class MidiRecorderMidiProcessor;

namespace Virodad
{
// What a walk over the MIDI recorder effects calls: each recorder with its
// track and slot. Message thread.
using MidiRecorderVisitor = std::function<void (MidiRecorderMidiProcessor&, int trackIndex, int slotIndex)>;
} // namespace Virodad
