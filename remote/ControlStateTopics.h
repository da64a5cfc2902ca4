#pragma once

// The state topics control clients subscribe to, each value built only while
// some client subscribed to its topic. Message thread.
#include "remote/ControlCommandHost.h"
#include "remote/ControlSnapshots.h"

namespace Virodad
{
// What the transport document reads besides the state, from the host.
TransportFacts transportFactsOf (ControlCommandHost& host);

// "transport.state", "track.focus", "host.state" and "mixer.state", in this order.
void publishControlStateEvents (ControlCommandHost& host);
// "project.state": the project's information.
void publishProjectState (ControlCommandHost& host);
// A "midi.input" value: source and port, then the bytes of a system-exclusive
// message as hex text, else status and the two data bytes.
juce::var midiInputTopicValue (const juce::MidiMessage& message, const juce::String& source, int port);
} // namespace Virodad
