#pragma once

#include <cstdint>

// One message a MIDI-effect slot saw, as its activity monitor hands it on:
// the same twelve bytes from the engine's event ring through the rack's
// readings to the monitor panel's log.
struct MidiMonitorEvent
{
    enum Type : uint8_t
    {
        noteOn = 0,
        noteOff = 1,
        controller = 2,
        pitchBend = 3,
        polyPressure = 4,
        channelPressure = 5,
        programChange = 6,
        sysEx = 7,
        other = 8
    };

    uint8_t type = other;
    uint8_t channel = 0; // 1..16, 0 for messages without one
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    int32_t value = 0; // pitch bend, 0..16383
    int32_t size = 0;  // SysEx length without its two framing bytes
};
static_assert (sizeof (MidiMonitorEvent) == 12);
