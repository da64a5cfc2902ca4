#include "engine/midi/SilencingMidi.h"

#include <cstring>

namespace
{
constexpr int headerBytes = (int)(sizeof (juce::int32) + sizeof (juce::uint16));

// A MidiBuffer keeps each event as its sample position, its size and its
// bytes, in time order, so events all at sample 0 are their records one after
// another. Appended so, the buffer is built in linear time where addEvent
// scans from the start for every event (quadratic for the 2096 of a full set).
void appendAtSampleZero (juce::Array<juce::uint8>& data, const juce::MidiMessage& message)
{
    const int size = message.getRawDataSize();
    const int at = data.size();
    data.insertMultiple (at, 0, headerBytes + size);
    auto* d = data.getRawDataPointer() + at;
    juce::writeUnaligned<juce::int32> (d, 0);
    juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), (juce::uint16)size);
    std::memcpy (d + headerBytes, message.getRawData(), (size_t)size);
}
} // namespace

namespace Virodad
{
void fillSilencingMidi (juce::MidiBuffer& midi, bool withNoteOffs)
{
    auto& data = midi.data;
    data.clearQuick();
    data.ensureStorageAllocated ((headerBytes + 3) * 16 * (3 + (withNoteOffs ? 128 : 0)));

    for (int channel = 1; channel <= 16; ++channel)
    {
        appendAtSampleZero (data, juce::MidiMessage::allNotesOff (channel));
        appendAtSampleZero (data, juce::MidiMessage::allSoundOff (channel));
        appendAtSampleZero (data, juce::MidiMessage::controllerEvent (channel, 121, 0));
    }

    if (withNoteOffs)
        for (int channel = 1; channel <= 16; ++channel)
            for (int note = 0; note < 128; ++note)
                appendAtSampleZero (data, juce::MidiMessage::noteOff (channel, note));
}
} // namespace Virodad
