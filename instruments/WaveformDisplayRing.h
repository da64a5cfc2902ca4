#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

// The last 512 output samples of an instrument, for its panel's waveform view.
//
// Hand-off: the audio thread writes the ring and, once per block, copies it
// into the snapshot; the panel reads the snapshot. Whichever side copies first
// takes the flag (compare-and-swap 0 -> 1) and stores 0 when done; the side
// that finds it taken skips its copy, so neither ever waits. Nothing is
// allocated or retired: both arrays live as long as the owner.
class WaveformDisplayRing
{
public:
    static constexpr int size = 512;
    using Samples = std::array<float, size>;

    // Audio thread.
    void push (float sample) noexcept
    {
        ring[static_cast<std::size_t> (count % size)] = sample;
        ++count;
    }

    // Audio thread, at the end of a block: the snapshot takes the ring and
    // the ring position (the index the next sample goes to).
    void publish() noexcept
    {
        if (!take())
            return;
        snapshot = ring;
        snapshotPosition = static_cast<int> (count % size);
        flag.store (0, std::memory_order_release);
    }

    // Caller's thread, never overlapping push or publish: empties the ring,
    // and the snapshot too unless the panel is copying it right now.
    void clear() noexcept
    {
        ring.fill (0.0f);
        count = 0;
        if (!take())
            return;
        snapshot.fill (0.0f);
        snapshotPosition = 0;
        flag.store (0, std::memory_order_release);
    }

    // Panel: copies the snapshot and the ring position it was taken at.
    // False (out untouched) while the audio thread is publishing.
    bool read (Samples& out, int& position) noexcept
    {
        if (!take())
            return false;
        out = snapshot;
        position = snapshotPosition;
        flag.store (0, std::memory_order_release);
        return true;
    }

private:
    bool take() noexcept
    {
        int expected = 0;
        return flag.compare_exchange_strong (expected, 1, std::memory_order_acquire);
    }

    Samples ring{};
    std::uint64_t count = 0;
    Samples snapshot{};
    int snapshotPosition = 0;
    std::atomic<int> flag{0};
};
