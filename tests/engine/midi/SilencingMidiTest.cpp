/*
 * Checks the buffer written by fillSilencingMidi in two ways: by decoding its messages in order,
 * and by comparing its bytes with a buffer built through addEvent. The order under test is three
 * channel mode messages for each of 16 channels, then, when asked for, 128 note-offs per channel.
 * Everything sits at sample 0, and whatever the buffer held before is gone.
 */
#include "engine/midi/SilencingMidi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace
{
std::vector<juce::MidiMessage> messagesAtZero (const juce::MidiBuffer& midi)
{
    std::vector<juce::MidiMessage> messages;
    for (const auto metadata : midi)
    {
        EXPECT_EQ (metadata.samplePosition, 0);
        messages.push_back (metadata.getMessage());
    }
    return messages;
}
} // namespace

TEST (SilencingMidi, HoldsTheChannelModeMessagesThenANoteOffForEveryNote)
{
    for (const bool withNoteOffs : {false, true})
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 5); // replaced
        Virodad::fillSilencingMidi (midi, withNoteOffs);
        const auto messages = messagesAtZero (midi);
        // 16 channels of 3 messages are 48, and 16 of 128 note-offs are 2048 more. A wrong count
        // must end the test here, since the indices below would run past the vector.
        ASSERT_EQ (messages.size(), (size_t)(48 + (withNoteOffs ? 2048 : 0))) << withNoteOffs;

        for (int channel = 1; channel <= 16; ++channel)
        {
            const auto* mode = &messages[(size_t)(channel - 1) * 3];
            EXPECT_TRUE (mode[0].isAllNotesOff() && mode[0].getChannel() == channel) << channel;
            EXPECT_TRUE (mode[1].isAllSoundOff() && mode[1].getChannel() == channel) << channel;
            EXPECT_TRUE (mode[2].isResetAllControllers() && mode[2].getChannel() == channel) << channel;
        }
        if (withNoteOffs)
            for (int channel = 1; channel <= 16; ++channel)
                for (int note = 0; note < 128; ++note)
                {
                    // The note-offs start behind the 48 mode messages: note 60 on channel 2 is at
                    // 48 + 128 + 60 = 236.
                    const auto& m = messages[(size_t)(48 + (channel - 1) * 128 + note)];
                    // With false, a note-on of velocity 0 does not pass as a note-off.
                    ASSERT_TRUE (m.isNoteOff (false) && m.getChannel() == channel && m.getNoteNumber() == note)
                        << channel << " " << note;
                }
    }
}

TEST (SilencingMidi, IsTheBufferThatAddingEachMessageAtSampleZeroMakes)
{
    // The same bytes as the buffer's own way of adding, so every reader and
    // every later addEvent sees an ordinary buffer.
    juce::MidiBuffer expected;
    for (int channel = 1; channel <= 16; ++channel)
    {
        expected.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
        expected.addEvent (juce::MidiMessage::allSoundOff (channel), 0);
        expected.addEvent (juce::MidiMessage::controllerEvent (channel, 121, 0), 0);
    }
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            expected.addEvent (juce::MidiMessage::noteOff (channel, note), 0);

    juce::MidiBuffer midi;
    Virodad::fillSilencingMidi (midi, true);
    // Equal sizes come first, because memcmp reads that many bytes from both buffers.
    ASSERT_EQ (midi.data.size(), expected.data.size());
    EXPECT_EQ (std::memcmp (midi.data.begin(), expected.data.begin(), (size_t)midi.data.size()), 0);

    // Later events find their places behind it.
    midi.addEvent (juce::MidiMessage::noteOn (3, 65, 1.0f), 10);
    // Added after the event at sample 10 but due before it: addEvent places by time, behind what
    // is already at the same sample.
    midi.addEvent (juce::MidiMessage::noteOn (2, 64, 1.0f), 0);
    std::vector<std::pair<int, int>> tail; // note, sample
    int index = 0;
    // Skips the 48 + 2048 silencing messages.
    for (const auto metadata : midi)
        if (index++ >= 2096)
            tail.emplace_back (metadata.getMessage().getNoteNumber(), metadata.samplePosition);
    EXPECT_EQ (tail, (std::vector<std::pair<int, int>>{{64, 0}, {65, 10}}));
}
