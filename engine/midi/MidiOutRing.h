#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// MIDI the render sends out of the engine (hosted plug-ins' MIDI output,
// routed notes to MIDI devices), carried to the message thread.
namespace Virodad
{
// A plain fixed-size record, so the ring holds no pointers and never allocates.
struct MidiOutEvent
{
    bool hasDeviceName = false;
    int32_t sampleOffset = 0;
    uint8_t length = 0; // 1..64
    std::array<uint8_t, 64> bytes{};
    std::array<char, 128> deviceName{}; // UTF-8, at most 127 bytes and a terminating zero
};

// False for an empty message or one longer than 64 bytes; the device name
// is cut to 127 bytes.
bool fillMidiOutEvent (MidiOutEvent& event, const char* deviceName, const juce::MidiMessage& message,
                       int sampleOffset) noexcept;

// Where MIDI leaving a slot or an instrument goes during a render.
class MidiOutSink
{
public:
    virtual ~MidiOutSink() = default;
    // deviceName (UTF-8) names a MIDI output device; null is the engine's MIDI
    // output. False when the event cannot be formed or there is no room.
    virtual bool queueMidiOutEvent (const char* deviceName, const juce::MidiMessage& message,
                                    int sampleOffset) noexcept = 0;

    // Every message of the buffer, at its sample, without a device name.
    void queueMidiBufferOut (const juce::MidiBuffer& buffer) noexcept
    {
        for (const auto metadata : buffer)
            queueMidiOutEvent (nullptr, metadata.getMessage(), metadata.samplePosition);
    }
};

// Hand-off: one writer (the render's serial post-pass on the audio thread)
// copies events in and advances `writeCount` (release); one reader (the
// message thread) copies them out and advances `readCount` (release). The
// counters only grow; entry = counter mod 4096. Plain records, nothing to
// retire.
class MidiOutRing
{
public:
    static constexpr int capacity = 4096;

    MidiOutRing();

    // Audio thread: false (and counted as dropped) when 4096 events are unread.
    bool push (const MidiOutEvent& event) noexcept;
    void countDropped (int64_t count) noexcept { dropped.fetch_add (count, std::memory_order_relaxed); }

    // Message thread: takes up to maxEvents in order. Events without a device
    // name are gathered into one buffer for `toOutput`, sent before an event
    // with a name (which goes to `toDevice` alone) and at the end.
    void drain (int maxEvents, const std::function<void (const juce::MidiBuffer&)>& toOutput,
                const std::function<void (const juce::String&, const juce::MidiBuffer&)>& toDevice);

    // Kept for tests: they check the ring drains.
    int64_t unread() const noexcept { return writeCount.load() - readCount.load(); }
    int64_t getDropped() const noexcept { return dropped.load(); }

private:
    std::vector<MidiOutEvent> entries; // allocated once, never resized
    std::atomic<int64_t> writeCount{0};
    std::atomic<int64_t> readCount{0};
    std::atomic<int64_t> dropped{0};
};
} // namespace Virodad
