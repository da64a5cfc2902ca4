/*
 * Feeds JSON to parseTestMidiMessage and checks the raw bytes, error text, time stamp and source
 * that come out. A table covers accepted and refused messages; a second test covers the source and
 * the time offset.
 */
#include "remote/TestMidiMessage.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
TEST (TestMidiMessage, MessagesAreBuiltClampedOrRefused)
{
    struct Case
    {
        const char* json;
        const char* error;        // empty: accepted
        juce::uint8 bytes[3];     // the message when accepted
        int size;
    };
    // Out-of-range channels are clamped: 17 becomes 16 (status 0x9F) and 0 becomes 1 (0x80).
    // Velocity 0 on a note-on is raised to 1, since MIDI reads a zero there as note-off. Bend
    // 20000 is cut to 16383, sent as 0x7F 0x7F; with no value it is centred at 8192, sent low byte
    // first as 0x00 0x40.
    const Case cases[] = {
        {R"({"type": "NoteOn", "note": 60})", "", {0x90, 60, 100}, 3},
        {R"({"note": 61, "velocity": 0, "channel": 17})", "", {0x9F, 61, 1}, 3},
        {R"({"type": " note_off ", "note": 62, "channel": 0})", "", {0x80, 62, 0}, 3},
        {R"({"type": "cc", "controller": 7, "value": 127, "channel": 2})", "", {0xB1, 7, 127}, 3},
        {R"({"type": "pitchBend", "value": 20000})", "", {0xE0, 0x7F, 0x7F}, 3},
        {R"({"type": "pitch_bend"})", "", {0xE0, 0x00, 0x40}, 3},
        {R"({"type": "noteOn"})", "note must be 0-127", {}, 0},
        {R"({"type": "noteOff", "note": 128})", "note must be 0-127", {}, 0},
        {R"({"type": "cc", "controller": 7})", "controller and value must be 0-127", {}, 0},
        {R"({"type": "sysex"})", "type must be noteOn, noteOff, cc, or pitchBend", {}, 0},
        {R"({"note": 60, "hostTimeOffsetMs": "10"})", "hostTimeOffsetMs must be numeric", {}, 0},
    };
    for (const auto& c : cases)
    {
        juce::String error;
        const auto event = parseTestMidiMessage (error, juce::JSON::parse (c.json), 5.0);
        EXPECT_EQ (error, c.error) << c.json;
        // A refused message has no bytes to compare; its error text was checked above.
        if (c.size == 0)
            continue;
        ASSERT_EQ (event.message.getRawDataSize(), c.size) << c.json;
        for (int i = 0; i < c.size; ++i)
            EXPECT_EQ (event.message.getRawData()[i], c.bytes[i]) << c.json << " byte " << i;
        // None of the accepted cases gives an offset, so the stamp is 0 and the base time of 5.0
        // is not used.
        EXPECT_EQ (event.message.getTimeStamp(), 0.0) << c.json;
    }
}

TEST (TestMidiMessage, SourceAndTimeStamp)
{
    juce::String error;
    auto event = parseTestMidiMessage (error, juce::JSON::parse (R"({"note": 60, "hostTimeOffsetMs": 10, "sourcePort": 0})"), 5.0);
    EXPECT_TRUE (error.isEmpty());
    // The offset is in milliseconds and the base in seconds: 5.0 + 10 / 1000.
    EXPECT_DOUBLE_EQ (event.message.getTimeStamp(), 5.01);
    EXPECT_EQ (event.sourceName, "Virodad Test MIDI");
    EXPECT_EQ (event.sourcePort, 1);
    event = parseTestMidiMessage (error, juce::JSON::parse (R"({"note": 60, "sourceName": "Keys", "sourcePort": 3})"), 5.0);
    EXPECT_EQ (event.sourceName, "Keys");
    EXPECT_EQ (event.sourcePort, 3);
}
} // namespace
} // namespace Virodad
