#pragma once

// Tiny binaries with just the headers the architecture check reads.

#include <juce_core/juce_core.h>

namespace VirodadTest
{
inline void writePeFile (const juce::File& file, std::uint16_t machine)
{
    juce::MemoryBlock bytes (0x48, true);
    auto* b = static_cast<unsigned char*> (bytes.getData());
    b[0] = 'M';
    b[1] = 'Z';
    b[0x3c] = 0x40; // the PE signature's offset
    b[0x40] = 'P';
    b[0x41] = 'E';
    b[0x44] = (unsigned char) (machine & 0xff);
    b[0x45] = (unsigned char) (machine >> 8);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

inline void writeElfFile (const juce::File& file, std::uint16_t machine, bool sixtyFourBit = true)
{
    juce::MemoryBlock bytes (64, true);
    auto* b = static_cast<unsigned char*> (bytes.getData());
    b[0] = 0x7f;
    b[1] = 'E';
    b[2] = 'L';
    b[3] = 'F';
    b[4] = sixtyFourBit ? 2 : 1;
    b[5] = 1; // little-endian
    b[6] = 1;
    b[16] = 3; // shared object
    b[18] = (unsigned char) (machine & 0xff);
    b[19] = (unsigned char) (machine >> 8);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
}
} // namespace VirodadTest
