#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

class HostAudioProcessor;

// The drum step engine of a drums track. Only the voice table that the track
// stops on release and reset, and the routed notes still sounding, are here
// so far.
class BeatsEngine
{
public:
    static constexpr int rowCount = 24;
    static constexpr int voicesPerRow = 16;

    struct Voice
    {
        bool active = false;
    };

    struct Row
    {
        std::array<Voice, voicesPerRow> voices{};
    };

    std::array<Row, rowCount> rows{};
    juce::SpinLock voiceLock; // guards the voices against the render

    // A routed note that has had its note-on and waits for its note-off.
    // Target kind 1 is a MIDI output device named by targetDevice.
    struct PendingRoutedNote
    {
        bool active = false;
        int note = -1;
        int channel = 10;
        bool hasTarget = false;
        int targetKind = 0;
        std::array<char, 128> targetDevice{}; // UTF-8, zero-terminated
    };

    static constexpr int maxPendingNotes = 24;
    std::array<PendingRoutedNote, maxPendingNotes> pendingNotes{};
    int pendingCount = 0; // audio thread, or under the engine lock

    // Queues a note-off at max(offset, 0) on the engine's MIDI-out ring for
    // every pending note routed to a MIDI output device, then forgets all of
    // them. Audio thread or under the engine lock; never allocates.
    void releasePendingDeviceNotes (int offset, HostAudioProcessor& engine) noexcept;
};
