#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A ".syx" file split into checked System Exclusive messages, with the
// manufacturer named for the user and Roland D-50/D-550 data recognised so it
// can be re-addressed to another device id.
namespace Virodad
{
struct SysExFile
{
    std::vector<juce::MidiMessage> messages;
    juce::int64 totalBytes = 0;
    juce::String manufacturer;
    // 1..16 when every message is D-50/D-550 data for one device id; 0 otherwise.
    juce::int32 d50Channel = 0;
};

// Stops at the first problem with one fixed error text; the partly filled
// result is then not to be used.
bool parseSysExFile (const juce::MemoryBlock& bytes, SysExFile& result, juce::String& error);

juce::String sysExManufacturerName (const juce::MidiMessage& message);
juce::String hexByteText (juce::uint8 byte);

// All or nothing: false (and nothing changed) for a channel outside 1..16, an
// empty list or any message that is not D-50/D-550 data.
bool setD50DeviceChannel (std::vector<juce::MidiMessage>& messages, juce::int32 channel);
} // namespace Virodad
