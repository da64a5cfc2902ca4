#pragma once

#include "instruments/ChannelMidiBytes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

// MIDI kept by a render that could not take its own lock; the owner replays
// it at the start of its next locked block. Note-ons captured before the owner
// bumps the epoch (prepare, reset) are dropped at replay; releases never are.
struct DeferredMidiQueue
{
    struct Record
    {
        std::uint8_t bytes[3] {};
        std::uint8_t size = 0;
        int epoch = 0;
    };

    static constexpr int capacity = 256;

    Record records[capacity];
    int count = 0;
    std::uint16_t overflowChannelMask = 0; // bit c for MIDI channel c + 1
    std::atomic<int> epoch {0};

    void capture (const juce::MidiBuffer& midi) noexcept
    {
        for (const auto metadata : midi)
        {
            const auto size = metadata.numBytes;
            const auto* data = metadata.data;
            if (!isShortChannelMessage (data, size))
                continue;
            if (count < capacity)
            {
                auto& r = records[count++];
                for (int i = 0; i < 3; ++i)
                    r.bytes[i] = i < size ? data[i] : 0;
                r.size = (std::uint8_t)size;
                r.epoch = epoch.load (std::memory_order_relaxed);
            }
            else if (size == 3)
            {
                Record r;
                for (int i = 0; i < 3; ++i)
                    r.bytes[i] = data[i];
                if (isReleaseMessage (&r, 3))
                    overflowChannelMask |= (std::uint16_t)(1u << (data[0] & 0x0F));
            }
        }
    }

    static bool isReleaseMessage (const Record* record, int size) noexcept
    {
        if (record == nullptr || size < 3)
            return false;
        const auto status = record->bytes[0] & 0xF0;
        if (status == 0x80)
            return true;
        if (status == 0x90)
            return record->bytes[2] == 0;
        if (status == 0xB0)
        {
            const auto cc = record->bytes[1];
            if (cc == 120 || cc == 121 || cc == 123)
                return true;
            return cc == 64 && record->bytes[2] < 64;
        }
        return false;
    }
};
