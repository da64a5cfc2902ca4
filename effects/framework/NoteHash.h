#pragma once

#include <cstdint>
#include <cstdlib>

// The deterministic per-note random source of the note-changing MIDI effects:
// the same channel, note, count and seed always give the same draws, so a
// passage replayed after a reset changes the same way. 32-bit wrapping maths.
inline std::uint32_t noteHashMix (std::uint32_t h) noexcept
{
    h ^= h >> 16;
    h *= 0x045D9F3Bu;
    h ^= h >> 16;
    h *= 0x045D9F3Bu;
    h ^= h >> 16;
    return h;
}

inline std::uint32_t noteHashDraw (std::uint32_t h, std::uint32_t salt) noexcept
{
    std::uint32_t z = h ^ salt;
    z ^= z >> 13;
    z *= 0x5BD1E995u;
    return z ^ (z >> 15);
}

// The low 16 bits of a draw as 0..1 and as -1..1.
inline float noteHashUnit (std::uint32_t draw) noexcept
{
    return (float)(draw & 0xFFFFu) / 65535.0f;
}

inline float noteHashBipolar (std::uint32_t draw) noexcept
{
    return (float)(draw & 0xFFFFu) / 32767.5f - 1.0f;
}

// Major-scale steps to semitones: +2 -> 4, +7 -> 12, -3 -> -5.
inline int majorScaleStepsToSemitones (int steps) noexcept
{
    static constexpr int majorScaleSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
    if (steps == 0)
        return 0;
    const int a = std::abs (steps);
    const int semis = majorScaleSemitones[a % 7] + (a / 7) * 12;
    return steps < 0 ? -semis : semis;
}
