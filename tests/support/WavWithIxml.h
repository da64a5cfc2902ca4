#pragma once

// A 16-bit mono WAV at 44.1 kHz holding `frames` frames of one level, with an
// iXML chunk of the given bytes before its audio: the metadata another
// program may write badly.

#include <juce_core/juce_core.h>

#include <vector>

namespace VirodadTest
{
inline juce::MemoryBlock wavWithIxml (const std::vector<unsigned char>& ixml, int frames = 44100, short level = 16384)
{
    juce::MemoryOutputStream out;
    const auto tag = [&] (const char* name, juce::uint32 size)
    {
        out.write (name, 4);
        out.writeInt ((int) size);
    };
    out.write ("RIFF", 4);
    out.writeInt (0);
    out.write ("WAVE", 4);
    tag ("fmt ", 16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (44100);
    out.writeInt (44100 * 2);
    out.writeShort (2);
    out.writeShort (16);
    tag ("iXML", (juce::uint32) ixml.size());
    out.write (ixml.data(), ixml.size());
    if ((ixml.size() & 1) != 0)
        out.writeByte (0);
    tag ("data", (juce::uint32) frames * 2);
    for (int i = 0; i < frames; ++i)
        out.writeShort (level);
    auto block = out.getMemoryBlock();
    const auto riffSize = (juce::uint32) block.getSize() - 8;
    block.copyFrom (&riffSize, 4, 4);
    return block;
}

// iXML chunks JUCE's own WAV reader cannot take, by what is wrong with them.
struct UnreadableIxml
{
    const char* what;
    std::vector<unsigned char> bytes;
};
inline std::vector<UnreadableIxml> unreadableIxmlChunks()
{
    return {
        {"not UTF-8", {'<', 'B', 'W', 'F', 0xc0, 0xaf, '>', ' '}},
        {"cut inside a character", {'<', 'a', '>', 0xe2, 0x82}},
        {"XML the parser never finishes", {'<', 'a', '>', '<', '?', 'p', '?', '>', 't', ' '}},
    };
}
} // namespace VirodadTest
