#pragma once

#include "instruments/durediv/D50Patch.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace VirodadTest
{
using Bytes = std::vector<std::uint8_t>;

// One DT1 message with a correct checksum (unless told otherwise).
inline Bytes dt1 (std::uint32_t address, const Bytes& data, int device = 0, int checksumDelta = 0)
{
    Bytes m {0xF0, 0x41, (std::uint8_t)device, 0x14, 0x12, (std::uint8_t)((address >> 14) & 0x7F),
             (std::uint8_t)((address >> 7) & 0x7F), (std::uint8_t)(address & 0x7F)};
    m.insert (m.end(), data.begin(), data.end());
    m.push_back ((std::uint8_t)((Virodad::DURediv::rolandChecksum (m.data() + 5, 3, data.data(), data.size()) + checksumDelta)
                                & 0x7F));
    m.push_back (0xF7);
    return m;
}

inline void append (Bytes& to, const Bytes& more) { to.insert (to.end(), more.begin(), more.end()); }

// A valid patch named by its codes, with the given structures for the upper and lower tone.
inline Bytes makePatch (const Bytes& nameCodes = {1, 2}, int upperStructure = 0, int lowerStructure = 0)
{
    Bytes p (448, 0);
    for (size_t i = 0; i < nameCodes.size() && i < 18; ++i)
        p[384 + i] = nameCodes[i];
    p[128 + 10] = (std::uint8_t)upperStructure;
    p[320 + 10] = (std::uint8_t)lowerStructure;
    p[128 + 46] = 3;
    p[320 + 46] = 3;
    p[128 + 47] = 50;
    p[320 + 47] = 50;
    p[384 + 19] = 24;
    p[384 + 32] = 100;
    p[384 + 33] = 50;
    return p;
}

// The temporary patch as messages of the given size.
inline Bytes patchFile (const Bytes& patch, size_t chunk = 64, std::uint32_t base = 0)
{
    Bytes file;
    for (size_t at = 0; at < patch.size(); at += chunk)
        append (file, dt1 (base + (std::uint32_t)at,
                           Bytes (patch.begin() + (long)at, patch.begin() + (long)std::min (patch.size(), at + chunk))));
    return file;
}

// A 64-patch bank at 02 00 00: 34688 bytes, patch i named by code i + 1 (wrapped into 1..63).
inline Bytes bankImage (size_t bytes = 34688)
{
    Bytes image (bytes, 0);
    for (int i = 0; i < 64 && (size_t)(i + 1) * 448 <= bytes; ++i)
    {
        auto p = makePatch ({(std::uint8_t)(1 + i % 63)});
        std::copy (p.begin(), p.end(), image.begin() + i * 448);
    }
    return image;
}

// The PCM word that decodes to the log-magnitude code e with the sign given (the inverse of the ROM's bit order).
inline std::uint16_t encodePcmWord (unsigned e, bool negative)
{
    unsigned w = 0;
    w |= ((e >> 14) & 1u) << 6;
    w |= ((e >> 7) & 0x7Fu) << 8;
    w |= ((e >> 1) & 0x3Fu);
    w |= (e & 1u) << 7;
    return (std::uint16_t)(w | (negative ? 0x8000u : 0u));
}

// A PCM image of `samples` words: a known sine in log form.
inline Bytes pcmImage (size_t samples, double frequencyCycles = 64.0)
{
    Bytes b;
    b.reserve (samples * 2);
    for (size_t i = 0; i < samples; ++i)
    {
        const double v = std::sin (2.0 * 3.141592653589793 * frequencyCycles * (double)i / (double)samples);
        const double m = std::max (std::abs (v), 1.6e-5);
        const auto e = (unsigned)std::clamp (std::lround (std::log2 (m) * 2048.0 + 32767.0), 0L, 32767L);
        const auto w = encodePcmWord (e, v < 0.0);
        b.push_back ((std::uint8_t)(w >> 8));
        b.push_back ((std::uint8_t)(w & 0xFF));
    }
    return b;
}

// A program ROM whose 100 waveforms each span 2048 << lengthCode samples from start code 64 + 2 i.
inline Bytes programRom (int lengthCode = 0)
{
    Bytes rom (65536, 0);
    for (int i = 0; i < 100; ++i)
    {
        rom[(size_t)(0xFF00 + i)] = (std::uint8_t)(lengthCode | (i % 2 == 0 ? 0x08 : 0));
        rom[(size_t)(0xFF80 + i)] = (std::uint8_t)(64 + (i % 64));
    }
    return rom;
}

inline void writeBytes (const juce::File& file, const Bytes& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
}
} // namespace VirodadTest
