/*
 * Fills a buffer with channel-wide silencing messages and, on request, a note-off for every key,
 * by appending records that all share sample 0.
 */
#include "engine/midi/SilencingMidi.h"

#include "engine/midi/OrderedMidiAppend.h"

namespace
{
constexpr int headerBytes = (int)(sizeof (juce::int32) + sizeof (juce::uint16));
} // namespace

namespace Virodad
{
void fillSilencingMidi (juce::MidiBuffer& midi, bool withNoteOffs)
{
    auto& data = midi.data;
    data.clearQuick();
    // Each record is 6 header and 3 message bytes: 9 * 16 * 3 = 432 bytes, or 9 * 16 * 131 = 18864
    // with note-offs, reserved in one go.
    data.ensureStorageAllocated ((headerBytes + 3) * 16 * (3 + (withNoteOffs ? 128 : 0)));

    for (int channel = 1; channel <= 16; ++channel)
    {
        appendMidiInOrder (midi, juce::MidiMessage::allNotesOff (channel), 0);
        appendMidiInOrder (midi, juce::MidiMessage::allSoundOff (channel), 0);
        appendMidiInOrder (midi, juce::MidiMessage::controllerEvent (channel, 121, 0), 0);
    }

    if (withNoteOffs)
        for (int channel = 1; channel <= 16; ++channel)
            for (int note = 0; note < 128; ++note)
                appendMidiInOrder (midi, juce::MidiMessage::noteOff (channel, note), 0);
}
} // namespace Virodad
