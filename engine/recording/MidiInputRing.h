#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace Virodad
{
// The audio block that took a live MIDI event: its wall-clock time and place.
struct MidiBlockSnapshot
{
    double wallSeconds = 0.0;
    int64_t blockStartSample = 0;
    double sampleRate = 0.0; // 0: no snapshot
    int32_t blockLength = 0;
};

// Live MIDI events that reached a recording track, from the audio thread to
// the message thread. Hand-off: single writer (the audio thread) and single
// reader, no lock; a slot carries the sequence number it was written under,
// written last, and the reader trusts a copy only when that number is the
// same before and after it. A reader more than 256 events behind loses the
// overwritten ones.
struct MidiInputRing
{
    static constexpr uint32_t size = 256;

    struct Slot
    {
        std::atomic<uint32_t> sequence{0xffffffffu};
        std::atomic<uint32_t> packed{0}; // status, data 1, data 2, size code 2 in bits 24-25 for two bytes
        std::atomic<double> beat{0.0};
        std::atomic<double> arrivalSeconds{0.0};
        std::atomic<double> blockWallSeconds{0.0};
        std::atomic<int64_t> blockStartSample{0};
        std::atomic<double> sampleRate{0.0};
        std::atomic<int32_t> blockLength{0};
    };

    std::array<Slot, size> slots;
    std::atomic<uint32_t> written{0};

    // Audio thread.
    void push (const uint8_t* bytes, int numBytes, double beat, double arrivalSeconds,
               const MidiBlockSnapshot& block) noexcept
    {
        const uint32_t n = written.load (std::memory_order_relaxed);
        auto& slot = slots[n % size];
        slot.sequence.store (0xffffffffu, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        uint32_t packedValue = numBytes > 0 ? bytes[0] : 0u;
        if (numBytes > 1)
            packedValue |= (uint32_t)bytes[1] << 8;
        if (numBytes > 2)
            packedValue |= (uint32_t)bytes[2] << 16;
        if (numBytes == 2)
            packedValue |= 2u << 24;
        slot.packed.store (packedValue, std::memory_order_relaxed);
        slot.beat.store (beat, std::memory_order_relaxed);
        slot.arrivalSeconds.store (arrivalSeconds, std::memory_order_relaxed);
        slot.blockWallSeconds.store (block.wallSeconds, std::memory_order_relaxed);
        slot.blockStartSample.store (block.blockStartSample, std::memory_order_relaxed);
        slot.sampleRate.store (block.sampleRate, std::memory_order_relaxed);
        slot.blockLength.store (block.blockLength, std::memory_order_relaxed);
        slot.sequence.store (n, std::memory_order_release);
        written.store (n + 1, std::memory_order_release);
    }
};
} // namespace Virodad
