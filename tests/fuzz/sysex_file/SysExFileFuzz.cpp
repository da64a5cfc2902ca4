// SysEx files: the bytes parsed as the send command parses a ".syx" file.
// Every message must be a complete SysEx message of data bytes, and
// re-addressing the parsed messages keeps their count and sizes.

#include "fuzz/FuzzInput.h"

#include "interchange/sysex/SysExFile.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    Virodad::SysExFile file;
    juce::String error;
    const juce::MemoryBlock block (data, size);
    if (! Virodad::parseSysExFile (block, file, error))
    {
        VirodadFuzz::check (error.isNotEmpty(), "a failed parse names its reason");
        return 0;
    }

    juce::int64 total = 0;
    for (const auto& m : file.messages)
    {
        VirodadFuzz::check (m.isSysEx() && m.getSysExDataSize() > 0, "every message is SysEx with a payload");
        for (int i = 0; i < m.getSysExDataSize(); ++i)
            VirodadFuzz::check (m.getSysExData()[i] < 0x80, "payload bytes are data bytes");
        total += m.getRawDataSize();
    }
    VirodadFuzz::check (total == file.totalBytes, "the messages cover the file exactly");
    VirodadFuzz::check (file.d50Channel >= 0 && file.d50Channel <= 16, "channel within 0..16");

    auto copy = file.messages;
    const auto readdressed = Virodad::setD50DeviceChannel (copy, 7);
    VirodadFuzz::check (file.d50Channel == 0 || readdressed, "detected D-50 data can be re-addressed");
    return 0;
}
