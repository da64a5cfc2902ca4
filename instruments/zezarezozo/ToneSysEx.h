#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Virodad::ZezarEzozo
{
// One Alpha Juno / MKS-50 tone: a name of up to 10 characters and its 36 values in APR order.
struct Tone
{
    std::string name;
    std::array<std::uint8_t, 36> values {};
};

// The state keys of the 36 values, by index.
extern const char* const toneValueKeys[36];

struct ToneParseResult
{
    std::vector<Tone> tones; // bulk slots 0 .. highest filled, gaps as "----------" placeholders
    bool hasEditBuffer = false;
    Tone editBuffer;
    std::string error;
};

// Never throws, never reads outside the bytes; problems go to `error`.
ToneParseResult parseToneSysEx (const std::uint8_t* data, std::size_t size);
bool decodePackedTone (const std::uint8_t* packed, std::size_t size, Tone& tone);
std::vector<std::uint8_t> unpackNibbles (const std::uint8_t* data, std::size_t size);
std::string toneSlotName (int index);
} // namespace Virodad::ZezarEzozo
