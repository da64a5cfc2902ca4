/*
 * Checks the reading of SysEx files and the rewriting of the device channel in their messages.
 * parseSysExFile() splits the bytes into messages from 0xF0 to 0xF7 and fills a SysExFile with
 * them, the byte count, the manufacturer text and a device channel. It rejects the file at the
 * first byte that does not fit. setD50DeviceChannel() then works on such a message list and
 * changes either every message or none.
 */
#include "interchange/sysex/SysExFile.h"

#include <gtest/gtest.h>

#include <initializer_list>

using Virodad::SysExFile;

namespace
{
// Takes ints so that tests can write plain hex literals; each one is narrowed to a byte here.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
    {
        const auto b = (juce::uint8) v;
        block.append (&b, 1);
    }
    return block;
}

// The payload goes in without 0xF0 and 0xF7, because createSysExMessage() adds both.
juce::MidiMessage sysEx (std::initializer_list<int> payload)
{
    const auto block = bytes (payload);
    return juce::MidiMessage::createSysExMessage (block.getData(), (int) block.getSize());
}

// One row of the parse table. For rows with ok false the fields after error are not compared.
struct ParseCase
{
    const char* name;
    std::vector<int> input;
    bool ok;
    const char* error;
    int messages;
    const char* manufacturer;
    // From 1 to 16, or 0 when the file as a whole gives no single channel.
    int d50Channel;
};

// Same as bytes(), but for the vectors that the table rows hold.
juce::MemoryBlock fromVector (const std::vector<int>& v)
{
    juce::MemoryBlock block;
    for (auto x : v)
    {
        const auto b = (juce::uint8) x;
        block.append (&b, 1);
    }
    return block;
}
} // namespace

TEST (SysExFileParse, Table)
{
    // A channel needs the payload start 41, id, 14, 12 in every message, with one id of at most
    // 15, and is that id plus 1: 0x0F gives 16 and 0x10 gives 0. Four payload bytes suffice and
    // three do not. A differing model byte or a second id also gives 0. Error offsets count from 0
    // and name the first byte that does not fit, so even a line break after the last message fails
    // the file.
    const std::vector<ParseCase> cases = {
        { "two D-50 messages", { 0xF0, 0x41, 0x00, 0x14, 0x12, 0x00, 0x00, 0xF7, 0xF0, 0x41, 0x00, 0x14, 0x12, 0x01, 0x00, 0xF7 },
          true, "", 2, "Roland (41)", 1 },
        { "device id 0x0F gives channel 16", { 0xF0, 0x41, 0x0F, 0x14, 0x12, 0xF7 }, true, "", 1, "Roland (41)", 16 },
        { "device id above 15", { 0xF0, 0x41, 0x10, 0x14, 0x12, 0x00, 0xF7 }, true, "", 1, "Roland (41)", 0 },
        { "D-50 then other data", { 0xF0, 0x41, 0x00, 0x14, 0x12, 0xF7, 0xF0, 0x41, 0x00, 0x16, 0x12, 0xF7 }, true, "", 2,
          "Roland (41)", 0 },
        { "two device ids", { 0xF0, 0x41, 0x00, 0x14, 0x12, 0xF7, 0xF0, 0x41, 0x01, 0x14, 0x12, 0xF7 }, true, "", 2,
          "Roland (41)", 0 },
        { "short D-50 payload", { 0xF0, 0x41, 0x00, 0x14, 0xF7 }, true, "", 1, "Roland (41)", 0 },
        { "Korg", { 0xF0, 0x42, 0x30, 0xF7 }, true, "", 1, "Korg (42)", 0 },
        { "Yamaha", { 0xF0, 0x43, 0x10, 0xF7 }, true, "", 1, "Yamaha (43)", 0 },
        { "universal id alone", { 0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7 }, true, "", 1, "7E", 0 },
        { "extended id", { 0xF0, 0x00, 0x20, 0x29, 0x02, 0xF7 }, true, "", 1, "00 20 29", 0 },
        { "extended id too short", { 0xF0, 0x00, 0xF7 }, true, "", 1, "Invalid extended manufacturer ID", 0 },
        { "empty file", {}, false, "The SysEx file is empty.", 0, "", 0 },
        { "line break after the last message", { 0xF0, 0x41, 0x00, 0xF7, 0x0A }, false,
          "Expected a SysEx start byte at file offset 4.", 0, "", 0 },
        { "status byte inside", { 0xF0, 0x41, 0x90, 0xF7 }, false,
          "Invalid status byte inside the SysEx message at file offset 2.", 0, "", 0 },
        { "no payload", { 0xF0, 0xF7 }, false, "A SysEx message has no payload.", 0, "", 0 },
        { "unterminated", { 0xF0, 0x41, 0x00 }, false, "The SysEx file ends before a message is complete.", 0, "", 0 },
        { "lone start byte", { 0xF0 }, false, "The SysEx file ends before a message is complete.", 0, "", 0 },
        { "data before the first start", { 0x41, 0xF0, 0x41, 0xF7 }, false, "Expected a SysEx start byte at file offset 0.",
          0, "", 0 },
        { "a start byte inside a message", { 0xF0, 0x41, 0xF0, 0xF7 }, false,
          "Invalid status byte inside the SysEx message at file offset 2.", 0, "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SysExFile file;
        file.d50Channel = 9; // reset by the parse
        // Filled beforehand to show that a successful parse clears the text.
        juce::String error = "stale";
        const auto block = fromVector (c.input);
        // The parse has to match before the fields mean anything, so a mismatch ends the test.
        ASSERT_EQ (Virodad::parseSysExFile (block, file, error), c.ok);
        EXPECT_EQ (error, juce::String (c.error));
        if (! c.ok)
            continue;
        EXPECT_EQ ((int) file.messages.size(), c.messages);
        // A successful parse leaves no byte outside a message, so the total equals the input size.
        EXPECT_EQ (file.totalBytes, (juce::int64) c.input.size());
        EXPECT_EQ (file.manufacturer, juce::String (c.manufacturer));
        EXPECT_EQ (file.d50Channel, c.d50Channel);
    }
}

TEST (SysExFileParse, MessagesHoldStartPayloadAndEndInFileOrder)
{
    SysExFile file;
    juce::String error;
    ASSERT_TRUE (Virodad::parseSysExFile (bytes ({ 0xF0, 0x01, 0x02, 0xF7, 0xF0, 0x03, 0xF7 }), file, error));
    ASSERT_EQ (file.messages.size(), 2u);
    const auto& first = file.messages[0];
    // The raw data includes the start and end bytes, 4 in all, whereas getSysExData() leaves both
    // out: the second message has a payload of 1.
    ASSERT_EQ (first.getRawDataSize(), 4);
    EXPECT_EQ (first.getRawData()[0], 0xF0);
    EXPECT_EQ (first.getRawData()[1], 0x01);
    EXPECT_EQ (first.getRawData()[3], 0xF7);
    EXPECT_EQ (file.messages[1].getSysExDataSize(), 1);
    EXPECT_EQ (file.messages[1].getSysExData()[0], 0x03);
}

TEST (SysExFileParse, ManufacturerOfNonSysExAndHexText)
{
    // A message that is not SysEx has no manufacturer and must not be read as if it had one.
    EXPECT_EQ (Virodad::sysExManufacturerName (juce::MidiMessage::noteOn (1, 60, 0.5f)), "Unknown");
    // Two digits in upper case, padded with a zero.
    EXPECT_EQ (Virodad::hexByteText (0x0a), "0A");
    EXPECT_EQ (Virodad::hexByteText (0xff), "FF");
    EXPECT_EQ (Virodad::hexByteText (0), "00");
}

TEST (SysExD50Channel, RewritesEveryDeviceId)
{
    SysExFile file;
    juce::String error;
    ASSERT_TRUE (Virodad::parseSysExFile (bytes ({ 0xF0, 0x41, 0x00, 0x14, 0x12, 0x00, 0x00, 0xF7, 0xF0, 0x41, 0x00,
                                                   0x14, 0x12, 0x01, 0x00, 0xF7 }),
                                          file, error));
    // Channels count from 1 and device ids from 0, so channel 5 is stored as 4. The id is payload
    // byte 1, after the manufacturer byte; the size and the other bytes stay the same.
    ASSERT_TRUE (Virodad::setD50DeviceChannel (file.messages, 5));
    for (const auto& m : file.messages)
    {
        ASSERT_EQ (m.getSysExDataSize(), 6);
        EXPECT_EQ (m.getSysExData()[1], 4);
        EXPECT_EQ (m.getSysExData()[2], 0x14);
    }
    EXPECT_EQ (file.messages[1].getSysExData()[4], 0x01);


    // Messages longer than a pointer live on the heap, re-addressed on a copy as the send dialog
    // does: the leak-checking build sees any message left behind.
    SysExFile longer;
    // The payload is 10 bytes and its id is 2. Rewriting the copy to channel 16 stores 15 there,
    // while the original still holds 2, so the two lists share no data.
    ASSERT_TRUE (Virodad::parseSysExFile (bytes ({ 0xF0, 0x41, 0x02, 0x14, 0x12, 0x00, 0x00, 0x10, 0x20, 0x30, 0x40, 0xF7 }),
                                          longer, error));
    auto copy = longer.messages;
    ASSERT_TRUE (Virodad::setD50DeviceChannel (copy, 16));
    ASSERT_EQ (copy[0].getSysExDataSize(), 10);
    EXPECT_EQ (copy[0].getSysExData()[1], 15);
    EXPECT_EQ (copy[0].getSysExData()[9], 0x40);
    EXPECT_EQ (longer.messages[0].getSysExData()[1], 2);
}

TEST (SysExD50Channel, RefusesAsAWhole)
{
    // An empty list is refused, since it has no message to re-address.
    std::vector<juce::MidiMessage> none;
    EXPECT_FALSE (Virodad::setD50DeviceChannel (none, 1));

    std::vector<juce::MidiMessage> good { sysEx ({ 0x41, 0x02, 0x14, 0x12, 0x00 }) };
    // The channels just outside 1 to 16 are refused, and the stored id stays 2.
    EXPECT_FALSE (Virodad::setD50DeviceChannel (good, 0));
    EXPECT_FALSE (Virodad::setD50DeviceChannel (good, 17));
    EXPECT_EQ (good[0].getSysExData()[1], 2);

    // The second message has id 0x10, above 15, so it does not qualify. The first one alone would,
    // which shows that the whole list is checked before a byte is changed.
    std::vector<juce::MidiMessage> mixed { sysEx ({ 0x41, 0x02, 0x14, 0x12, 0x00 }), sysEx ({ 0x41, 0x10, 0x14, 0x12 }) };
    EXPECT_FALSE (Virodad::setD50DeviceChannel (mixed, 3));
    EXPECT_EQ (mixed[0].getSysExData()[1], 2) << "the first message stays as it was";
}
