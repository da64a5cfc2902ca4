#pragma once

#include <atomic>
#include <cstdint>

// Notes an engine played, for a panel to show: a 64-entry single-producer
// (audio thread), single-consumer (message thread) queue of (note, velocity).
// A push into a full queue is dropped; nothing allocates or waits.
class NoteActivityQueue
{
public:
    static constexpr int capacity = 64;

    struct Entry
    {
        std::int32_t note = 0;
        float velocity = 0.0f;
    };

    void push (int note, float velocity) noexcept
    {
        const auto write = writeCount.load (std::memory_order_relaxed);
        if (write - readCount.load (std::memory_order_acquire) >= (std::uint32_t)capacity)
            return;
        entries[write % capacity] = {note, velocity};
        writeCount.store (write + 1, std::memory_order_release);
    }

    int getNumReady() const noexcept
    {
        return (int)(writeCount.load (std::memory_order_acquire) - readCount.load (std::memory_order_relaxed));
    }

    // The i-th waiting entry, oldest first (i below getNumReady).
    Entry peek (int i) const noexcept { return entries[(readCount.load (std::memory_order_relaxed) + (std::uint32_t)i) % capacity]; }

    void markRead (int count) noexcept
    {
        if (count > 0)
            readCount.store (readCount.load (std::memory_order_relaxed) + (std::uint32_t)count, std::memory_order_release);
    }

private:
    Entry entries[capacity];
    std::atomic<std::uint32_t> writeCount {0}, readCount {0};
};
