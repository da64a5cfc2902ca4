#pragma once

// One message object of "test.midi.inject" turned into the MIDI a device
// would have sent. Outside input: every field is checked or clamped.
#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad
{
struct TestMidiEvent
{
    juce::MidiMessage message; // its timestamp in seconds
    juce::String sourceName;
    int sourcePort = 1;
};

// baseTimeSeconds: taken once per request so its messages share it. On a
// refused message the error is written and the event must not be used.
TestMidiEvent parseTestMidiMessage (juce::String& error, const juce::var& message, double baseTimeSeconds);
} // namespace Virodad
