/*
 * Copies outgoing MIDI messages into fixed-size records, passes them through a ring with one
 * writer and one reader, and hands them to callbacks as MIDI buffers. A message that cannot be
 * formed and a full ring both end as a count in `dropped` and a false result. The two sides share
 * the counters and entries: the release store of a counter, read with acquire on the other side,
 * makes the record copy before it visible.
 */
#include "engine/midi/MidiOutRing.h"
#include "engine/midi/QueueMidiOut.h"

#include <algorithm>
#include <cstring>

namespace Virodad
{
bool fillMidiOutEvent (MidiOutEvent& event, const char* deviceName, const juce::MidiMessage& message,
                       int sampleOffset) noexcept
{
    const int size = message.getRawDataSize();
    if (size <= 0 || size > (int)event.bytes.size())
        return false;

    event.length = (uint8_t)size;
    std::memcpy (event.bytes.data(), message.getRawData(), (size_t)size);
    event.sampleOffset = sampleOffset;
    event.hasDeviceName = deviceName != nullptr;
    // The copy below stops one byte short of the array, so this fill leaves a terminating zero
    // even after a cut name.
    event.deviceName.fill (0);
    if (deviceName != nullptr)
        std::strncpy (event.deviceName.data(), deviceName, event.deviceName.size() - 1);
    return true;
}

bool queueMidiOut (MidiOutRing& ring, const char* deviceName, const juce::MidiMessage& message,
                   int sampleOffset) noexcept
{
    MidiOutEvent event;
    if (!fillMidiOutEvent (event, deviceName, message, sampleOffset))
    {
        ring.countDropped (1);
        return false;
    }
    return ring.push (event);
}

MidiOutRing::MidiOutRing() : entries ((size_t)capacity) {}

bool MidiOutRing::push (const MidiOutEvent& event) noexcept
{
    const auto write = writeCount.load (std::memory_order_relaxed);
    // With 4096 unread the difference exceeds 4095 and the event is refused, so an unread record
    // is not overwritten.
    if (write - readCount.load (std::memory_order_acquire) > capacity - 1)
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }
    entries[(size_t)(write % capacity)] = event;
    writeCount.store (write + 1, std::memory_order_release);
    return true;
}

void MidiOutRing::drain (int maxEvents, const std::function<void (const juce::MidiBuffer&)>& toOutput,
                         const std::function<void (const juce::String&, const juce::MidiBuffer&)>& toDevice)
{
    juce::MidiBuffer pending;
    auto flush = [&]
    {
        if (!pending.isEmpty() && toOutput)
            toOutput (pending);
        pending.clear();
    };

    for (int i = 0; i < maxEvents; ++i)
    {
        const auto read = readCount.load (std::memory_order_relaxed);
        if (read >= writeCount.load (std::memory_order_acquire))
            break;

        // Copied out before readCount moves on, because the writer may reuse the entry once it
        // sees the new count.
        const auto event = entries[(size_t)(read % capacity)];
        readCount.store (read + 1, std::memory_order_release);

        if (!event.hasDeviceName)
        {
            pending.addEvent (event.bytes.data(), event.length, event.sampleOffset);
            continue;
        }

        // Keeps the order across both callbacks: A, B, named C, D gives toOutput (A, B), toDevice
        // (C), toOutput (D).
        flush();
        if (toDevice)
        {
            juce::MidiBuffer one;
            one.addEvent (event.bytes.data(), event.length, event.sampleOffset);
            toDevice (juce::String::fromUTF8 (event.deviceName.data()), one);
        }
    }
    flush();
}
} // namespace Virodad
