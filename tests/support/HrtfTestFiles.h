#pragma once

// Writes small response files byte by byte, independent of the reader: a
// handful of directions with known taps so look-ups can be checked exactly.

#include <juce_core/juce_core.h>

#include <cstring>
#include <vector>

namespace VirodadTest
{
struct HrtfTestRing
{
    int elevation;
    int azimuths;
};

// Tap j of entry k of ring r: left = 100 r + 10 k + j + 1, right = -(that).
inline float testTap (int ring, int entry, int tap, bool right)
{
    const float v = 100.0f * (float)ring + 10.0f * (float)entry + (float)tap + 1.0f;
    return right ? -v : v;
}

class HrtfBytes
{
public:
    void int32 (int v)
    {
        const auto u = juce::ByteOrder::swapIfBigEndian ((juce::uint32)v);
        data.append (&u, 4);
    }
    void float32 (float v)
    {
        juce::uint32 u;
        std::memcpy (&u, &v, 4);
        int32 ((int)u);
    }
    void text (const char* four) { data.append (four, 4); }

    juce::MemoryBlock data;
};

inline juce::MemoryBlock hrtfFile (int rate, int taps, const std::vector<HrtfTestRing>& rings, int version = 1)
{
    HrtfBytes b;
    b.text ("HRTF");
    b.int32 (version);
    b.int32 (rate);
    b.int32 (taps);
    b.int32 ((int)rings.size());
    for (size_t r = 0; r < rings.size(); ++r)
    {
        b.int32 (rings[r].elevation);
        b.int32 (rings[r].azimuths);
        for (int k = 0; k < rings[r].azimuths; ++k)
            for (int side = 0; side < 2; ++side)
                for (int j = 0; j < taps; ++j)
                    b.float32 (testTap ((int)r, k, j, side == 1));
    }
    return b.data;
}

// Two rings: 0 degrees with azimuths 0, 90, 180 and 10 degrees with 0, 180.
inline juce::MemoryBlock smallHrtfFile (int rate = 48000, int taps = 4)
{
    return hrtfFile (rate, taps, {{0, 3}, {10, 2}});
}

inline juce::File writeHrtfFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    if (bytes.getSize() == 0)
    {
        file.deleteFile(); // replaceWithData would delete it rather than leave it empty
        file.create();
    }
    else
        file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}
} // namespace VirodadTest
