#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Every MIDI message received from an input device or sent to an output, for
// the control API. Bounded: before an append to a full log (2048 entries) the
// oldest 512 go. Reached from the MIDI input thread, hence the lock.
namespace Virodad::TestHostIo
{
struct MidiTrafficEntry
{
    double timeSeconds = 0.0;
    juce::String direction; // "input" or "output"
    juce::String device;
    int port = 1;
    int status = 0;
    int channel = 0;
    int data1 = 0;
    int data2 = 0;
    juce::String description;
};

class MidiTrafficLog
{
public:
    static constexpr size_t capacity = 2048;
    static constexpr size_t dropCount = 512;

    // A message from an input device (ports below 2 count as 1) or sent to an output.
    void recordInput (const juce::MidiMessage& message, const juce::String& device, int port);
    void recordOutput (const juce::MidiMessage& message, const juce::String& device);
    void clear();
    std::vector<MidiTrafficEntry> snapshot() const;

private:
    void record (const juce::String& direction, const juce::String& device, int port, const juce::MidiMessage& message);

    juce::CriticalSection lock;
    std::vector<MidiTrafficEntry> entries;
};

MidiTrafficLog& midiTrafficLog();
} // namespace Virodad::TestHostIo
