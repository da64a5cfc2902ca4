#pragma once

#include <array>
#include <cstdint>
#include <vector>

// What each note-on of a channel and note became, newest last, so that the
// matching note-off undoes the same change even after the settings moved.
// All room (64 entries per note) is taken at construction: the audio thread
// never grows it.
template <typename T> class NoteStacks
{
public:
    static constexpr int depth = 64;

    NoteStacks() : items ((size_t)(16 * 128 * depth)) { sizes.fill (0); }

    // channel 1..16, note 0..127 (the callers limit them)
    bool push (int channel, int note, const T& value) noexcept
    {
        const int i = index (channel, note);
        auto& n = sizes[(size_t)i];
        if (n >= depth)
            return false;
        items[(size_t)(i * depth + n)] = value;
        ++n;
        return true;
    }

    bool pop (int channel, int note, T& out) noexcept
    {
        const int i = index (channel, note);
        auto& n = sizes[(size_t)i];
        if (n == 0)
            return false;
        --n;
        out = items[(size_t)(i * depth + n)];
        return true;
    }

    bool peek (int channel, int note, T& out) const noexcept
    {
        const int i = index (channel, note);
        const auto n = sizes[(size_t)i];
        if (n == 0)
            return false;
        out = items[(size_t)(i * depth + n - 1)];
        return true;
    }

    int size (int channel, int note) const noexcept { return sizes[(size_t)index (channel, note)]; }

    void clearChannel (int channel) noexcept
    {
        for (int k = 0; k < 128; ++k)
            sizes[(size_t)index (channel, k)] = 0;
    }

    void clear() noexcept { sizes.fill (0); }

private:
    static int index (int channel, int note) noexcept { return (channel - 1) * 128 + note; }

    std::vector<T> items;
    std::array<std::uint8_t, 16 * 128> sizes;
};
