/*
 * Splits raw bytes into SysEx messages, names the manufacturer from the leading ID and can rewrite
 * the device id of D-50 data. parseSysExFile walks from start byte to end byte and refuses stray
 * bytes between messages. One test, isD50Message, decides both whether a common channel is
 * reported and whether setD50DeviceChannel may change the list.
 */
#include "interchange/sysex/SysExFile.h"

namespace Virodad
{
namespace
{
constexpr juce::uint8 sysExStart = 0xf0;
constexpr juce::uint8 sysExEnd = 0xf7;
constexpr juce::uint8 rolandId = 0x41;
constexpr juce::uint8 d50ModelId = 0x14;

// Payload: the bytes between 0xF0 and 0xF7.
bool isD50Message (const juce::MidiMessage& m)
{
    // The length test comes before the payload is read, and setD50DeviceChannel depends on it when
    // it writes the second byte.
    if (! m.isSysEx() || m.getSysExDataSize() < 4)
        return false;
    const auto* p = m.getSysExData();
    return p[0] == rolandId && p[1] <= 15 && p[2] == d50ModelId;
}

// Reads without a length check, so call it only after isD50Message() has accepted the message.
int deviceIdOf (const juce::MidiMessage& m) { return m.getSysExData()[1]; }
} // namespace

juce::String hexByteText (juce::uint8 byte)
{
    return juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
}

juce::String sysExManufacturerName (const juce::MidiMessage& message)
{
    if (! message.isSysEx() || message.getSysExDataSize() <= 0)
        return "Unknown";

    const auto* p = message.getSysExData();
    const auto size = message.getSysExDataSize();
    // A first byte of 0 announces a three-byte ID, shown in full: 00, 20 and 29 become "00 20 29".
    if (p[0] != 0)
    {
        const auto hex = hexByteText (p[0]);
        switch (p[0])
        {
            case 0x41: return "Roland (" + hex + ")";
            case 0x42: return "Korg (" + hex + ")";
            case 0x43: return "Yamaha (" + hex + ")";
            default: return hex;
        }
    }
    if (size < 3)
        return "Invalid extended manufacturer ID";
    return hexByteText (p[0]) + " " + hexByteText (p[1]) + " " + hexByteText (p[2]);
}

bool parseSysExFile (const juce::MemoryBlock& bytes, SysExFile& result, juce::String& error)
{
    result = {};
    error.clear();

    const auto size = (juce::int64) bytes.getSize();
    if (size == 0)
    {
        error = "The SysEx file is empty.";
        return false;
    }

    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    juce::int64 offset = 0;
    while (offset < size)
    {
        if (data[offset] != sysExStart)
        {
            error = "Expected a SysEx start byte at file offset " + juce::String (offset) + ".";
            return false;
        }

        auto end = offset + 1;
        for (;; ++end)
        {
            // Has to precede the reads of data[end], which would otherwise run past the block when
            // the end byte is missing.
            if (end >= size)
            {
                error = "The SysEx file ends before a message is complete.";
                return false;
            }
            if (data[end] == sysExEnd)
                break;
            // Data bytes have 7 bits. The end byte is also above 0x7f, so it is tested first; a
            // second start byte before the end is refused here.
            if (data[end] >= 0x80)
            {
                error = "Invalid status byte inside the SysEx message at file offset " + juce::String (end) + ".";
                return false;
            }
        }

        // Leaves out both framing bytes: for F0 41 F7 at offset 0, end is 2 and the payload is 1
        // byte.
        const auto payloadSize = end - offset - 1;
        if (payloadSize == 0)
        {
            error = "A SysEx message has no payload.";
            return false;
        }

        // createSysExMessage adds the F0 and F7 itself, so only the payload is passed.
        result.messages.push_back (juce::MidiMessage::createSysExMessage (data + offset + 1, (int) payloadSize));
        offset = end + 1;
    }

    result.totalBytes = size;
    // front() is valid here: the input is not empty, and each pass of the loop either adds a
    // message or returns.
    result.manufacturer = sysExManufacturerName (result.messages.front());

    const auto& first = result.messages.front();
    if (isD50Message (first))
    {
        const auto id = deviceIdOf (first);
        const auto allSame = std::all_of (result.messages.begin(), result.messages.end(),
                                          [id] (const juce::MidiMessage& m)
                                          { return isD50Message (m) && deviceIdOf (m) == id; });
        // Device ids count from 0 and channels from 1, so id 9 is reported as channel 10.
        result.d50Channel = allSame ? id + 1 : 0;
    }
    return true;
}

bool setD50DeviceChannel (std::vector<juce::MidiMessage>& messages, juce::int32 channel)
{
    if (channel < 1 || channel > 16 || messages.empty()
        || ! std::all_of (messages.begin(), messages.end(), isD50Message))
        return false;

    // Built beside and swapped in: JUCE's move assignment of a MidiMessage drops the
    // heap bytes of the message it overwrites, and SysEx messages live on the heap.
    std::vector<juce::MidiMessage> readdressed;
    readdressed.reserve (messages.size());
    for (const auto& m : messages)
    {
        juce::HeapBlock<juce::uint8> payload ((size_t) m.getSysExDataSize());
        std::memcpy (payload.get(), m.getSysExData(), (size_t) m.getSysExDataSize());
        // The device id is the second payload byte; the other bytes are copied unchanged.
        payload[1] = (juce::uint8) (channel - 1);
        readdressed.push_back (juce::MidiMessage::createSysExMessage (payload.get(), m.getSysExDataSize()));
    }
    messages.swap (readdressed);
    return true;
}
} // namespace Virodad
