#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

// MIDI that does not come from clips: the computer keyboard, note auditions,
// the control server and MIDI input devices. Three hand-over queues carry it
// into the next audio block, and a list of held notes lets the views show
// what sounds and lets note-offs match their note-ons.
namespace Virodad
{
struct DeviceMidiEntry
{
    juce::String deviceName;
    juce::MidiMessage message;
    double timestampSeconds = 0.0;
};

struct TrackNoteEntry
{
    int32_t trackIndex = 0;
    int32_t source = 0;
    juce::MidiMessage message;
};

struct HeldNoteEntry
{
    int32_t trackIndex = 0;
    int32_t source = 0;
    int32_t noteNumber = 0; // 0..127
    int32_t channel = 1;    // 1..16
    float velocity = 0.0f;  // 0..1
};

// A vector of entries written under `lock` by the message thread (or a MIDI
// callback) and taken once per block by the audio thread with a try-lock.
//
// Hand-off: the audio thread swaps the pending vector with its own, so it
// never allocates under the lock, and reads its vector until its next take.
// Retire rule: the entries it read come back inside the pending vector and
// are destroyed by the next writer before it appends (a SysEx message or a
// device name may own memory, which the audio thread must not free).
template <typename Entry> class MidiHandOverQueue
{
public:
    explicit MidiHandOverQueue (size_t reserve = 256)
    {
        pending.reserve (reserve);
        taken.reserve (reserve);
    }

    // Writer side.
    void append (Entry entry)
    {
        const juce::ScopedLock sl (lock);
        dropConsumedLocked();
        pending.push_back (std::move (entry));
    }

    // Writer side, under `lock`: the entries not yet taken by the audio thread.
    std::vector<Entry>& pendingLocked() noexcept
    {
        dropConsumedLocked();
        return pending;
    }

    // Audio thread, once per block: what this block delivers (empty when the
    // lock was busy or nothing was queued; those entries wait for a later block).
    void takeForAudio() noexcept
    {
        takenCount = 0;
        const juce::ScopedTryLock sl (lock);
        if (!sl.isLocked() || pendingHoldsConsumed || pending.empty())
            return;
        std::swap (pending, taken);
        pendingHoldsConsumed = !pending.empty();
        takenCount = taken.size();
    }

    // Audio thread: the entries of the last take (valid until the next take).
    const Entry* takenData() const noexcept { return taken.data(); }
    size_t takenSize() const noexcept { return takenCount; }

    // Offline renders never read live input; nothing is delivered meanwhile.
    void forgetTaken() noexcept { takenCount = 0; }

    juce::CriticalSection lock;

private:
    void dropConsumedLocked()
    {
        if (pendingHoldsConsumed)
        {
            pending.clear();
            pendingHoldsConsumed = false;
        }
    }

    std::vector<Entry> pending;        // under lock
    bool pendingHoldsConsumed = false; // under lock: `pending` holds what the audio thread read
    std::vector<Entry> taken;          // audio thread
    size_t takenCount = 0;             // audio thread
};

// The held-note list, under its own lock (message thread only).
class HeldNoteList
{
public:
    static constexpr size_t maxEntries = 256;

    HeldNoteList() { entries.reserve (maxEntries + 1); }

    // All notes / sound off clears that track's channel from every source; a
    // note-on replaces the same note of the same track, source and channel; a
    // note-off removes it. The oldest entry goes when the list overflows.
    void update (int32_t trackIndex, int32_t source, const juce::MidiMessage& message);

    // Per note 0..127 of the track, for entries whose source is at most
    // highestSource: the loudest velocity with its channel, and independently
    // the largest velocity in `velocitiesAll`. The arrays are not cleared.
    void read (int32_t trackIndex, int32_t highestSource, float* velocities, int32_t* channels,
               float* velocitiesAll) const;

    std::vector<HeldNoteEntry> copy() const;

private:
    mutable juce::CriticalSection lock;
    std::vector<HeldNoteEntry> entries; // oldest first
};

// A device message's time stamp in seconds: its own when finite, positive and
// not later than `nowSeconds`, otherwise now.
double deviceMidiTimestamp (const juce::MidiMessage& message, double nowSeconds) noexcept;

// Record ring entry of a MIDI message: status, first data byte, second data
// byte (0 for a two-byte message), then the byte count 2 or 3.
uint32_t packMidiRecordMessage (const uint8_t* bytes, int count) noexcept;
} // namespace Virodad
