#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Building a juce::MidiBuffer from events already in time order, in linear
// time: the buffer's addEvent scans from its start for every insert, which
// makes a block of n events cost n squared. These write the buffer's records
// (sample position, size, bytes) at its end. Render thread; allocation-free
// while the buffer holds its reserve.
namespace Virodad
{
// Appends one event that is not earlier than any event the buffer holds (an
// event at the same sample goes after those, as addEvent puts it). Empty
// events and events of 64 KB or more are skipped, as addEvent does.
void appendMidiInOrder (juce::MidiBuffer& buffer, const juce::uint8* bytes, int numBytes, int sample) noexcept;
void appendMidiInOrder (juce::MidiBuffer& buffer, const juce::MidiMessage& message, int sample) noexcept;

// Appends every event of `source`, whose first event is not earlier than the
// buffer's last.
void appendAllMidiInOrder (juce::MidiBuffer& buffer, const juce::MidiBuffer& source) noexcept;

// `into` becomes `first` and `second` merged in time order; at the same
// sample the events of `first` come before those of `second`, so the result
// is what adding `second` to `first` event by event gives.
void mergeMidiInOrder (const juce::MidiBuffer& first, const juce::MidiBuffer& second, juce::MidiBuffer& into) noexcept;
} // namespace Virodad
